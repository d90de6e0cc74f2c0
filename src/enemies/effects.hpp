#pragma once
// The effects of enemies beyond their models: the aura of each living view, the reactions to the
// simulation's enemy and tower events, and the sparks of a kill.
#include "enemies/animation.hpp"
#include "enemies/components.hpp"
#include "sim_bridge/frame_events.hpp"
#include "state/resources.hpp"
#include "visuals/vfx/mod/vfx.hpp"

#include "engine/animation/player.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/time/time.hpp"
#include "engine/transform/transform.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace kestrune::enemies {

// On a tower view while the simulation keeps it disabled (or ember-boosted).
struct DisabledFx {
  float remaining = 0.0f;
  float accumulator = 0.0f;
  std::uint8_t style = 0;  // vfx::DisableStyle
};

// What the effects need of a living enemy's view.
struct EnemyEntity {
  std::size_t enemy_type = 0;
  std::optional<engine::ecs::Entity> player;
  glm::vec3 translation{0.0f};
  float size = 0.0f;  // 0.85 x its bar height
  std::string id;
};

using ViewQuery = engine::ecs::Query<const engine::transform::Transform&, const Enemy&, const EnemyVisual&>;
using TransitionQuery =
    engine::ecs::Query<engine::animation::AnimationPlayer&, engine::animation::AnimationTransitions&>;

// The view of a simulation enemy, or none when it has no (living) view.
std::optional<EnemyEntity> enemy_entity(std::uint32_t id, const sim_bridge::SimEntities& entities,
                                        const ViewQuery& views);

// How a tower disable looks: 3 under an eruption (the source is the tower), else by the aura of
// the first enemy within 0.6 of the source: 2 "boss_fire", 1 "void", 0 otherwise or none.
std::uint8_t disable_style(const kr_sim::sim::Sim& sim, std::uint32_t tower, kr_sim::grid::Vec2 source);

// The two spark bursts of a kill.
std::pair<visuals::vfx::EmitterSpec, visuals::vfx::EmitterSpec> kill_sparks(bool boss);

// The flags of the aura preset for a simulation enemy.
std::uint32_t aura_flags(const kr_sim::sim::SimEnemy& enemy, float blizzard);

// Plays `node` on a view's player through its transitions; nothing when either is missing.
void play_clip(TransitionQuery& players, std::optional<engine::ecs::Entity> player,
               engine::animation::AnimationNodeIndex node, float blend, bool repeat);

void enemy_aura_fx(engine::ecs::Res<kr_sim::sim::Sim> sim, engine::ecs::Res<engine::time::Time> time,
                   engine::ecs::Query<const Enemy&, const engine::transform::Transform&, EnemyAuraFx&> views,
                   engine::ecs::ResMut<visuals::vfx::Vfx> vfx);

void enemy_event_fx(engine::ecs::Commands commands, engine::ecs::Res<sim_bridge::FrameEvents> events,
                    engine::ecs::Res<kr_sim::sim::Sim> sim, engine::ecs::Res<sim_bridge::SimEntities> entities,
                    engine::ecs::Res<state::LoadedConfig> config, engine::ecs::Res<EnemyAnimations> animations,
                    ViewQuery views, engine::ecs::Query<const engine::transform::Transform&> transforms,
                    TransitionQuery players, engine::ecs::ResMut<visuals::vfx::Vfx> vfx);

void burst_on_sim_event(engine::ecs::Res<sim_bridge::FrameEvents> events,
                        engine::ecs::Res<sim_bridge::SimEntities> entities,
                        engine::ecs::Res<state::LoadedConfig> config,
                        engine::ecs::Query<const engine::transform::GlobalTransform&, const Enemy&> views,
                        engine::ecs::ResMut<visuals::vfx::Vfx> vfx);

void disabled_tower_fx(engine::ecs::Commands commands, engine::ecs::Res<engine::time::Time> time,
                       engine::ecs::Query<engine::ecs::Entity, const engine::transform::Transform&, DisabledFx&> towers,
                       engine::ecs::ResMut<visuals::vfx::Vfx> vfx);

}  // namespace kestrune::enemies
