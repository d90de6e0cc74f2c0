#pragma once
// Enemy animation: one animation graph per enemy type, attached to each instanced model's
// player, the walking (or raging) clip's rate following the enemy's current speed, and the
// tongue joints some models carry shrunk away.
#include "enemies/components.hpp"
#include "kr_sim/config/enemy.hpp"
#include "kr_sim/sim/sim.hpp"

#include "engine/animation/animation_plugin.hpp"
#include "engine/animation/graph.hpp"
#include "engine/animation/player.hpp"
#include "engine/assets/assets.hpp"
#include "engine/assets/server.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/scene/components.hpp"
#include "engine/transform/transform.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kestrune::enemies {

struct AnimationSet {
  engine::assets::Handle<engine::animation::AnimationGraph> graph;
  engine::animation::AnimationNodeIndex move_node = 0;
  engine::animation::AnimationNodeIndex death_node = 0;
  engine::assets::Handle<engine::animation::AnimationClip> death_clip;
  std::optional<engine::animation::AnimationNodeIndex> rage_node;
  std::optional<engine::animation::AnimationNodeIndex> fall_node;
  std::optional<engine::animation::AnimationNodeIndex> land_node;
  std::optional<engine::assets::Handle<engine::animation::AnimationClip>> land_clip;
};

// Per enemy type id; grows as types are met, never cleared.
struct EnemyAnimations {
  std::unordered_map<std::string, AnimationSet> sets;
};

// Marks a model joint that stays shrunk whatever the clips do.
struct TuckedJoint {};

// The labelled sub-asset paths of a model file.
std::string scene_path(std::string_view model);
std::string clip_path(std::string_view model, std::size_t clip);

// Makes sure the type's animation set exists: loads its clips (move, death, then rage, fall and
// land where the type has them) and builds the graph on first use.
void enemy_animation_set(EnemyAnimations& animations, const kr_sim::config::EnemyConfig& type,
                         const engine::assets::AssetServer& server,
                         engine::assets::Assets<engine::animation::AnimationGraph>& graphs);

// A joint name that ends in "TONGUE_01".
bool is_tucked_joint_name(std::string_view name);

// An enemy's speed this frame: 0 while stunned, else hasted, blizzard-slowed and slowed.
float current_speed(const kr_sim::sim::SimEnemy& enemy, float blizzard);

// The move clip's playback rate of a view's enemy: its current speed over the reference speed.
float move_clip_rate(const kr_sim::sim::SimEnemy& enemy, const Enemy& view, float blizzard, bool raging);

using PlayerQuery = engine::ecs::Query<engine::ecs::Entity, const engine::animation::AnimationPlayer&,
                                       engine::ecs::Without<engine::animation::AnimationGraphHandle>>;
using ParentQuery = engine::ecs::Query<engine::ecs::Entity, const engine::hierarchy::Parent&>;

// Gives every new model player its type's graph and starts the move clip, looping.
void attach_enemy_animations(engine::ecs::Commands commands, engine::ecs::Res<EnemyAnimations> animations,
                             PlayerQuery players, ParentQuery parents,
                             engine::ecs::Query<EnemyVisual&> visuals);

// Sets the rate of each view's walking or raging clip from its enemy's speed.
void animate_enemies(
    engine::ecs::Res<kr_sim::sim::Sim> sim, engine::ecs::Res<EnemyAnimations> animations,
    engine::ecs::Query<const Enemy&, const EnemyVisual&> views,
    engine::ecs::Query<engine::animation::AnimationPlayer&> players);

void find_tucked_joints(engine::ecs::Commands commands,
                        engine::ecs::Query<engine::ecs::Entity, const engine::scene::Name&,
                                           engine::ecs::Added<engine::scene::Name>>
                            names);

// After the clips are applied and before transforms propagate.
void tuck_joints(engine::ecs::Query<engine::transform::Transform&, engine::ecs::With<TuckedJoint>> joints);

}  // namespace kestrune::enemies
