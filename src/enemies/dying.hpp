#pragma once
// The dying sequence of a killed enemy's view: a flyer falls and lands, then the death (or
// landing) clip plays, the body dissolves and shrinks away, and the view is removed.
#include "enemies/animation.hpp"
#include "enemies/components.hpp"
#include "enemies/effects.hpp"
#include "visuals/terrain/shape.hpp"
#include "visuals/vfx/mod/vfx.hpp"

#include "engine/assets/assets.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/time/time.hpp"

#include <optional>

namespace kestrune::enemies {

// The height a falling body lands on: the level's ground, or 0.18 without a level world.
float landing_height(const visuals::terrain::TerrainShape* shape, float x, float z);

void animate_dying_enemies(
    engine::ecs::Commands commands, engine::ecs::Res<engine::time::Time> time,
    engine::ecs::Res<EnemyAnimations> animations,
    engine::ecs::Res<engine::assets::Assets<engine::animation::AnimationClip>> clips,
    std::optional<engine::ecs::Res<visuals::terrain::TerrainShape>> shape,
    engine::ecs::Query<engine::ecs::Entity, engine::transform::Transform&, DyingEnemy&, const EnemyVisual&> bodies,
    TransitionQuery players, engine::ecs::ResMut<visuals::vfx::Vfx> vfx);

}  // namespace kestrune::enemies
