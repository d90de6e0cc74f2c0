/*
 * Shows the simulation's barricades as palisades. barricade_views first works through the frame's
 * events, spawning a view for a placed barricade and despawning it for a broken one, then ages the
 * views and compares each stored health with the simulation's. The transform is computed afresh
 * from the fixed rest pose, age and shake by barricade_pose, so no drift builds up.
 */
#include "visuals/ability_fx/barricades.hpp"

#include "map/map_grid.hpp"
#include "visuals/vfx/presets/ability.hpp"

#include "engine/render/components.hpp"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace kestrune::visuals::ability_fx {
namespace {

using engine::ecs::Entity;
using engine::transform::Transform;
namespace event = kr_sim::sim::event;

// Null when no barricade has this id. The pointer leads into the simulation's own list and holds
// only while that list is unchanged.
const kr_sim::sim::SimBarricade* find_barricade(const kr_sim::sim::Sim& sim, std::uint32_t id) {
  for (const auto& b : sim.barricades)
    if (b.id == id) return &b;
  return nullptr;
}

void spawn_palisade(engine::ecs::Commands& commands, const kr_sim::sim::Sim& sim,
                    const tower_models::TowerParts& parts, const kr_sim::sim::SimBarricade& barricade,
                    kr_sim::grid::Vec2 at) {
  // The path sample supplies only the direction; the position comes from the caller.
  const kr_sim::grid::PathSample sample = sim.grid.sample(barricade.path, barricade.distance);
  const glm::quat facing = barricade_facing(sample.direction.x, sample.direction.z);
  const float s = sim.grid.cell_size * 0.58f;
  BarricadeView view;
  view.rest = Transform{{at.x, 0.18f, at.z}, facing, glm::vec3(s)};
  view.barricade = barricade.id;
  // Starting from the current health keeps the first comparison from reading as a hit.
  view.health = barricade.health;
  // 1.2 below the rest height of 0.18, which is where barricade_pose puts a view of age 0. Change
  // the two together, or the palisade jumps as it starts to rise.
  const Transform start{{at.x, -1.02f, at.z}, facing, glm::vec3(s)};
  const Entity root = commands.spawn(start, engine::transform::Visibility::inherited, view, map::MapTile{}).id();
  commands.entity(root).with_children([&](auto& children) {
    children.spawn(engine::render::Mesh3d{tower_models::part_mesh(parts, "palisade_wood")},
                   engine::render::MeshMaterial3d{parts.wood_mat}, Transform{});
    children.spawn(engine::render::Mesh3d{tower_models::part_mesh(parts, "palisade_iron")},
                   engine::render::MeshMaterial3d{parts.iron_mat}, Transform{}, engine::render::NotShadowCaster{});
  });
}

}  // namespace

glm::quat barricade_facing(float dx, float dz) {
  const float length = std::hypot(dx, dz);
  const float inverse = 1.0f / length;
  // A zero direction makes the inverse infinite and an infinite one makes it 0; both, and NaN, end
  // in the identity turn.
  if (!(std::isfinite(inverse) && inverse > 0.0f)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  // A path running along (1, 0) gives the facing (-1, 0, 0), back towards those who walk it.
  const glm::vec3 facing{-dx * inverse, 0.0f, -dz * inverse};
  // Opposite to +Z the shortest arc is ambiguous: turn about +Y, so the palisade stays upright.
  if (facing.z <= -1.0f + 1e-6f) return glm::angleAxis(glm::pi<float>(), glm::vec3(0.0f, 1.0f, 0.0f));
  return glm::rotation(glm::vec3(0.0f, 0.0f, 1.0f), facing);
}

Transform barricade_pose(const BarricadeView& view) {
  const float o = std::min(view.age / barricade_rise, 1.0f);
  // A cubic ease-out plus a sine bump that is zero at both ends. At o = 0.5 the ease is 0.875 +
  // 0.08 = 0.955, about 0.05 below rest; at o = 0.8 it is about 1.039, slightly above rest, before
  // settling at 1.
  const float ease = 1.0f - std::pow(1.0f - o, 3.0f) + 0.08f * std::sin(glm::pi<float>() * o);
  Transform pose = view.rest;
  pose.translation.y = view.rest.translation.y - 1.2f * (1.0f - ease);
  // The swing fades with the time left: at the full 0.18 it is at most 0.045 radians. Multiplied
  // to the right of the rest rotation, it tilts about the palisade's own axes.
  const float w = view.shake > 0.0f ? view.shake * std::sin(70.0f * view.age) * 0.25f : 0.0f;
  pose.rotation = view.rest.rotation * glm::angleAxis(w, glm::vec3(1.0f, 0.0f, 0.0f)) *
                  glm::angleAxis(w / 2.0f, glm::vec3(0.0f, 0.0f, 1.0f));
  return pose;
}

void barricade_views(engine::prelude::Res<engine::prelude::Time> time, engine::prelude::Res<sim_bridge::FrameEvents> frame,
                     engine::prelude::Res<kr_sim::sim::Sim> sim,
                     std::optional<engine::prelude::Res<tower_models::TowerParts>> parts,
                     engine::prelude::ResMut<vfx::Vfx> vfx,
                     engine::prelude::Query<engine::prelude::Entity, BarricadeView&, engine::prelude::Transform&> views,
                     engine::prelude::Commands commands) {
  for (const kr_sim::sim::SimEvent& e : frame->events) {
    if (const auto placed = e.get<event::BarricadePlaced>()) {
      const kr_sim::sim::SimBarricade* barricade = find_barricade(*sim, placed->barricade);
      // Without the barricade or the model parts neither the palisade nor the raise effect appears
      // for this event.
      if (!barricade || !parts) continue;
      spawn_palisade(commands, *sim, **parts, *barricade, placed->position);
      vfx::barricade_raise(*vfx, {placed->position.x, 0.18f, placed->position.z});
    } else if (const auto broken = e.get<event::BarricadeBroken>()) {
      bool found = false;
      views.for_each([&](Entity entity, auto view, auto) {
        // for_each visits every view, so the flag limits the despawn to the first match. The burst
        // below plays even when no view matched.
        if (found || view.get().barricade != broken->barricade) return;
        found = true;
        commands.entity(entity).despawn_recursive();
      });
      vfx::barricade_break_burst(*vfx, {broken->position.x, 0.18f, broken->position.z});
    }
  }
  if (views.is_empty()) return;
  std::unordered_map<std::uint32_t, float> health;
  for (const auto& b : sim->barricades) health.emplace(b.id, b.health);
  const float dt = time->delta_secs();
  views.for_each([&](Entity, auto view_ref, auto transform) {
    BarricadeView& view = *view_ref;
    view.age += dt;
    // A view whose barricade has left the simulation keeps its last health and stays until the
    // broken event removes it.
    if (const auto h = health.find(view.barricade); h != health.end()) {
      // Only a loss of more than 0.5 since the previous frame counts as a hit: 100 to 99 shakes,
      // 100 to 99.7 does not. The stored health is updated either way, so small losses do not add
      // up.
      if (h->second < view.health - 0.5f) {
        view.shake = barricade_wobble;
        const glm::vec3 front = view.rest.rotation * glm::vec3(0.0f, 0.0f, 1.0f);
        vfx::barricade_chips(*vfx, view.rest.translation + glm::vec3(0.0f, 0.6f, 0.0f) + 0.3f * front);
      }
      view.health = h->second;
    }
    // Lowered after a hit may have set it, so the pose already uses the reduced time; a new hit
    // restarts the full wobble.
    view.shake = std::max(view.shake - dt, 0.0f);
    transform.set_if_neq(barricade_pose(view));
  });
}

}  // namespace kestrune::visuals::ability_fx
