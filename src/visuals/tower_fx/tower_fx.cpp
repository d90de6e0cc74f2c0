/*
 * Turns the simulation's current towers and pools into particle effects and beams, plus a sound
 * when a beam starts. The two tower systems gather turret muzzles into a list sorted by view
 * entity, then go from simulation id to view entity to muzzle; a tower that fails either lookup is
 * skipped for that frame. What must outlast a frame, the ids that beamed last and the pulse
 * countdowns, sits in system-local state. All three systems write to the shared Vfx, so they run
 * before its meshes are built.
 */
#include "visuals/tower_fx/tower_fx.hpp"

#include "visuals/tower_models/tower_variant.hpp"
#include "visuals/vfx/mod/build_meshes.hpp"
#include "visuals/vfx/presets/projectile.hpp"
#include "visuals/vfx/presets/tower.hpp"

#include "engine/app/schedules.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <iterator>
#include <variant>

namespace kestrune::visuals::tower_fx {
namespace {

using engine::ecs::Entity;

// Sorted by view; a view with two turrets keeps the last one met, as the query meets them.
void muzzles_by_view(const TurretQuery& turrets, std::vector<ViewMuzzle>& out) {
  out.clear();
  turrets.for_each([&](const towers::TurretTop& top, const towers::Recoil& recoil, const engine::prelude::Transform& t,
                       const tower_models::WeaponRig& rig) {
    // A rig without muzzles gets a zero offset, so its point coincides with the rest position.
    const glm::vec3 offset = rig.muzzles.empty() ? glm::vec3(0.0f) : rig.muzzles.front();
    out.push_back({top.tower, recoil.rest + t.rotation * offset, recoil.rest, rig.variant});
  });
  // Stability matters: turrets of the same view stay in query order, which is what lets
  // find_muzzle pick the last one.
  std::stable_sort(out.begin(), out.end(), [](const ViewMuzzle& a, const ViewMuzzle& b) { return a.view < b.view; });
}

// Needs the list sorted by view. The pointer goes into the vector, so it is good only until the
// list is next rebuilt.
const ViewMuzzle* find_muzzle(const std::vector<ViewMuzzle>& muzzles, const sim_bridge::SimEntities& entities,
                              std::uint32_t tower) {
  const auto view = entities.towers.find(tower);
  if (view == entities.towers.end()) return nullptr;
  // With views 3, 5, 5, 8, a search for 5 lands on 8 and steps back to the second 5; a search for
  // 4 lands on the first 5, steps back to 3 and returns null.
  const auto after = std::upper_bound(muzzles.begin(), muzzles.end(), view->second,
                                      [](Entity e, const ViewMuzzle& m) { return e < m.view; });
  if (after == muzzles.begin() || std::prev(after)->view != view->second) return nullptr;
  return &*std::prev(after);
}

bool beams_now(const kr_sim::sim::SimTower& tower) {
  return std::holds_alternative<kr_sim::config::AttackKind::Beam>(tower.attack.value) && !tower.beam_targets.empty();
}

}  // namespace

glm::vec4 pulse_color(std::uint8_t variant) {
  if (variant == 19) return {3.325f, 2.8f, 3.5f, 1.28f};
  if (variant == 20) return {4.9f, 2.205f, 0.49f, 1.44f};
  if (variant >= 21 && variant <= 23) return {0.336f, 0.672f, 1.12f, 0.32f};
  return {4.2f, 3.024f, 1.05f, 1.44f};
}

vfx::EmitterSpec pulse_ring(std::uint8_t variant, float range) {
  const glm::vec4 c = pulse_color(variant);
  vfx::EmitterSpec s;
  // The factor 0.6 scales alpha as well, so 1.44 becomes 0.864; the third colour keeps the full
  // rgb and drops only alpha to zero.
  s.ramp = {c, 0.6f * c, glm::vec4(c.r, c.g, c.b, 0.0f), 0.3f};
  s.lifetime = {1.2f, 1.2f};
  // Only the starting size follows the range: 10 gives 2.85, while end_size is 7 for every tower.
  s.size = glm::vec2(0.285f * range);
  s.end_size = 7.0f;
  s.speed = {0.0f, 0.0f};
  s.count = 1;
  s.shape = vfx::EmitShape::Sphere;
  s.cell = 3;
  s.kind = vfx::ParticleKind::Ground;
  return s;
}

void draw_tower_beams(engine::prelude::Res<kr_sim::sim::Sim> sim, engine::prelude::Res<sim_bridge::SimEntities> entities,
                      TurretQuery turrets,
                      engine::prelude::Query<const engine::prelude::Transform&, const enemies::Enemy&> enemies,
                      engine::prelude::Res<engine::prelude::Time> time, engine::prelude::ResMut<vfx::Vfx> vfx,
                      engine::prelude::MessageWriter<audio::PlaySfxAt> sounds,
                      engine::prelude::Local<BeamingTowers> beaming) {
  BeamingTowers& kept = *beaming;
  // After last frame's swap this holds ids from the frame before that.
  kept.now.clear();
  // Without a beam this frame the turrets need not be gathered.
  if (std::any_of(sim->towers.begin(), sim->towers.end(), beams_now)) muzzles_by_view(turrets, kept.muzzles);
  for (const kr_sim::sim::SimTower& tower : sim->towers) {
    if (!beams_now(tower)) continue;
    const ViewMuzzle* muzzle = find_muzzle(kept.muzzles, *entities, tower.id);
    if (!muzzle) continue;
    // Recorded before the targets are looked up, so a tower whose enemies have no view still
    // counts as beaming and does not ignite again next frame.
    kept.now.push_back(tower.id);
    if (!std::binary_search(kept.ids.begin(), kept.ids.end(), tower.id))
      sounds.write({tower.position, audio::Sfx::beam_ignite});
    for (std::uint32_t enemy : tower.beam_targets) {
      const auto view = entities->enemies.find(enemy);
      if (view == entities->enemies.end()) continue;
      const auto found = enemies.get(view->second);
      if (!found) continue;
      const auto& [transform, shown] = *found;
      const glm::vec3 target = transform.translation + glm::vec3(0.0f, 0.5f * shown.bar_height, 0.0f);
      vfx::tower_beam(*vfx, muzzle->variant, muzzle->point, target, tower.beam_ramp, time->elapsed_secs(), time->delta_secs());
    }
  }
  // The next frame's binary search relies on this order, and unique needs equal ids side by side.
  std::sort(kept.now.begin(), kept.now.end());
  kept.now.erase(std::unique(kept.now.begin(), kept.now.end()), kept.now.end());
  // Runs on frames without beams too: ids then becomes empty, so a tower that resumes sounds its
  // ignition again.
  std::swap(kept.ids, kept.now);
}

void pool_fx(engine::prelude::Res<sim_bridge::FrameEvents> frame, engine::prelude::Res<kr_sim::sim::Sim> sim,
             engine::prelude::Res<engine::prelude::Time> time, engine::prelude::ResMut<vfx::Vfx> vfx) {
  for (const kr_sim::sim::SimEvent& e : frame->events) {
    const auto pool = e.get<kr_sim::sim::event::PoolCreated>();
    if (!pool) continue;
    // The event names only the kind, so every pool splashes in its kind's base look.
    const std::uint8_t variant = tower_models::tower_variant(sim->config->towers.at(pool->tower_type).id, std::nullopt);
    vfx::pool_splash(*vfx, variant, {pool->position.x, 0.18f, pool->position.z}, pool->radius, pool->duration);
  }
  // Splashes come once per creation event; bubbles are fed each frame for as long as the pool is
  // in the simulation.
  for (const kr_sim::sim::GroundPool& pool : sim->pools) {
    vfx::pool_bubbles(*vfx, {pool.position.x, 0.18f, pool.position.z}, pool.radius, time->delta_secs());
  }
}

void support_tower_fx(engine::prelude::Res<kr_sim::sim::Sim> sim, engine::prelude::Res<sim_bridge::SimEntities> entities,
                      TurretQuery turrets, engine::prelude::Res<engine::prelude::Time> time,
                      engine::prelude::ResMut<vfx::Vfx> vfx, engine::prelude::Local<PulseTimers> timers) {
  std::vector<ViewMuzzle>& muzzles = timers->muzzles;
  muzzles_by_view(turrets, muzzles);
  const float dt = time->delta_secs();
  for (const kr_sim::sim::SimTower& s : sim->towers) {
    // A disabled tower is skipped before its timer is touched, so the countdown pauses and later
    // resumes where it stopped.
    if (!std::holds_alternative<kr_sim::config::AttackKind::Support>(s.attack.value) || s.disabled_timer > 0.0f) continue;
    const ViewMuzzle* muzzle = find_muzzle(muzzles, *entities, s.id);
    if (!muzzle) continue;
    const float range = s.effective_range();
    for (const kr_sim::sim::SimTower& other : sim->towers) {
      if (other.id == s.id) continue;
      // Measured in the ground plane, ignoring height; a tower exactly at the range is still
      // linked.
      if (glm::distance(glm::vec2(s.position.x, s.position.z), glm::vec2(other.position.x, other.position.z)) > range) continue;
      const ViewMuzzle* linked = find_muzzle(muzzles, *entities, other.id);
      if (!linked) continue;
      // Ends at the other turret's rest point, not its muzzle, so the link holds still while that
      // turret turns.
      vfx::tower_link_beam(*vfx, muzzle->variant, muzzle->point, linked->rest, time->elapsed_secs(),
                           0.37f * static_cast<float>(other.id));
    }
    // A new id starts at zero, so a tower's first ring appears on the first frame it gets here.
    float& timer = timers->seconds[s.id];
    timer -= dt;
    if (timer <= 0.0f) {
      // Set afresh rather than added to, so overshoot is dropped: 0.01 less a step of 0.016 gives
      // -0.006, then 2.5. A long frame therefore emits one ring, not several.
      timer = 2.5f;
      vfx->emit_burst(pulse_ring(muzzle->variant, range), {s.position.x, 0.21f, s.position.z}, {0.0f, 1.0f, 0.0f});
    }
  }
}

void register_tower_fx(engine::app::App& app) {
  using engine::ecs::system;
  using sim_bridge::SimVisualsSet;
  app.add_systems(engine::app::Update,
                  system(draw_tower_beams, "draw_tower_beams").after(SimVisualsSet{}).before(vfx::build_vfx_meshes));
  app.add_systems(engine::app::Update, system(pool_fx, "pool_fx").after(SimVisualsSet{}).before(vfx::build_vfx_meshes));
  app.add_systems(engine::app::Update,
                  system(support_tower_fx, "support_tower_fx").after(SimVisualsSet{}).before(vfx::build_vfx_meshes));
}

}  // namespace kestrune::visuals::tower_fx
