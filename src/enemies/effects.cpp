/*
 * Turns simulation state and this frame's events into particle effects and clips on the views.
 * Events name enemies and towers by simulation id; SimEntities maps these to entities, and an
 * event whose view is not found is skipped. Auras and disabled towers are continuous, so their
 * accumulators live in components between frames, while the event reactions are one-off bursts.
 * The two halves meet in DisabledFx: enemy_event_fx puts it on a tower, and disabled_tower_fx
 * counts it down and takes it off.
 */
#include "enemies/effects.hpp"

#include "enemies/placement.hpp"
#include "visuals/vfx/presets/enemy.hpp"

#include <glm/geometric.hpp>

#include <cmath>

namespace kestrune::enemies {

using engine::ecs::Entity;
using engine::transform::Transform;
using kr_sim::sim::event::BossPhaseEntered;
using kr_sim::sim::event::DeathBlastExploded;
using kr_sim::sim::event::EnemyEnraged;
using kr_sim::sim::event::EnemyKilled;
using kr_sim::sim::event::ShieldPulse;
using kr_sim::sim::event::TowerDisabled;
using kr_sim::sim::event::TowerEmbersApplied;
namespace vfx = visuals::vfx;

namespace {

// Distance on the ground plane; height plays no part.
float distance(kr_sim::grid::Vec2 a, kr_sim::grid::Vec2 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// A copy of the tower view's position, or none when the id has no entity or that entity has no
// transform.
std::optional<glm::vec3> tower_at(const sim_bridge::SimEntities& entities, std::uint32_t tower,
                                  const engine::ecs::Query<const Transform&>& transforms) {
  const auto found = entities.towers.find(tower);
  if (found == entities.towers.end()) return std::nullopt;
  const Transform* t = transforms.get(found->second);
  if (!t) return std::nullopt;
  return t->translation;
}

}  // namespace

std::optional<EnemyEntity> enemy_entity(std::uint32_t id, const sim_bridge::SimEntities& entities,
                                        const ViewQuery& views) {
  const auto found = entities.enemies.find(id);
  if (found == entities.enemies.end()) return std::nullopt;
  // The query asks for the Enemy component, which a dying view no longer has, so a corpse gives
  // none even while its entity is still mapped.
  const auto view = views.get(found->second);
  if (!view) return std::nullopt;
  const auto& [transform, enemy, visual] = *view;
  return EnemyEntity{enemy.enemy_type, visual.player, transform.translation, 0.85f * enemy.bar_height, visual.id};
}

std::uint8_t disable_style(const kr_sim::sim::Sim& sim, std::uint32_t tower, kr_sim::grid::Vec2 source) {
  const kr_sim::sim::SimTower* t = sim.tower(tower);
  // A tower the simulation no longer knows takes the source's own position, so the distance is 0
  // and the style is Eruption.
  const kr_sim::grid::Vec2 at = t ? t->position : source;
  if (distance(at, source) < 0.01f) return static_cast<std::uint8_t>(vfx::DisableStyle::Eruption);
  for (const auto& enemy : sim.enemies) {
    // The first match in the simulation's order decides, not the nearest: with enemies at 0.5 and
    // 0.1 from the source, the one listed first sets the style. Exactly 0.6 is already outside.
    if (distance(enemy.position, source) >= 0.6f) continue;
    const auto& aura = sim.config->enemies[enemy.enemy_type].aura;
    if (aura && *aura == "boss_fire") return static_cast<std::uint8_t>(vfx::DisableStyle::BossSmash);
    if (aura && *aura == "void") return static_cast<std::uint8_t>(vfx::DisableStyle::VoidBind);
    return static_cast<std::uint8_t>(vfx::DisableStyle::Frozen);
  }
  return static_cast<std::uint8_t>(vfx::DisableStyle::Frozen);
}

std::pair<vfx::EmitterSpec, vfx::EmitterSpec> kill_sparks(bool boss) {
  // A boss gives 14 embers and 7 flashes, another enemy 3 and, by integer division, 1.
  const std::uint32_t n = boss ? 14 : 3;
  const glm::vec4 hot{5.0f, 4.25f, 1.75f, 1.0f}, warm{3.5f, 2.625f, 0.875f, 1.0f}, cold{1.8f, 1.2f, 0.3f, 0.0f};
  vfx::EmitterSpec embers;
  embers.ramp = {hot, warm, cold, 0.7f};
  embers.count = n;
  embers.lifetime = {0.8f, 1.3f};
  embers.size = {0.09f, 0.14f};
  embers.end_size = 0.7f;
  embers.speed = {1.2f, 2.4f};
  // The downward pull brings the embers back to the ground, where bounce takes effect; the flash
  // has neither and simply lives a shorter time.
  embers.acceleration = {0.0f, -9.0f, 0.0f};
  embers.drag = 0.5f;
  embers.bounce = 0.4f;
  embers.cell = 13;
  // Upward only: a full ball sends half the sparks into the ground at once.
  embers.shape = vfx::EmitShape::Hemisphere;
  vfx::EmitterSpec flash;
  flash.ramp = {warm, warm, cold, 0.0f};
  flash.count = n / 2;
  flash.lifetime = {0.25f, 0.45f};
  flash.size = {0.05f, 0.08f};
  flash.speed = {0.6f, 2.4f};
  flash.drag = 2.0f;
  flash.cell = 2;
  flash.shape = vfx::EmitShape::Hemisphere;
  return {embers, flash};
}

std::uint32_t aura_flags(const kr_sim::sim::SimEnemy& enemy, float blizzard) {
  std::uint32_t flags = 0;
  if (enemy.is_enraged) flags |= vfx::aura_enraged;
  if (enemy.is_ethereal) flags |= vfx::aura_ethereal;
  if (enemy.is_burrowed) flags |= vfx::aura_burrowed;
  // Movement is judged by the speed left after the blizzard's slow, so an enemy brought to a
  // standstill loses the moving flag.
  if (current_speed(enemy, blizzard) > 0.0f) flags |= vfx::aura_moving;
  return flags;
}

void play_clip(TransitionQuery& players, std::optional<Entity> player, engine::animation::AnimationNodeIndex node,
               float blend, bool repeat) {
  if (!player) return;
  auto found = players.get(*player);
  if (!found) return;
  auto& [p, transitions] = *found;
  // The repeat mode is set on the animation that play returns, so each call states it afresh: a
  // death clip stops at its end, a rage clip loops.
  transitions->play(*p, node, blend).set_repeat(repeat ? engine::animation::RepeatAnimation::Forever
                                                       : engine::animation::RepeatAnimation::Never);
}

void enemy_aura_fx(engine::ecs::Res<kr_sim::sim::Sim> sim, engine::ecs::Res<engine::time::Time> time,
                   engine::ecs::Query<const Enemy&, const Transform&, EnemyAuraFx&> views,
                   engine::ecs::ResMut<vfx::Vfx> vfx) {
  // The slow counts only while the blizzard's timer runs; otherwise its configured strength must
  // not reach the speed test in aura_flags.
  const float blizzard = sim->blizzard_timer > 0.0f ? sim->blizzard_slow : 0.0f;
  const float dt = time->delta_secs();
  vfx::Vfx& effects = *vfx;
  views.for_each([&](const Enemy& enemy, const Transform& transform, auto aura) {
    const kr_sim::sim::SimEnemy* found = sim->enemy(enemy.sim_id);
    // A view whose enemy has left the simulation emits nothing, and its accumulator stays as it
    // was.
    if (!found) return;
    EnemyAuraFx& a = *aura;
    vfx::enemy_aura(effects, a.kind, transform.translation, a.height, aura_flags(*found, blizzard), dt,
                    a.accumulator);
  });
}

void enemy_event_fx(engine::ecs::Commands commands, engine::ecs::Res<sim_bridge::FrameEvents> events,
                    engine::ecs::Res<kr_sim::sim::Sim> sim, engine::ecs::Res<sim_bridge::SimEntities> entities,
                    engine::ecs::Res<state::LoadedConfig> config, engine::ecs::Res<EnemyAnimations> animations,
                    ViewQuery views, engine::ecs::Query<const Transform&> transforms, TransitionQuery players,
                    engine::ecs::ResMut<vfx::Vfx> vfx) {
  if (events->events.empty()) return;
  vfx::Vfx& effects = *vfx;
  for (const kr_sim::sim::SimEvent& event : events->events) {
    // An event is handled by the first branch whose type it holds. A missing view skips just that
    // event, so later ones in the frame still get their effects.
    if (auto enraged = event.get<EnemyEnraged>()) {
      const auto view = enemy_entity(enraged->enemy, *entities, views);
      if (!view) continue;
      vfx::enrage_burst(effects, view->translation, view->size);
      const auto set = animations->sets.find(view->id);
      // The burst shows for any enraged enemy, but the looping clip needs a set with a rage node.
      // The 0.25 s blend eases out of the move clip.
      if (set != animations->sets.end() && set->second.rage_node)
        play_clip(players, view->player, *set->second.rage_node, 0.25f, true);
    } else if (auto phase = event.get<BossPhaseEntered>()) {
      const auto view = enemy_entity(phase->enemy, *entities, views);
      if (!view) continue;
      // The aura is optional, so it is tested before it is compared; a boss without one gets the
      // plain variant of the burst.
      const auto& aura = (*config)->enemies[view->enemy_type].aura;
      vfx::boss_phase_burst(effects, view->translation, view->size, aura && *aura == "boss_fire");
    } else if (auto pulse = event.get<ShieldPulse>()) {
      // The event carries only a ground position, so the ring gets a fixed height of 0.18.
      vfx::shield_pulse_ring(effects, {pulse->position.x, 0.18f, pulse->position.z}, pulse->radius);
    } else if (auto disabled = event.get<TowerDisabled>()) {
      const auto tower = tower_at(*entities, disabled->tower, transforms);
      if (!tower) continue;
      const std::uint8_t style = disable_style(*sim, disabled->tower, disabled->source);
      // The burst runs from the source to the tower. The source has no height of its own and
      // borrows the tower's: for a tower at 0.4 it starts at 1.9 and ends at 1.3.
      vfx::tower_disable_burst(effects, style, {disabled->source.x, tower->y + 1.5f, disabled->source.z},
                               *tower + glm::vec3(0.0f, 0.9f, 0.0f));
      // The lookup with at cannot fail here, since tower_at has just found the same id in the same
      // map. The accumulator starts at 0, and the style is stored because the source is unknown to
      // later frames.
      commands.entity(entities->towers.at(disabled->tower)).insert(DisabledFx{disabled->duration, 0.0f, style});
    } else if (auto embers = event.get<TowerEmbersApplied>()) {
      const auto tower = tower_at(*entities, embers->tower, transforms);
      if (!tower) continue;
      // Embers have a fixed style and no outside source, so disable_style is not asked and the
      // burst starts at the tower itself.
      const auto style = static_cast<std::uint8_t>(vfx::DisableStyle::Embers);
      vfx::tower_disable_burst(effects, style, *tower, *tower + glm::vec3(0.0f, 0.9f, 0.0f));
      commands.entity(entities->towers.at(embers->tower)).insert(DisabledFx{embers->duration, 0.0f, style});
    } else if (auto blast = event.get<DeathBlastExploded>()) {
      vfx::death_blast_burst(effects, {blast->position.x, 0.78f, blast->position.z}, blast->radius);
    }
  }
}

// Needs the Enemy component still on the killed view, both to match the query and to read its
// type. It must therefore run before that component is removed, or the kill gives no sparks.
void burst_on_sim_event(engine::ecs::Res<sim_bridge::FrameEvents> events,
                        engine::ecs::Res<sim_bridge::SimEntities> entities,
                        engine::ecs::Res<state::LoadedConfig> config,
                        engine::ecs::Query<const engine::transform::GlobalTransform&, const Enemy&> views,
                        engine::ecs::ResMut<vfx::Vfx> vfx) {
  for (const kr_sim::sim::SimEvent& event : events->events) {
    const auto killed = event.get<EnemyKilled>();
    if (!killed) continue;
    const auto found = entities->enemies.find(killed->enemy);
    if (found == entities->enemies.end()) continue;
    const auto view = views.get(found->second);
    if (!view) continue;
    const auto& [global, enemy] = *view;
    // Uses the world position, which includes the offsets of parent entities, and lifts it by 0.4
    // so the sparks start in the body rather than at its origin.
    const glm::vec3 at = global.translation() + glm::vec3(0.0f, 0.4f, 0.0f);
    const auto [embers, flash] = kill_sparks((*config)->enemies[enemy.enemy_type].boss.has_value());
    vfx->emit_burst(embers, at, {0.0f, 1.0f, 0.0f});
    vfx->emit_burst(flash, at, {0.0f, 1.0f, 0.0f});
  }
}

void disabled_tower_fx(engine::ecs::Commands commands, engine::ecs::Res<engine::time::Time> time,
                       engine::ecs::Query<Entity, const Transform&, DisabledFx&> towers,
                       engine::ecs::ResMut<vfx::Vfx> vfx) {
  const float dt = time->delta_secs();
  vfx::Vfx& effects = *vfx;
  towers.for_each([&](Entity e, const Transform& transform, auto fx) {
    DisabledFx& d = *fx;
    // Time is taken off before drawing: with 1.0 s left and frames of 0.25 s, the loop is drawn
    // three times and the fourth frame removes the component.
    d.remaining -= dt;
    if (d.remaining <= 0.0f) {
      commands.entity(e).remove<DisabledFx>();
      return;
    }
    vfx::tower_disabled_loop(effects, d.style, transform.translation + glm::vec3(0.0f, 0.9f, 0.0f), dt,
                             d.accumulator);
  });
}

}  // namespace kestrune::enemies
