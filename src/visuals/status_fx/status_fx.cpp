/*
 * Keeps the visible status effects of enemies in step with the simulation. Each update first walks
 * the enemy views, pushing halo sprites and motes directly and collecting the rings that are
 * needed in a list. That list is sorted by a key of view and kind, then matched against the
 * existing marker entities: matches are moved, leftovers despawned, and missing ones spawned. The
 * meshes and materials come from a resource built at start-up, and without it the update does
 * nothing.
 */
#include "visuals/status_fx/status_fx.hpp"

#include "map/map_grid.hpp"
#include "sim_bridge/frame_events.hpp"
#include "visuals/mod/wyrand.hpp"
#include "visuals/particles/particle.hpp"
#include "visuals/vfx/mod/rng.hpp"

#include "engine/app/schedules.hpp"
#include "engine/mesh/shapes.hpp"
#include "engine/render/components.hpp"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kestrune::visuals::status_fx {
namespace {

using engine::ecs::Entity;
using engine::render::Color;
using engine::render::StandardMaterial;
using engine::transform::Transform;

constexpr float puff_interval = 0.08f;

// Copied out of the enemy and its transform during the first pass, so placing the markers needs no
// second lookup.
struct ViewInfo {
  glm::vec3 at{0.0f};
  float bar_height = 0.0f;
  float heal_radius = 0.0f;
};

// The kind takes the lowest bit, so it must stay 0 or 1; a third kind would need a wider shift.
// View bits 5 with the heal ring give 11, and with the stun ring 10.
std::uint64_t pair_key(Entity view, std::uint8_t kind) { return (view.to_bits() << 1) | kind; }

// A marker an enemy needs this frame, and whether one already shows it.
struct Wanted {
  std::uint64_t key;
  Entity view;
  std::uint8_t kind;
  ViewInfo info;
  bool shown = false;
};

// Apart from the effect generator, so motes never shift the effects' random sequence.
Wyrand& puff_generator() {
  thread_local Wyrand generator{0x510e527fade682d1ull};
  return generator;
}

StandardMaterial glowing(Color srgb_base, Color emissive, engine::render::AlphaMode mode) {
  StandardMaterial m;
  m.base_color = srgb_base;
  m.emissive = emissive;
  m.alpha_mode = mode;
  return m;
}

Color emissive_of(Color linear, float k) { return Color::linear(linear.r * k, linear.g * k, linear.b * k); }

// The stun ring floats 0.25 above the bar height and turns at 6 radians per second, about one turn
// a second. The heal ring lies at a fixed height whatever the enemy's own, and its radius swings
// by 4 percent: 5 breathes between 4.8 and 5.2.
Transform marker_pose(std::uint8_t kind, const ViewInfo& info, float t) {
  if (kind == stun_ring) {
    Transform pose = Transform::from_translation(
        {info.at.x, info.at.y + info.bar_height + 0.25f, info.at.z});
    pose.rotation = glm::angleAxis(6.0f * t, glm::vec3(0.0f, 1.0f, 0.0f));
    pose.scale = {0.3f, 0.6f, 0.3f};
    return pose;
  }
  const float r = info.heal_radius * (1.0f + 0.04f * std::sin(3.0f * t));
  Transform pose = Transform::from_translation({info.at.x, 0.23f, info.at.z});
  pose.scale = {r, 0.05f, r};
  return pose;
}

}  // namespace

float shield_share(float shield, float max_shield) {
  // Written as a negated test so that a NaN maximum also returns here, along with zero, before the
  // division. The halo is then drawn at full strength.
  if (!(max_shield > 0.0f)) return 1.0f;
  // A shield of 60 out of 100 gives 0.6, 10 out of 100 is raised to 0.25, and one above its
  // maximum counts as 1.
  return std::clamp(shield / max_shield, 0.25f, 1.0f);
}

void push_shield_halo(vfx::Vfx& vfx, glm::vec3 p, float h, float share, float pulse) {
  // A bar height of 1 gives a halo of 1.2; from about 2.33 upward the size stays at 2.4.
  const float size = std::min(0.9f * h + 0.3f, 2.4f);
  const glm::vec3 at{p.x, p.y + 0.5f * h, p.z};
  // Each call takes two draws from the effect generator, this one and the inner turn. Separate
  // statements keep their order fixed. Only the outer sprite pulses.
  const float outer_turn = vfx::next_random(vfx.rng) * glm::two_pi<float>();
  vfx.additive_sprites.push_back(vfx::make_sprite(at, 3, size, {0.45f, 0.75f, 1.3f, 0.4f * share * pulse},
                                                  outer_turn, vfx::ParticleKind::Billboard));
  const float inner_turn = vfx::next_random(vfx.rng) * glm::two_pi<float>();
  vfx.additive_sprites.push_back(vfx::make_sprite(at, 0, 0.95f * size, {0.1f, 0.22f, 0.45f, 0.18f * share},
                                                  inner_turn, vfx::ParticleKind::Billboard));
}

void build_status_fx_assets(engine::prelude::Commands commands,
                            engine::prelude::ResMut<engine::assets::Assets<engine::render::Mesh>> meshes,
                            engine::prelude::ResMut<engine::assets::Assets<StandardMaterial>> materials) {
  using engine::render::AlphaMode;
  StatusFxAssets assets;
  // Ring plus tube radius is exactly 1, so a marker's horizontal scale is the outer radius of the
  // ring in world units.
  assets.ring_mesh = meshes->add(engine::mesh::torus(0.05f, 0.95f, 24, 32));
  const Color stun = Color::srgb(1.0f, 0.85f, 0.2f);
  assets.stun_material = materials->add(glowing(stun, emissive_of(stun, 3.0f), AlphaMode::Opaque));
  assets.heal_material = materials->add(
      glowing(Color::srgb(0.4f, 1.0f, 0.5f, 0.6f), Color::linear(0.4f, 2.0f, 0.6f), AlphaMode::Add));
  assets.bolt_mesh = meshes->add(engine::mesh::box({0.035f, 0.035f, 0.5f}));
  const Color bolt = Color::srgb(0.8f, 0.6f, 1.0f);
  assets.bolt_material = materials->add(glowing(bolt, emissive_of(bolt, 6.0f), AlphaMode::Opaque));
  commands.insert_resource(std::move(assets));
}

void update_status_markers(engine::prelude::Res<kr_sim::sim::Sim> sim, engine::prelude::Res<engine::prelude::Time> time,
                           std::optional<engine::prelude::Res<StatusFxAssets>> assets,
                           std::optional<engine::prelude::Res<enemies::VisualAssets>> visual,
                           engine::prelude::ResMut<GlowCache> glow,
                           engine::prelude::ResMut<engine::assets::Assets<StandardMaterial>> materials,
                           engine::prelude::ResMut<vfx::Vfx> vfx_res, EnemyViewQuery views, MarkerQuery markers,
                           MarkerPoseQuery poses, engine::prelude::Commands commands,
                           engine::prelude::Local<PuffClock> clock) {
  if (!assets || !visual) return;
  const float t = time->elapsed_secs();
  // The overshoot is dropped at a tick, not carried over, and a long frame yields a single tick.
  // At 60 frames per second the clock fires on every fifth frame, at about 0.083 s.
  const float accumulated = clock->accumulated + time->delta_secs();
  const bool puff_tick = accumulated >= puff_interval;
  clock->accumulated = puff_tick ? 0.0f : accumulated;

  // Only the enemies that need a marker are kept; the rest are looked up in the sim's sorted list.
  std::vector<Wanted> wanted;
  // Filled at the first enemy that needs them and reused for the rest of the frame, so the glow
  // cache is asked at most once per colour.
  std::optional<engine::render::Handle<StandardMaterial>> ember, hex;
  vfx::Vfx& vfx = *vfx_res;
  views.for_each([&](Entity view, const enemies::Enemy& enemy) {
    const kr_sim::sim::SimEnemy* found = sim->enemy(enemy.sim_id);
    // An enemy that is gone from the simulation or has no health adds nothing to the list, which
    // is what removes its markers below.
    if (!found || !(found->health > 0.0f)) return;
    const auto transform = poses.get(view);
    if (!transform) return;
    const kr_sim::sim::SimEnemy& e = *found;
    const glm::vec3 p = transform.get().translation;
    const float h = enemy.bar_height;
    const float heal = e.heal_aura ? e.heal_aura->radius : 0.0f;
    const ViewInfo info{p, h, heal};
    if (e.stun_timer > 0.0f) wanted.push_back({pair_key(view, stun_ring), view, stun_ring, info});
    if (e.shield > 0.0f) {
      // The enemy id shifts the phase, so shielded enemies do not all pulse together.
      const float pulse = 0.85f + 0.15f * std::sin(static_cast<float>(e.id) + 9.0f * t);
      push_shield_halo(vfx, p, h, shield_share(e.shield, e.max_shield), pulse);
    }
    if (heal > 0.0f) wanted.push_back({pair_key(view, heal_ring), view, heal_ring, info});
    if (!puff_tick) return;
    Wyrand& rng = puff_generator();
    // Drawn on a tick for each living enemy, even one that neither burns nor is vulnerable. An
    // enemy with both states gets both motes at the same spot.
    const float r1 = rng.next_f32(), r2 = rng.next_f32(), r3 = rng.next_f32();
    const glm::vec3 at = p + glm::vec3((r1 - 0.5f) * 0.7f, r2 * 0.56f, (r3 - 0.5f) * 0.7f);
    if (e.burn_timer > 0.0f) {
      if (!ember) ember = glow_material(*glow, *materials, Color::srgb(1.0f, 0.45f, 0.1f), 4.0f);
      // The negative gravity speeds the ember upward, against its drag. Remaining and lifetime are
      // both 0.45 so that it starts at full size.
      particles::spawn_particle(commands, (*visual)->particle_mesh, *ember, at,
                                {{0.0f, 1.6f, 0.0f}, -1.0f, 1.5f, 0.45f, 0.45f, 0.09f});
    }
    if (e.vulnerable_timer > 0.0f) {
      if (!hex) hex = glow_material(*glow, *materials, Color::srgb(0.75f, 0.35f, 1.0f), 3.0f);
      particles::spawn_particle(commands, (*visual)->particle_mesh, *hex, at,
                                {{0.0f, 0.6f, 0.0f}, 0.0f, 1.0f, 0.5f, 0.5f, 0.05f});
    }
  });
  // The binary search below relies on this order.
  std::sort(wanted.begin(), wanted.end(), [](const Wanted& a, const Wanted& b) { return a.key < b.key; });

  // One marker a wanted key follows its enemy; the others go.
  markers.for_each([&](Entity entity, const StatusMarker& marker) {
    const std::uint64_t key = pair_key(marker.enemy, marker.kind);
    const auto want = std::lower_bound(wanted.begin(), wanted.end(), key,
                                       [](const Wanted& w, std::uint64_t k) { return w.key < k; });
    auto pose = poses.get(entity);
    // The end test must come first, as the others read through the iterator. Testing shown removes
    // a second marker for the same key. A marker without a transform goes too, and since its entry
    // stays unshown, a replacement is spawned below.
    if (want == wanted.end() || want->key != key || !pose || want->shown) {
      commands.entity(entity).despawn();
      return;
    }
    want->shown = true;
    const Transform next = marker_pose(marker.kind, want->info, t);
    Transform& current = *pose;
    current.translation = next.translation;
    // Only the animated part is written: the stun ring keeps its spawn scale, and the heal ring
    // never turns.
    if (marker.kind == stun_ring)
      current.rotation = next.rotation;
    else
      current.scale = next.scale;
  });

  for (const Wanted& want : wanted) {
    if (want.shown) continue;
    // At t = 0: no turn, and the heal ring at its plain radius.
    const Transform pose = marker_pose(want.kind, want.info, 0.0f);
    const auto& material = want.kind == stun_ring ? (*assets)->stun_material : (*assets)->heal_material;
    commands.spawn(engine::render::Mesh3d{(*assets)->ring_mesh}, engine::render::MeshMaterial3d{material}, pose,
                   engine::render::NotShadowCaster{}, StatusMarker{want.view, want.kind}, map::MapTile{});
  }
}

void register_status_fx(engine::app::App& app) {
  using engine::ecs::system;
  app.add_systems(engine::app::Startup, system(build_status_fx_assets, "build_status_fx_assets"));
  app.add_systems(engine::app::Update,
                  system(update_status_markers, "update_status_markers").in_set(sim_bridge::SimVisualsGroup::markers));
}

}  // namespace kestrune::visuals::status_fx
