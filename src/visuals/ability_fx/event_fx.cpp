/*
 * Turns the current frame's simulation events into temporary visual entities, particle calls and
 * camera shake, then animates those entities until they despawn. Control starts in
 * ability_event_fx, which spawns a rock for a meteor cast and a string of segments for a chain
 * jump. The two update systems pick these up later through their components, which hold all the
 * progress, so no list of running effects is kept. Snow works differently: it reads the blizzard
 * timer directly each frame and needs no event. The simulation is only read here, never changed.
 */
#include "visuals/ability_fx/event_fx.hpp"

#include "map/map_grid.hpp"
#include "visuals/particles/particle.hpp"
#include "visuals/vfx/presets/ability.hpp"

#include "engine/render/components.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <variant>

namespace kestrune::visuals::ability_fx {
namespace {

using engine::ecs::Entity;
using engine::transform::Transform;
using kr_sim::config::AbilityEffect;
namespace event = kr_sim::sim::event;

// An index past the configured abilities gives null, and ability_event_fx then skips that cast.
const kr_sim::config::AbilityConfig* cast_ability(const kr_sim::sim::Sim& sim, std::size_t index) {
  const auto& abilities = sim.config->abilities;
  return index < abilities.size() ? &abilities[index] : nullptr;
}

// The height of a jump's end: over the first living enemy standing on it, else a fixed height.
float jump_height(kr_sim::grid::Vec2 at, const kr_sim::sim::Sim& sim, const sim_bridge::SimEntities& entities,
                  const EnemyPoseQuery& enemies) {
  for (const kr_sim::sim::SimEnemy& e : sim.enemies) {
    // Written as a negated test so that a health that is not a number counts as dead too.
    if (!(e.health > 0.0f)) continue;
    const float dx = e.position.x - at.x, dz = e.position.z - at.z;
    // The enemy is matched by position, not by id: 0.0001 is a squared distance, so it must stand
    // within 0.01 units of the point on the ground plane.
    if (dx * dx + dz * dz >= 0.0001f) continue;
    const auto view = entities.enemies.find(e.id);
    // A match without a view ends the search with the fixed height; other enemies at the same spot
    // are not tried.
    if (view == entities.enemies.end()) return jump_fallback_height;
    const auto pose = enemies.get(view->second);
    if (!pose) return jump_fallback_height;
    return std::get<0>(*pose).translation.y + 0.6f;
  }
  return jump_fallback_height;
}

// Starts the warning and the rock together with the same delay, so the rock reaches the target
// when that delay has run out.
void spawn_meteor(engine::ecs::Commands& commands, vfx::Vfx& vfx, const tower_models::TowerParts& parts,
                  kr_sim::grid::Vec2 at, const kr_sim::config::AbilityEffect::Meteor& meteor) {
  const glm::vec3 target{at.x, 0.18f, at.z};
  vfx::meteor_warning(vfx, target, meteor.radius, meteor.delay);
  FallingMeteor rock;
  // The rock starts 16 units above the target and off to one side, so it falls at a slant. The
  // offset is the same for every meteor.
  rock.from = {at.x + 4.0f, 16.18f, at.z - 3.0f};
  rock.to = target;
  rock.duration = meteor.delay;
  // The trail has to exist before the spawn, because its id travels in the component;
  // update_falling_meteors extends it and ends it on landing.
  rock.trail = vfx.start_trail(
      vfx::TrailStyle{{5.0f, 3.0f, 1.0f, 1.0f}, {1.6f, 0.3f, 0.04f, 0.0f}, 0.9f, 0.35f, false}, rock.from);
  Transform pose = Transform::from_translation(rock.from);
  pose.scale = glm::vec3(2.6f);
  commands.spawn(engine::render::Mesh3d{tower_models::part_mesh(parts, "proj_stone")},
                 engine::render::MeshMaterial3d{parts.ember_mat}, pose, engine::render::NotShadowCaster{}, rock,
                 map::MapTile{});
}

// Joins the six points with up to five separate entities, each of which fades by itself in
// update_bolt_segments.
void spawn_bolt(engine::ecs::Commands& commands, const status_fx::StatusFxAssets& assets,
                const std::array<glm::vec3, 6>& points) {
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const float length = glm::distance(points[i], points[i + 1]);
    // Two points that coincide give looking_at no direction, so such a segment is left out; the
    // negated test also drops a length that is not a number.
    if (!(length >= 0.001f)) continue;
    commands.spawn(engine::render::Mesh3d{assets.bolt_mesh}, engine::render::MeshMaterial3d{assets.bolt_material},
                   segment_transform(points[i], points[i + 1]), engine::render::NotShadowCaster{},
                   BoltSegment{bolt_life, length}, map::MapTile{});
  }
}

}  // namespace

// Always takes eight draws from rng, two for each inner point. For a = (0, 1, 0) and b = (5, 1,
// 0), side is (0, 0, 1), so the first inner point has x = 1, z between -0.25 and 0.25, and y
// between 0.825 and 1.175.
std::array<glm::vec3, 6> bolt_points(glm::vec3 a, glm::vec3 b, Wyrand& rng) {
  const glm::vec3 d = b - a;
  const float length = std::hypot(d.z, d.x);
  // A bolt straight up or of no length has a horizontal length of 0 and an infinite inverse; the X
  // axis then serves as the sideways direction.
  const float inverse = 1.0f / length;
  const glm::vec3 side = std::isfinite(inverse) && inverse > 0.0f ? glm::vec3(-d.z, 0.0f, d.x) * inverse
                                                                   : glm::vec3(1.0f, 0.0f, 0.0f);
  std::array<glm::vec3, 6> points{};
  points[0] = a;
  for (int i = 1; i <= 4; ++i) {
    const float t = static_cast<float>(i) / 5.0f;
    // Separate statements fix the order of the two draws, which the arguments of a single call
    // would not.
    const float r1 = rng.next_f32();
    const float r2 = rng.next_f32();
    points[static_cast<std::size_t>(i)] =
        a + d * t + side * ((r1 - 0.5f) * 0.5f) + glm::vec3(0.0f, (r2 - 0.5f) * 0.35f, 0.0f);
  }
  points[5] = b;
  return points;
}

// The scale assumes a mesh one unit long on Z. From (0, 0, 0) to (0, 0, -2) the centre is (0, 0,
// -1) and the Z scale 2. The points must differ, or there is no direction to look in.
Transform segment_transform(glm::vec3 p, glm::vec3 q) {
  Transform t = Transform::from_translation(0.5f * (p + q)).looking_at(q);
  t.scale = {1.0f, 1.0f, glm::distance(p, q)};
  return t;
}

// Squaring t gives the acceleration. Halfway through the time t2 is 0.25, so a rock falling from
// 16.18 to 0.18 is still at 12.18.
glm::vec3 meteor_point(const FallingMeteor& meteor, float t) {
  const float t2 = t * t;
  return meteor.from * (1.0f - t2) + meteor.to * t2;
}

void ability_event_fx(engine::prelude::Res<sim_bridge::FrameEvents> frame, engine::prelude::Res<kr_sim::sim::Sim> sim,
                      engine::prelude::Res<sim_bridge::SimEntities> entities, EnemyPoseQuery enemies,
                      std::optional<engine::prelude::Res<status_fx::StatusFxAssets>> assets,
                      std::optional<engine::prelude::Res<tower_models::TowerParts>> parts,
                      engine::prelude::ResMut<vfx::Vfx> vfx, engine::prelude::ResMut<environment::CameraShake> shake,
                      engine::prelude::Commands commands, engine::prelude::Local<Wyrand> rng) {
  // Nothing is queued for later: events seen while either resource is absent get no effect from
  // this system.
  if (!assets || !parts) return;
  for (const kr_sim::sim::SimEvent& e : frame->events) {
    if (const auto cast = e.get<event::AbilityCast>()) {
      const kr_sim::config::AbilityConfig* ability = cast_ability(*sim, cast->ability);
      if (!ability) continue;
      if (std::holds_alternative<AbilityEffect::Blizzard>(ability->effect.value)) {
        // Casts add up but trauma stops at 1, so 0.9 becomes 1.0 and not 1.1.
        shake->trauma = std::min(shake.get().trauma + 0.2f, 1.0f);
      } else if (const auto* meteor = std::get_if<AbilityEffect::Meteor>(&ability->effect.value)) {
        spawn_meteor(commands, *vfx, **parts, cast->point, *meteor);
      }
    } else if (const auto impact = e.get<event::MeteorImpact>()) {
      vfx::meteor_impact_burst(*vfx, {impact->point.x, 0.48f, impact->point.z}, impact->radius);
    } else if (const auto jump = e.get<event::ChainJump>()) {
      // Each end gets its own height, so a bolt can slope between enemies at different levels.
      const glm::vec3 a{jump->from.x, jump_height(jump->from, *sim, *entities, enemies), jump->from.z};
      const glm::vec3 b{jump->to.x, jump_height(jump->to, *sim, *entities, enemies), jump->to.z};
      spawn_bolt(commands, **assets, bolt_points(a, b, *rng));
      vfx::chain_bolt_spark(*vfx, b);
    }
  }
}

void update_falling_meteors(
    engine::prelude::Query<engine::prelude::Entity, FallingMeteor&, engine::prelude::Transform&> meteors,
    engine::prelude::Res<engine::prelude::Time> time, engine::prelude::ResMut<vfx::Vfx> vfx,
    engine::prelude::Commands commands) {
  const float dt = time->delta_secs();
  meteors.for_each([&](Entity entity, auto meteor_ref, auto transform_ref) {
    FallingMeteor& meteor = *meteor_ref;
    Transform& transform = *transform_ref;
    meteor.elapsed += dt;
    // The floor of 0.01 avoids dividing by zero for a meteor without delay, and the cap at 1 keeps
    // a long frame from carrying the rock past its target.
    const float t = std::min(meteor.elapsed / std::max(meteor.duration, 0.01f), 1.0f);
    const glm::vec3 p = meteor_point(meteor, t);
    // Measured from the distance really moved, so it must come before the translation is
    // overwritten. A frame of zero length gives no velocity instead of a division by zero.
    const glm::vec3 velocity = dt > 0.0f ? (p - transform.translation) / dt : glm::vec3(0.0f);
    transform.translation = p;
    // Multiplying on the right turns the rock about its own axes, 5 radians a second about X and 3
    // about Z.
    transform.rotation = transform.rotation * glm::angleAxis(5.0f * dt, glm::vec3(1.0f, 0.0f, 0.0f)) *
                         glm::angleAxis(3.0f * dt, glm::vec3(0.0f, 0.0f, 1.0f));
    vfx->extend_trail(meteor.trail, p);
    vfx::meteor_trail(*vfx, p, velocity, dt, meteor.puffs);
    // By now the trail has been extended to the target itself, so it ends where the rock lands.
    if (t >= 1.0f) {
      vfx->end_trail(meteor.trail);
      commands.entity(entity).despawn();
    }
  });
}

void update_bolt_segments(
    engine::prelude::Query<engine::prelude::Entity, BoltSegment&, engine::prelude::Transform&> segments,
    engine::prelude::Res<engine::prelude::Time> time, engine::prelude::Commands commands) {
  const float dt = time->delta_secs();
  segments.for_each([&](Entity entity, auto segment_ref, auto transform_ref) {
    BoltSegment& segment = *segment_ref;
    segment.life -= dt;
    // Expired segments leave before scaling, so k never reaches zero or below.
    if (segment.life <= 0.0f) {
      commands.entity(entity).despawn();
      return;
    }
    // Only the thickness shrinks: with 0.04 of 0.16 seconds left k is 0.25, while Z keeps the full
    // length and the bolt stays joined up.
    const float k = segment.life / bolt_life;
    transform_ref.set_if_neq(transform_ref.get().with_scale({k, k, segment.length}));
  });
}

void blizzard_snow(engine::prelude::Res<kr_sim::sim::Sim> sim, engine::prelude::Res<engine::prelude::Time> time,
                   engine::prelude::Query<const input::MainCamera&> cameras,
                   std::optional<engine::prelude::Res<enemies::VisualAssets>> visual,
                   engine::prelude::ResMut<GlowCache> glow,
                   engine::prelude::ResMut<engine::assets::Assets<engine::render::StandardMaterial>> materials,
                   engine::prelude::Commands commands, engine::prelude::Local<Wyrand> rng) {
  // No snow falls in a frame of zero length, which would otherwise pile up flakes while time
  // stands still.
  if (!(time->delta_secs() > 0.0f) || !(sim->blizzard_timer > 0.0f) || !visual) return;
  const auto camera = cameras.single();
  // The area is placed around one camera rig, so with none or several there is no snow.
  if (camera.error != engine::ecs::QuerySingleError::none) return;
  const input::MainCamera& rig = *camera.value;
  const auto material =
      glow_material(*glow, *materials, engine::render::Color::srgb(0.9f, 0.95f, 1.0f), 1.5f);
  // The snow area grows with the camera distance: at 20 it is 36 units wide, 18 to either side of
  // the focus.
  const float reach = 2.0f * 0.9f * rig.distance;
  // The count is per frame, not per second, so 60 frames a second give 360 flakes and a faster
  // frame rate gives more.
  for (int i = 0; i < 6; ++i) {
    const float r1 = rng->next_f32(), r2 = rng->next_f32(), r3 = rng->next_f32();
    const glm::vec3 at{rig.focus.x + (r1 - 0.5f) * reach, rig.focus.y + 6.0f + 3.0f * r2,
                       rig.focus.z + (r3 - 0.5f) * reach};
    particles::spawn_particle(commands, (*visual)->particle_mesh, material, at,
                              {{1.2f, -4.5f, 0.4f}, 0.0f, 0.0f, 1.8f, 2.4f, 0.05f});
  }
}

}  // namespace kestrune::visuals::ability_fx
