/*
 * Turns the simulation's frame events into changes to enemy views, taking them in the order they
 * were sent. A spawn creates a view entity with two separate bar quads and records it in
 * SimEntities, and later events find the view through that map. Kills and leaks take the entry
 * out, so a second event for the same id finds nothing. Entity changes are queued on Commands,
 * whereas the map changes at once, so a view can be mapped before the queries can see it.
 */
#include "enemies/sync.hpp"

#include "visuals/feedback/damage_numbers.hpp"
#include "visuals/particles/particle.hpp"

#include "engine/render/components.hpp"
#include "engine/scene/components.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrune::enemies {

using engine::ecs::Entity;
using engine::render::Color;
using engine::transform::Transform;
using engine::transform::Visibility;
using kr_sim::sim::event::AttackEvaded;
using kr_sim::sim::event::EnemyDamaged;
using kr_sim::sim::event::EnemyKilled;
using kr_sim::sim::event::EnemyLeaked;
using kr_sim::sim::event::EnemySpawned;

namespace {

// Ground enemies stand this far above the ground line.
constexpr float ground_lift = 0.18f;

// References to the parameters of one sync_enemies run, bundled for spawn_view. It must not
// outlive that call.
struct Context {
  engine::ecs::Commands& commands;
  const kr_sim::sim::Sim& sim;
  const kr_sim::config::GameConfig& config;
  const engine::assets::AssetServer& server;
  sim_bridge::SimEntities& entities;
  EnemyAnimations& animations;
  engine::assets::Assets<engine::animation::AnimationGraph>& graphs;
  const VisualAssets& assets;
  engine::ecs::Query<const Transform&, Enemy&>& views;
};

// Builds the view in three steps, because the links run both ways: the view entity first, since
// the bars store its id, then the two bars, and last the Enemy component, which stores theirs.
void spawn_view(Context& c, const EnemySpawned& e) {
  const kr_sim::sim::SimEnemy* enemy = c.sim.enemy(e.enemy);
  // An enemy already gone from the simulation gets no view and no map entry, so its later events
  // are skipped.
  if (!enemy) return;
  const kr_sim::config::EnemyConfig& type = c.config.enemies[e.enemy_type];
  Enemy view;
  view.anim_speed = type.anim_speed;
  view.rage_anim_speed = type.rage_anim_speed;
  view.enemy_type = e.enemy_type;
  view.sim_id = e.enemy;
  view.is_flying = enemy->is_flying;
  view.y_offset = type.y_offset.value_or(enemy->is_flying ? 2.2f : 0.0f);
  view.bar_height = type.health_bar_y.value_or(enemy->is_flying ? 0.9f : 1.1f);
  view.model_scale = type.model_scale;
  view.bar_width = bar_width(enemy->max_health);
  view.lane = enemy_lane(e.enemy);
  enemy_animation_set(c.animations, type, c.server, c.graphs);
  const auto scene = c.server.load<engine::scene::Scene>(scene_path(type.model));
  // Starts on the middle of the path; place_enemies adds the lane offset.
  Transform at = Transform::from_xyz(enemy->position.x, view.y_offset + ground_lift, enemy->position.z);
  at.scale = glm::vec3(type.model_scale);
  const glm::vec3 bar_at{enemy->position.x, view.y_offset + ground_lift + view.bar_height, enemy->position.z};
  const Entity entity = c.commands
                           .spawn(engine::scene::SceneRoot{scene}, at, Visibility::inherited,
                                  EnemyVisual{type.id, std::nullopt}, EnemyLook{e.enemy_type})
                           .id();
  // The bars are entities of their own and not children of the view, so despawning the view does
  // not remove them; despawn_linked does. They start hidden, and place_enemies shows them once the
  // health share drops below 0.999.
  view.bar = c.commands
                 .spawn(FloatingHealthBar{entity}, engine::render::Mesh3d{c.assets.bar_mesh},
                        engine::render::MeshMaterial3d{c.assets.bar_material}, Transform::from_translation(bar_at),
                        Visibility::hidden, engine::render::NotShadowCaster{})
                 .id();
  view.fill = c.commands
                  .spawn(FloatingHealthBarFill{entity}, engine::render::Mesh3d{c.assets.fill_mesh},
                         engine::render::MeshMaterial3d{c.assets.fill_materials[fill_healthy]},
                         Transform::from_translation(bar_at), Visibility::hidden, engine::render::NotShadowCaster{})
                  .id();
  auto spawned = c.commands.entity(entity);
  spawned.insert(view);
  if (type.aura) {
    const std::uint8_t kind = aura_kind(*type.aura);
    // A kind of 255 means the aura has no effect to show. The height is a little below the bar:
    // 0.935 for a bar at 1.1.
    if (kind != 255) spawned.insert(EnemyAuraFx{0.0f, 0.85f * view.bar_height, kind});
  }
  // Written at once, while the entity's components are still queued. A later event in this batch
  // finds the id here, but views.get may still return nothing, which is why callers check both.
  c.entities.enemies[e.enemy] = entity;
}

std::optional<Entity> mapped(const sim_bridge::SimEntities& entities, std::uint32_t id) {
  const auto found = entities.enemies.find(id);
  if (found == entities.enemies.end()) return std::nullopt;
  return found->second;
}

std::optional<Entity> take(sim_bridge::SimEntities& entities, std::uint32_t id) {
  const auto found = entities.enemies.find(id);
  if (found == entities.enemies.end()) return std::nullopt;
  // Copied out first, because erase invalidates the iterator.
  const Entity e = found->second;
  entities.enemies.erase(found);
  return e;
}

}  // namespace

float health_share(float health, float max_health) {
  const float share = health / max_health;
  // 0 / 0 gives NaN, which would pass through the max and min below unchanged. A positive health
  // over a zero maximum is infinite and ends up as 1.
  if (std::isnan(share)) return 0.0f;
  return std::min(std::max(share, 0.0f), 1.0f);
}

void despawn_linked(engine::ecs::Commands& commands, Entity view, const Enemy* enemy, const BarQuery& bars,
                    const FillQuery& fills) {
  // spawn_view sets bar and fill together, so testing the bar for a placeholder covers both.
  if (enemy && !enemy->bar.is_placeholder()) {
    // Checked, so a quad despawned elsewhere whose index was taken again is left alone.
    if (const auto bar = bars.get(enemy->bar); bar && std::get<1>(*bar).view == view)
      commands.entity(enemy->bar).despawn();
    if (const auto fill = fills.get(enemy->fill); fill && std::get<1>(*fill).view == view)
      commands.entity(enemy->fill).despawn();
    return;
  }
  // With no ids to go by, every bar and fill is compared with the view, which costs a pass over
  // all of them.
  bars.for_each([&](Entity e, const FloatingHealthBar& bar) {
    if (bar.view == view) commands.entity(e).despawn();
  });
  fills.for_each([&](Entity e, const FloatingHealthBarFill& fill) {
    if (fill.view == view) commands.entity(e).despawn();
  });
}

// Ground enemies keep DyingEnemy's defaults for velocity, spin and phase; flying ones drift on
// along their heading. The start scale is taken as it stands, including any squash of the moment.
DyingEnemy dying_enemy(const Enemy& enemy, const Transform& transform) {
  DyingEnemy d;
  d.size = std::clamp(enemy.bar_height, 0.6f, 3.0f);
  d.start_scale = transform.scale;
  if (enemy.is_flying) {
    // +Z is the model's forward axis, the same one place_enemies turns along the path.
    const glm::vec3 heading = transform.rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec2 flat{heading.x, heading.z};
    const float length = glm::length(flat);
    d.velocity = {0.0f, 1.2f, 0.0f};
    // A heading with no horizontal part has no direction to normalise, so the upward velocity set
    // above stays as it is.
    if (length > 0.0f && std::isfinite(length)) {
      const glm::vec2 h = flat / length;
      // h.y holds the Z part: a heading of +X gives (2.2, 1.2, 0).
      d.velocity = {2.2f * h.x, 1.2f, 2.2f * h.y};
    }
    d.spin = 0.2f;
    d.phase = 1;
  }
  return d;
}

void sync_enemies(engine::ecs::Commands commands, engine::ecs::Res<sim_bridge::FrameEvents> events,
                  engine::ecs::Res<kr_sim::sim::Sim> sim, engine::ecs::Res<state::LoadedConfig> config,
                  engine::ecs::Res<engine::assets::AssetServer> server,
                  engine::ecs::ResMut<sim_bridge::SimEntities> entities,
                  engine::ecs::ResMut<EnemyAnimations> animations,
                  engine::ecs::ResMut<engine::assets::Assets<engine::animation::AnimationGraph>> graphs,
                  std::optional<engine::ecs::Res<VisualAssets>> assets,
                  engine::ecs::ResMut<engine::assets::Assets<engine::render::StandardMaterial>> materials,
                  engine::ecs::ResMut<visuals::GlowCache> glow,
                  engine::ecs::ResMut<visuals::environment::CameraShake> shake,
                  engine::ecs::Query<const Transform&, Enemy&> views, BarQuery bars, FillQuery fills,
                  engine::ecs::Local<MissLog> misses) {
  if (!assets) return;
  const float now = sim->elapsed;
  // Trims the log once it passes 256 entries. An entry 2 s old is well past the 1 s wait between
  // labels, so dropping it cannot bring a "Miss" back early.
  if (misses->shown.size() > 256)
    std::erase_if(misses->shown, [&](const auto& entry) { return now - entry.second >= 2.0f; });
  if (events->events.empty()) return;
  Context c{commands, *sim, **config, *server, *entities, *animations, *graphs, **assets, views};
  for (const kr_sim::sim::SimEvent& event : events->events) {
    if (auto spawned = event.get<EnemySpawned>()) {
      spawn_view(c, *spawned);
    } else if (auto hit = event.get<EnemyDamaged>()) {
      const auto view = mapped(*entities, hit->enemy);
      if (!view) continue;
      auto found = views.get(*view);
      if (!found) continue;
      auto& [transform, enemy] = *found;
      // Quick hits add up to a limit: from rest, three in one frame give 2.4, 4.8 and 4.8.
      // step_squash turns this speed into the visible squash.
      enemy->squash_velocity = std::min(enemy.get().squash_velocity + 2.4f, 4.8f);
      const Color color = hit->area ? Color::srgb(1.0f, 0.75f, 0.35f) : Color::white();
      visuals::feedback::spawn_damage_number(commands, transform.translation, hit->amount, color, hit->area);
    } else if (auto killed = event.get<EnemyKilled>()) {
      const auto view = take(*entities, killed->enemy);
      if (!view) continue;
      // The component can still be read after the calls below, since removals are queued. Losing
      // Enemy takes the entity out of place_enemies' query, so the simulation stops moving it
      // while the model stays for the dying animation.
      if (auto found = views.get(*view)) {
        auto& [transform, enemy] = *found;
        despawn_linked(commands, *view, &enemy.get(), bars, fills);
        commands.entity(*view).remove<Enemy>().insert(dying_enemy(enemy.get(), transform));
      } else {
        // With no Enemy to read there is nothing to build a dying view from, so the view goes at
        // once and its bars are searched for.
        despawn_linked(commands, *view, nullptr, bars, fills);
        commands.entity(*view).despawn_recursive();
      }
    } else if (auto evaded = event.get<AttackEvaded>()) {
      const auto last = misses->shown.find(evaded->enemy);
      // One label per enemy per simulation second: misses at 10.0, 10.5 and 11.0 show the first
      // and the third.
      if (last != misses->shown.end() && now - last->second < 1.0f) continue;
      // Noted before the view is looked up, so a miss on an enemy without a view starts the wait
      // as well.
      misses->shown[evaded->enemy] = now;
      const auto view = mapped(*entities, evaded->enemy);
      if (!view) continue;
      if (auto found = views.get(*view))
        visuals::feedback::spawn_floating_text(commands, std::get<0>(*found).translation, "Miss",
                                               Color::srgb(0.75f, 0.95f, 0.75f));
    } else if (auto leaked = event.get<EnemyLeaked>()) {
      const auto view = take(*entities, leaked->enemy);
      if (!view) continue;
      auto found = views.get(*view);
      // A null enemy makes despawn_linked fall back to its search.
      despawn_linked(commands, *view, found ? &std::get<1>(*found).get() : nullptr, bars, fills);
      if (found) {
        // A leak of damage 1 adds 0.42 and one of damage 5 adds 0.9; the total stops at 1.
        shake->trauma = std::min(shake.get().trauma + 0.3f + 0.12f * static_cast<float>(leaked->damage), 1.0f);
        const auto material = visuals::glow_material(*glow, *materials, Color::srgb(1.0f, 0.25f, 0.2f), 4.0f);
        visuals::particles::spawn_particle_ring(commands, assets->get().particle_mesh, material,
                                                std::get<0>(*found).translation, 20, 5.0f, 0.08f, 0.6f);
      }
      // Outside the check above, so a view whose components cannot be read is still removed.
      commands.entity(*view).despawn_recursive();
    }
  }
}

}  // namespace kestrune::enemies
