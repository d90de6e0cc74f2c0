/*
 * Plays the effects that need the positions of many enemies or towers, or that last as long as a
 * simulation timer. record_kill_points runs first and saves where killed enemies stood;
 * ability_fx_tick then handles the frame's events and afterwards adds the continuous glints and
 * glows. Both find positions by going from simulation ids through SimEntities to the view
 * entities, and quietly skip whatever has no view.
 */
#include "visuals/ability_fx/tick.hpp"

#include "visuals/vfx/presets/ability.hpp"

#include <variant>

namespace kestrune::visuals::ability_fx {
namespace {

using engine::ecs::Entity;
using kr_sim::config::AbilityEffect;
namespace event = kr_sim::sim::event;

// Covers the rift, gold rush and war horn; blizzard and meteor casts are handled by
// ability_event_fx, which reads the same events.
void on_cast(const event::AbilityCast& cast, const kr_sim::sim::Sim& sim, const sim_bridge::SimEntities& entities,
             const TurretRestQuery& turrets, const EnemyPoseQuery& enemies, vfx::Vfx& vfx) {
  const auto& abilities = sim.config->abilities;
  if (cast.ability >= abilities.size()) return;
  const auto& effect = abilities[cast.ability].effect.value;
  if (const auto* rift = std::get_if<AbilityEffect::TimeRift>(&effect)) {
    vfx::time_rift_field(vfx, {cast.point.x, 0.18f, cast.point.z}, rift->radius, rift->duration);
  } else if (std::holds_alternative<AbilityEffect::GoldRush>(effect)) {
    std::vector<glm::vec3> points;
    // Only living enemies with a view add a point, so the burst may be given an empty list.
    for (const kr_sim::sim::SimEnemy& e : sim.enemies)
      if (e.health > 0.0f)
        if (const auto p = enemy_point(e.id, entities, enemies)) points.push_back(*p);
    vfx::gold_rush_burst(vfx, points);
  } else if (std::holds_alternative<AbilityEffect::WarHorn>(effect)) {
    for (const TowerPoint& tower : tower_points(sim, entities, turrets))
      vfx::war_horn_burst(vfx, tower.ground, tower.turret);
  }
}

}  // namespace

// A view at height 0.5 with a bar height of 1.2 gives 0.5 + 0.85 * 1.2 = 1.52.
std::optional<glm::vec3> enemy_point(std::uint32_t id, const sim_bridge::SimEntities& entities,
                                     const EnemyPoseQuery& enemies) {
  const auto view = entities.enemies.find(id);
  if (view == entities.enemies.end()) return std::nullopt;
  const auto pose = enemies.get(view->second);
  if (!pose) return std::nullopt;
  const auto& [transform, enemy] = *pose;
  return transform.translation + glm::vec3(0.0f, 0.85f * enemy.bar_height, 0.0f);
}

// Turret tops know their tower's entity while the simulation knows only ids, so the rest positions
// are first gathered by entity and then looked up for each simulated tower. Towers lacking a view
// or a turret are left out.
std::vector<TowerPoint> tower_points(const kr_sim::sim::Sim& sim, const sim_bridge::SimEntities& entities,
                                     const TurretRestQuery& turrets) {
  std::unordered_map<Entity, glm::vec3> rests;
  turrets.for_each([&](const towers::TurretTop& top, const towers::Recoil& recoil) {
    // Takes the stored rest position, not the current transform; if a tower has several turret
    // tops, the last one visited wins.
    rests.insert_or_assign(top.tower, recoil.rest);
  });
  std::vector<TowerPoint> out;
  for (const kr_sim::sim::SimTower& tower : sim.towers) {
    const auto view = entities.towers.find(tower.id);
    if (view == entities.towers.end()) continue;
    const auto rest = rests.find(view->second);
    if (rest == rests.end()) continue;
    out.push_back({{tower.position.x, 0.18f, tower.position.z}, rest->second + glm::vec3(0.0f, 0.3f, 0.0f)});
  }
  return out;
}

void record_kill_points(engine::prelude::Res<sim_bridge::FrameEvents> frame,
                        engine::prelude::Res<sim_bridge::SimEntities> entities, EnemyPoseQuery enemies,
                        engine::prelude::ResMut<KillPoints> kills) {
  // The points must also be checked, so that the first quiet frame after a kill still clears them.
  if (kills.get().points.empty() && frame->events.empty()) return;
  // Starting afresh keeps the map to this frame's kills; an old entry could otherwise outlive its
  // enemy.
  kills->points.clear();
  for (const kr_sim::sim::SimEvent& e : frame->events)
    if (const auto killed = e.get<event::EnemyKilled>())
      if (const auto p = enemy_point(killed->enemy, *entities, enemies)) kills->points.insert_or_assign(killed->enemy, *p);
}

void ability_fx_tick(engine::prelude::Res<engine::prelude::Time> time, engine::prelude::Res<sim_bridge::FrameEvents> frame,
                     engine::prelude::Res<kr_sim::sim::Sim> sim, engine::prelude::Res<sim_bridge::SimEntities> entities,
                     TurretRestQuery turrets, EnemyPoseQuery enemies, engine::prelude::Res<KillPoints> kills,
                     engine::prelude::ResMut<vfx::Vfx> vfx_res) {
  vfx::Vfx& vfx = *vfx_res;
  // Read once for the whole frame, so every kill in it is judged by the timer's present value.
  const bool gold_rush = sim->gold_rush_timer > 0.0f;
  for (const kr_sim::sim::SimEvent& e : frame->events) {
    if (const auto hit = e.get<event::HolyStrikeHit>()) {
      vfx::holy_strike_bolt(vfx, {hit->position.x, 0.78f, hit->position.z});
    } else if (const auto cast = e.get<event::AbilityCast>()) {
      on_cast(*cast, *sim, *entities, turrets, enemies, vfx);
    } else if (const auto killed = e.get<event::EnemyKilled>(); killed && gold_rush) {
      // The dead enemy's view may already be gone, hence the saved point and not enemy_point.
      const auto p = kills->points.find(killed->enemy);
      if (p != kills->points.end()) vfx::gold_rush_coins(vfx, p->second - glm::vec3(0.0f, 0.3f, 0.0f));
    }
  }
  const float t = time->elapsed_secs(), dt = time->delta_secs();
  if (gold_rush) {
    for (const kr_sim::sim::SimEnemy& e : sim->enemies) {
      // A burrowed enemy that is not revealed gets no glint, which would give its place away.
      if (!(e.health > 0.0f) || (e.is_burrowed && !e.is_revealed)) continue;
      // The id times 1.7 gives each enemy a different value, 3.4 for id 2, so the glints need not
      // run in step.
      if (const auto p = enemy_point(e.id, *entities, enemies))
        vfx::gold_rush_glint(vfx, *p, t, static_cast<float>(e.id) * 1.7f, dt);
    }
  }
  // The tower lookup is rebuilt each frame, but only while the horn's timer runs.
  if (sim->war_horn_timer > 0.0f)
    for (const TowerPoint& tower : tower_points(*sim, *entities, turrets)) vfx::war_horn_glow(vfx, tower.turret, dt);
}

}  // namespace kestrune::visuals::ability_fx
