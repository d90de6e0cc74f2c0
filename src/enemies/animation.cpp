/*
 * Builds one animation graph per enemy type and keeps the move or rage clip of each view in step
 * with the simulation. A type's set has to be stored by enemy_animation_set before
 * attach_enemy_animations can use it; until then the player stays without a graph handle and keeps
 * matching PlayerQuery. Attaching also records the player entity in EnemyVisual, and
 * animate_enemies skips views where it is unset. Separately, joints are marked once by name and
 * then shrunk again whenever their scale has changed.
 */
#include "enemies/animation.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace kestrune::enemies {

using engine::animation::AnimationClip;
using engine::animation::AnimationGraph;
using engine::animation::AnimationNodeIndex;
using engine::animation::AnimationPlayer;
using engine::animation::AnimationTransitions;
using engine::assets::Handle;

std::string scene_path(std::string_view model) { return fmt::format("{}#Scene0", model); }
std::string clip_path(std::string_view model, std::size_t clip) { return fmt::format("{}#Animation{}", model, clip); }

void enemy_animation_set(EnemyAnimations& animations, const kr_sim::config::EnemyConfig& type,
                         const engine::assets::AssetServer& server,
                         engine::assets::Assets<AnimationGraph>& graphs) {
  if (animations.sets.count(type.id)) return;
  std::vector<Handle<AnimationClip>> clips;
  // Returns the clip's place in the list, which is also its place in nodes once the graph is
  // built.
  auto load = [&](std::size_t index) {
    clips.push_back(server.load<AnimationClip>(clip_path(type.model, index)));
    return clips.size() - 1;
  };
  // Move and death must be loaded first, as they are read back as nodes 0 and 1. The optional
  // clips have no fixed place: a type with a fall clip but no rage clip has its fall at 2, hence
  // the remembered indices.
  load(type.move_anim);
  load(type.death_anim);
  const auto rage = type.rage_anim ? std::optional(load(*type.rage_anim)) : std::nullopt;
  const auto fall = type.fall_anim ? std::optional(load(*type.fall_anim)) : std::nullopt;
  const auto land = type.land_anim ? std::optional(load(*type.land_anim)) : std::nullopt;
  std::vector<AnimationNodeIndex> nodes;
  AnimationGraph graph = AnimationGraph::from_clips(clips, 1.0f, &nodes);
  AnimationSet set;
  set.move_node = nodes[0];
  set.death_node = nodes[1];
  set.death_clip = clips[1];
  if (rage) set.rage_node = nodes[*rage];
  if (fall) set.fall_node = nodes[*fall];
  if (land) {
    set.land_node = nodes[*land];
    set.land_clip = clips[*land];
  }
  set.graph = graphs.add(std::move(graph));
  animations.sets.emplace(type.id, std::move(set));
}

bool is_tucked_joint_name(std::string_view name) {
  constexpr std::string_view suffix = "TONGUE_01";
  // The length test keeps the subtraction from wrapping on names shorter than the suffix. The
  // match is case-sensitive.
  return name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
}

float current_speed(const kr_sim::sim::SimEnemy& enemy, float blizzard) {
  if (enemy.stun_timer > 0.0f) return 0.0f;
  // The factors multiply instead of adding up. Speed 2, haste 1.5, blizzard 0.4 and a slow of 0.5
  // give 2 x 1.5 x 0.6 x 0.5 = 0.9.
  float v = enemy.speed * enemy.haste_mult * (1.0f - blizzard);
  if (enemy.slow_timer > 0.0f && enemy.slow_amount > 0.0f) v *= 1.0f - enemy.slow_amount;
  return v;
}

float move_clip_rate(const kr_sim::sim::SimEnemy& enemy, const Enemy& view, float blizzard, bool raging) {
  const float v = current_speed(enemy, blizzard);
  // A raging enemy whose view has no rage reference uses the walking one.
  const std::optional<float> reference =
      raging ? (view.rage_anim_speed ? view.rage_anim_speed : view.anim_speed) : view.anim_speed;
  float rate = 0.0f;
  if (reference) {
    // At speed 0.9 and a reference of 1.8 the clip runs at half rate. The 0.01 floor prevents a
    // division by zero.
    rate = v / std::max(*reference, 0.01f);
  } else {
    // Without a reference the enemy's own base speed counts as rate 1. Only in this branch do
    // flyers keep at least 0.35, so their clip goes on moving even while they are stunned.
    rate = v / std::max(enemy.speed, 0.01f);
    if (view.is_flying) rate = std::max(rate, 0.35f);
  }
  return std::clamp(rate, 0.0f, 6.0f);
}

void attach_enemy_animations(engine::ecs::Commands commands, engine::ecs::Res<EnemyAnimations> animations,
                             PlayerQuery players, ParentQuery parents,
                             engine::ecs::Query<EnemyVisual&> visuals) {
  players.for_each([&](engine::ecs::Entity entity, const AnimationPlayer&) {
    // The view is the nearest ancestor with EnemyVisual; the player itself is not one.
    std::optional<engine::ecs::Entity> view;
    engine::ecs::Entity at = entity;
    // Climbs one parent at a time and ends at the first view or at an entity without a parent.
    while (auto link = parents.get(at)) {
      at = std::get<1>(*link).get();
      if (visuals.contains(at)) {
        view = at;
        break;
      }
    }
    if (!view) return;
    auto visual = visuals.get(*view);
    const auto found = animations->sets.find(visual->id);
    // Leaves before anything is inserted, so this player is picked up again once its type's set
    // exists.
    if (found == animations->sets.end()) return;
    AnimationPlayer player;
    AnimationTransitions transitions;
    transitions.play(player, found->second.move_node, 0.0f).repeat();
    commands.entity(entity).insert(engine::animation::AnimationGraphHandle{found->second.graph}, std::move(player),
                                   std::move(transitions));
    // If a model holds several players, the one visited last is kept here and is the only one
    // whose rate animate_enemies adjusts.
    visual->player = entity;
  });
}

void animate_enemies(engine::ecs::Res<kr_sim::sim::Sim> sim, engine::ecs::Res<EnemyAnimations> animations,
                     engine::ecs::Query<const Enemy&, const EnemyVisual&> views,
                     engine::ecs::Query<AnimationPlayer&> players) {
  // The slow counts only while the blizzard's timer runs, and one value serves all enemies of the
  // frame.
  const float blizzard = sim->blizzard_timer > 0.0f ? sim->blizzard_slow : 0.0f;
  views.for_each([&](const Enemy& enemy, const EnemyVisual& visual) {
    if (!visual.player) return;
    const kr_sim::sim::SimEnemy* found = sim->enemy(enemy.sim_id);
    // A view may still be there when the simulation no longer has its enemy; its clip then keeps
    // its last rate.
    if (!found) return;
    const auto set = animations->sets.find(visual.id);
    if (set == animations->sets.end()) return;
    auto p = players.get(*visual.player);
    if (!p) return;
    // An enraged enemy of a type without a rage clip stays on the move clip and is measured
    // against the walking reference.
    const bool raging = found->is_enraged && set->second.rage_node.has_value();
    const AnimationNodeIndex node = raging ? *set->second.rage_node : set->second.move_node;
    const float rate = move_clip_rate(*found, enemy, blizzard, raging);
    // Only a node that is already active gets a new rate; nothing is started or switched here.
    if (const auto* active = p.get().animation(node); active && active->speed() != rate)
      p->animation_mut(node)->set_speed(rate);
  });
}

// The Added filter limits the search to names that have just appeared, so a joint is marked once
// and not searched for each frame.
void find_tucked_joints(engine::ecs::Commands commands,
                        engine::ecs::Query<engine::ecs::Entity, const engine::scene::Name&,
                                           engine::ecs::Added<engine::scene::Name>>
                            names) {
  names.for_each([&](engine::ecs::Entity e, const engine::scene::Name& name) {
    if (is_tucked_joint_name(name.value)) commands.entity(e).insert(TuckedJoint{});
  });
}

void tuck_joints(engine::ecs::Query<engine::transform::Transform&, engine::ecs::With<TuckedJoint>> joints) {
  // Only joints a clip has just posed need it again; the others would be marked for nothing.
  joints.for_each([](auto transform) {
    // Nearly zero but not zero, which keeps the joint's matrix invertible. The exact comparison
    // below works because this same constant is what gets written.
    constexpr glm::vec3 tucked(0.001f);
    if (transform.get().scale != tucked) transform->scale = tucked;
  });
}

}  // namespace kestrune::enemies
