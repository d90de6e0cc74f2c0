/*
 * Keeps each tower view's model in step with its level. The rebuild compares the tower's level
 * with the one stored in TowerVisualLevel, plays the effects, clears the old pieces and then
 * spawns base, body and, at the top model level, a crown as children of the view. The body returns
 * the mount height, which places both the crown and the turret top. That top is an entity of its
 * own, tied to the view only through TurretTop, so it has to be found and removed separately.
 */
#include "visuals/tower_models/tower_model.hpp"

#include "visuals/animate/spin_bob.hpp"
#include "visuals/particles/particle.hpp"
#include "visuals/tower_models/tower_variant.hpp"
#include "visuals/vfx/presets/tower.hpp"

#include <algorithm>
#include <cmath>

namespace kestrune::visuals::tower_models {
namespace {

using engine::transform::Transform;

constexpr glm::vec3 y_axis{0.0f, 1.0f, 0.0f};
constexpr float pi = 3.14159265f;
const glm::quat quarter_turn{0.7071068f, 0.0f, 0.7071068f, 0.0f};

// The level tests add up: each level keeps the pieces of those below it. Only the corner caps
// change, from dark stone to gold at level 4.
void build_base(const Spawner& v, const TowerParts& p, const TowerAccent& accent, std::string_view kind,
                std::uint32_t level) {
  spawn_part(v, p, "plinth", p.dark_stone_mat, {.translation = {0.0f, -0.05f, 0.0f}, .rotation = {0.98078525f, 0.0f, 0.19509032f, 0.0f}});
  if (level >= 2) {
    for (glm::vec2 c : {glm::vec2(0.56f, 0.56f), glm::vec2(-0.56f, 0.56f), glm::vec2(0.56f, -0.56f), glm::vec2(-0.56f, -0.56f)}) {
      spawn_part(v, p, "corner_block", p.stone_mat, {.translation = {c.x, 0.0f, c.y}});
      spawn_part(v, p, "corner_cap", level <= 3 ? p.dark_stone_mat : p.gold_mat, {.translation = {c.x, 0.22f, c.y}});
      if (level >= 4) {
        spawn_part(v, p, "gem_cluster", accent.glass_mat, {.translation = {c.x, 0.3f, c.y}, .scale = glm::vec3(0.75f), .casts_shadows = false});
      }
    }
  }
  if (level >= 3) {
    spawn_part(v, p, "trim_ring", p.gold_mat, {.translation = {0.0f, 0.1f, 0.0f}});
    const glm::quat none{1.0f, 0.0f, 0.0f, 0.0f};
    add_tower_accents(v, p, kind, {-0.8f, 0.82f, 0.0f}, none, true);
    add_tower_accents(v, p, kind, {0.8f, 0.82f, 0.0f}, none, true);
    // Levels 3 and 4 have two banners, level 5 has four. The extra pair stands on the z sides and
    // is turned so that its bars run along x. The equality test relies on the level being clamped
    // to 5.
    if (level == 5) {
      add_tower_accents(v, p, kind, {0.0f, 0.82f, -0.8f}, quarter_turn, true);
      add_tower_accents(v, p, kind, {0.0f, 0.82f, 0.8f}, quarter_turn, true);
    }
  }
  if (level >= 4) {
    spawn_part(v, p, "trim_ring", p.gold_mat, {.translation = {0.0f, -0.02f, 0.0f}, .scale = {1.12f, 1.0f, 1.12f}});
    spawn_part(v, p, "trim_ring", accent.charge_glow_mat, {.translation = {0.0f, 0.04f, 0.0f}, .scale = {1.06f, 0.5f, 1.06f}, .casts_shadows = false});
  }
}

void build_crown(const Spawner& v, const TowerParts& p, const TowerAccent& accent, float mount) {
  const glm::vec3 at{0.0f, mount + 0.7f, 0.0f};
  const engine::ecs::Entity pivot = spawn_pivot(v, Transform::from_translation(at));
  // Spin and Bob sit on the pivot, so the whole crown moves as one. Bob is given the same point
  // the pivot is spawned at.
  v.commands.entity(pivot).insert(animate::Spin{y_axis, 0.7f}, animate::Bob{at, 0.05f, 0.6f, 0.0f});
  const Spawner crown{v.commands, pivot};
  spawn_part(crown, p, "trim_ring", p.gold_mat, {.scale = {0.26f, 0.7f, 0.26f}, .casts_shadows = false});
  spawn_part(crown, p, "trim_ring", accent.charge_glow_mat, {.translation = {0.0f, 0.015f, 0.0f}, .scale = {0.235f, 0.35f, 0.235f}, .casts_shadows = false});
  for (int i = 0; i < 8; ++i) {
    const float a = static_cast<float>(i) * 0.125f * 2.0f * pi;
    // Tall and short points alternate, and the lift above 0.02 shrinks with the length: y is 0.095
    // for a tall one and 0.065 for a short one. The four tall ones carry a glowing finial.
    const float h = i % 2 == 0 ? 1.0f : 0.6f;
    spawn_part(crown, p, "icicle", p.gold_mat,
               {.translation = {0.2f * std::cos(a), 0.02f + 0.075f * h, 0.2f * std::sin(a)}, .scale = {1.6f, h, 1.6f}, .casts_shadows = false});
    if (i % 2 == 0) {
      spawn_part(crown, p, "finial", accent.charge_glow_mat,
                 {.translation = {0.2f * std::cos(a), 0.17f, 0.2f * std::sin(a)}, .scale = glm::vec3(0.9f), .casts_shadows = false});
    }
  }
}

// The branch id of a view's chosen branch index, from the configuration's record of its kind.
std::optional<std::string_view> branch_id(const kr_sim::config::GameConfig& config, const towers::Tower& tower) {
  if (!tower.branch) return std::nullopt;
  for (const kr_sim::config::TowerConfig& kind : config.towers) {
    // The size test guards the index: with two branches, index 2 matches nothing and the result is
    // empty. The returned id is borrowed from the configuration.
    if (kind.id == tower.id && kind.branches.size() > *tower.branch) return kind.branches[*tower.branch].id;
  }
  return std::nullopt;
}

}  // namespace

std::uint32_t model_level(std::uint32_t level) { return std::clamp<std::uint32_t>(level, 1, 5); }

void rebuild_tower_models(
    engine::prelude::Commands commands, engine::prelude::Res<TowerParts> parts,
    engine::prelude::Res<state::LoadedConfig> config, engine::prelude::Res<enemies::VisualAssets> assets,
    engine::prelude::ResMut<GlowCache> glow,
    engine::prelude::ResMut<engine::assets::Assets<engine::render::StandardMaterial>> materials,
    engine::prelude::ResMut<vfx::Vfx> vfx,
    engine::prelude::Query<engine::prelude::Entity, const towers::Tower&, const engine::prelude::Transform&,
                           TowerVisualLevel&>
        views,
    engine::prelude::Query<engine::prelude::Entity, const towers::TurretTop&> turrets) {
  const TowerParts& p = *parts;
  views.for_each([&](engine::ecs::Entity view, const towers::Tower& tower, const Transform& transform,
                     engine::ecs::Mut<TowerVisualLevel> built) {
    const std::uint32_t old_level = built->level, level = tower.level;
    if (old_level == level) return;
    // Stored before the early return below, so each level change plays its effects once. A stored
    // level of 0 means that no model has been built yet.
    built->level = level;
    const std::uint32_t model = model_level(level), old_model = std::min<std::uint32_t>(old_level, 5);
    const glm::vec3 at = transform.translation;
    const bool first = old_level == 0;
    if (!first) {
      const auto gold = glow_material(*glow, *materials, engine::render::Color::srgb(1.0f, 0.8f, 0.3f), 4.0f);
      particles::spawn_particle_ring(commands, assets->particle_mesh, gold, at + glm::vec3(0.0f, 0.8f, 0.0f), 24, 3.5f, 0.07f, 0.6f);
      vfx::tower_upgrade_burst(*vfx, at, 1.6f);
      // Levels above 5 share the top model: going from 5 to 6 plays the ring and burst but keeps
      // the pieces.
      if (model == old_model) return;
    } else {
      vfx::tower_build_dust(*vfx, at);
      commands.entity(view).insert(Grow{0.0f, 0.0f, true});
    }
    commands.entity(view).despawn_descendants();
    // Turret tops are spawned without a parent, so despawning the view's descendants does not
    // reach them; they are matched by the view they name.
    turrets.for_each([&](engine::ecs::Entity turret, const towers::TurretTop& top) {
      if (top.tower == view) commands.entity(turret).despawn_recursive();
    });
    const Spawner v{commands, view};
    const TowerAccent& accent = tower_accent(p, tower.id);
    build_base(v, p, accent, tower.id, model);
    const float mount = build_tower_body(v, p, tower.id, model);
    if (model == 5) build_crown(v, p, accent, mount);

    const std::uint8_t variant = tower_variant(tower.id, branch_id(**config, tower));
    // With no parent, the top needs a world position: the view's translation raised by the mount
    // height. Recoil receives the same point as its rest.
    const glm::vec3 rest = at + glm::vec3(0.0f, mount, 0.0f);
    auto top = commands.spawn(Transform::from_translation(rest), engine::transform::Visibility::inherited,
                              towers::TurretTop{view}, towers::Recoil{rest, 0.0f});
    // Only a first build grows, the turret 0.3 after the body; later rebuilds appear at full size.
    if (first) top.insert(Grow{0.0f, 0.3f, false});
    const engine::ecs::Entity root = top.id();
    std::vector<glm::vec3> muzzles = build_weapon_rig({commands, root}, p, tower.id, model, tower.branch);
    commands.entity(root).insert(make_weapon_rig(std::move(muzzles), variant));
  });
}

}  // namespace kestrune::visuals::tower_models
