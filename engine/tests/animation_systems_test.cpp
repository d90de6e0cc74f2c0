#include "engine/animation/animation_plugin.hpp"
#include "engine/ecs/world.hpp"
#include "engine/time/time.hpp"
#include "engine/transform/transform.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

namespace {

using namespace engine;
using namespace engine::animation;
using ecs::Entity;
using transform::Transform;

// Four joints; clips animate some of them.
constexpr TargetId arm = 1, leg = 2, tail = 3, head = 4;

Curve<glm::vec3> line(glm::vec3 from, glm::vec3 to, float seconds) {
  return {Interpolation::Linear, {0.0f, seconds}, {from, to}};
}
Curve<glm::quat> turn(float radians, float seconds) {
  return {Interpolation::Linear,
          {0.0f, seconds},
          {glm::quat(1, 0, 0, 0), glm::angleAxis(radians, glm::normalize(glm::vec3(0.3f, 1, 0.2f)))}};
}

AnimationClip walk_clip() {
  AnimationClip c;
  c.add(arm, TargetCurves{.rotation = turn(1.2f, 1.0f)});
  c.add(leg, TargetCurves{.translation = line(glm::vec3(0), glm::vec3(0, 1, 0), 0.8f)});
  return c;
}
AnimationClip wave_clip() {
  AnimationClip c;
  c.add(leg, TargetCurves{.rotation = turn(-0.7f, 0.6f)});
  c.add(tail, TargetCurves{.scale = Curve<glm::vec3>{Interpolation::CubicSpline,
                                                     {0.0f, 1.5f},
                                                     {glm::vec3(0), glm::vec3(1), glm::vec3(0.5f), glm::vec3(1),
                                                      glm::vec3(2), glm::vec3(0)}}});
  return c;
}
AnimationClip jump_clip() {
  AnimationClip c;
  c.add(arm, TargetCurves{.translation = line(glm::vec3(0), glm::vec3(0, 0, 3), 0.5f)});
  c.add(head, TargetCurves{.rotation = turn(2.0f, 2.0f)});
  return c;
}

// Rigs of four joint targets on a plain world; each frame advances the clock by 0.07 s and
// runs the system.
struct Rigs {
  ecs::World world;
  assets::Handle<AnimationClip> walk, wave, jump;
  assets::Handle<AnimationGraph> graph;
  AnimationNodeIndex walk_node = 0, wave_node = 0, jump_node = 0;
  std::vector<Entity> players;

  Rigs() {
    auto& clips = world.insert_resource(assets::Assets<AnimationClip>{});
    walk = clips.add(walk_clip());
    wave = clips.add(wave_clip());
    jump = clips.add(jump_clip());
    AnimationGraph g;
    walk_node = g.add_clip(walk, 1.0f);
    wave_node = g.add_clip(wave, 0.8f);
    jump_node = g.add_clip(jump, 1.0f);
    graph = world.insert_resource(assets::Assets<AnimationGraph>{}).add(std::move(g));
    world.insert_resource(time::Time{});
  }
  assets::Assets<AnimationClip>& clips() { return *world.resource_mut<assets::Assets<AnimationClip>>(); }

  Entity add_rig(float start) {
    const Entity player = world.spawn(AnimationGraphHandle{graph});
    AnimationPlayer p;
    AnimationTransitions t;
    t.play(p, walk_node, 0.0f).repeat().seek_to(start);
    world.insert(player, std::move(p));
    world.insert(player, std::move(t));
    for (TargetId id : {arm, leg, tail, head})
      world.spawn(Transform::from_xyz(static_cast<float>(id), 0, 0), AnimationTarget{id, player});
    players.push_back(player);
    return player;
  }
  std::vector<Entity> targets_of(Entity player) {
    std::vector<Entity> out;
    const auto& s = *world.find_storage<AnimationTarget>();
    for (std::uint32_t k = 0; k < s.size(); ++k)
      if (s.value(k).player == player) out.push_back(s.entities()[k]);
    return out;
  }
  void play(Entity player, AnimationNodeIndex node, float blend) {
    world.get_mut<AnimationTransitions>(player)->play(*world.get_mut<AnimationPlayer>(player), node, blend);
  }
};

bool same_bits(const Transform& a, const Transform& b) {
  const float fa[] = {a.translation.x, a.translation.y, a.translation.z, a.rotation.x, a.rotation.y,
                      a.rotation.z,    a.rotation.w,    a.scale.x,       a.scale.y,    a.scale.z};
  const float fb[] = {b.translation.x, b.translation.y, b.translation.z, b.rotation.x, b.rotation.y,
                      b.rotation.z,    b.rotation.w,    b.scale.x,       b.scale.y,    b.scale.z};
  return std::memcmp(fa, fb, sizeof fa) == 0;
}

// Runs one frame and checks every target's pose, bit for bit, against a fresh evaluation from
// its pose before the frame and its player as the frame left it (the system advances the
// players before it poses).
void frame_and_compare(Rigs& r) {
  r.world.resource_mut<time::Time>()->advance_by(std::chrono::milliseconds(70));
  std::map<Entity, Transform> before;
  const auto& targets = *r.world.find_storage<AnimationTarget>();
  for (Entity e : targets.entities()) before[e] = *r.world.get<Transform>(e);
  animate_targets(r.world);
  for (std::uint32_t k = 0; k < targets.size(); ++k) {
    const Entity e = targets.entities()[k];
    const AnimationTarget& target = targets.value(k);
    const Transform& base = before.at(e);
    Transform expected = base;
    const auto* player = r.world.get<AnimationPlayer>(target.player);
    const auto* handle = r.world.get<AnimationGraphHandle>(target.player);
    const auto* graph = handle ? r.world.resource<assets::Assets<AnimationGraph>>()->get(handle->graph) : nullptr;
    if (player && graph) {
      const Pose p = evaluate(*player, *graph, *r.world.resource<assets::Assets<AnimationClip>>(), target.id,
                              Pose{base.translation, base.rotation, base.scale});
      const Transform fresh{p.translation, p.rotation, p.scale};
      if (!(fresh == base)) expected = fresh;
    }
    EXPECT_TRUE(same_bits(*r.world.get<Transform>(e), expected)) << "target " << target.id << " of player "
                                                                  << target.player.index;
  }
}

// Each target's curves are kept between frames; through every change that could make what was
// kept wrong, the poses stay exactly those of a fresh evaluation.
TEST(AnimateTargets, KeptCurvesGiveTheFreshPoseThroughAChangingHistory) {
  Rigs r;
  const Entity a = r.add_rig(0.0f), b = r.add_rig(0.3f), c = r.add_rig(0.55f);
  struct Row {
    const char* change;
    std::function<void()> apply;
  };
  const Row rows[] = {
      {"nothing", [] {}},
      {"nothing again", [] {}},
      {"one player blends into a second clip", [&] { r.play(a, r.wave_node, 0.5f); }},
      {"another player switches at once", [&] { r.play(b, r.jump_node, 0.0f); }},
      {"a clip gains curves for a target it did not animate",
       [&] { r.clips().get_mut(r.walk)->add(tail, TargetCurves{.translation = line(glm::vec3(1), glm::vec3(2), 0.4f)}); }},
      {"a clip loses a target's curves", [&] { r.clips().get_mut(r.walk)->curves.erase(arm); }},
      {"a clip is stored anew with other curves",
       [&] {
         AnimationClip other = jump_clip();
         other.add(leg, TargetCurves{.scale = line(glm::vec3(1), glm::vec3(3), 0.9f)});
         r.clips().insert(r.jump.id(), std::move(other));
       }},
      {"a write that is not tracked as a change",
       [&] { r.clips().get_untracked(r.jump.id())->curves.erase(head); }},
      {"a clip is freed", [&] { r.clips().remove(r.wave.id()); }},
      {"a rig is added", [&] { r.add_rig(0.1f); }},
      {"a player is removed", [&] { r.world.remove<AnimationPlayer>(c); }},
      {"a rig's targets are despawned, moving others into their places",
       [&] {
         for (Entity e : r.targets_of(a)) r.world.despawn(e);
       }},
      {"a target's id changes", [&] { r.world.get_mut<AnimationTarget>(r.targets_of(b)[0])->id = leg; }},
      {"a target moves to another player", [&] { r.world.get_mut<AnimationTarget>(r.targets_of(b)[1])->player = r.players[3]; }},
      {"the graph points a node at another clip",
       [&] {
         r.world.resource_mut<assets::Assets<AnimationGraph>>()->get_mut(r.graph)->nodes[r.walk_node].clip = r.jump;
       }},
      {"three clips play at once",
       [&] {
         auto& p = *r.world.get_mut<AnimationPlayer>(r.players[3]);
         p.play(r.walk_node).repeat();
         p.play(r.wave_node).repeat();
         p.play(r.jump_node).repeat().set_weight(0.5f);
       }},
      {"the clip store is replaced by a new one",
       [&] {
         auto& fresh = r.world.insert_resource(assets::Assets<AnimationClip>{});
         r.walk = fresh.add(wave_clip());
         r.wave = fresh.add(jump_clip());
         r.jump = fresh.add(walk_clip());
         auto& g = *r.world.resource_mut<assets::Assets<AnimationGraph>>()->get_mut(r.graph);
         g.nodes[r.walk_node].clip = r.walk;
         g.nodes[r.wave_node].clip = r.wave;
         g.nodes[r.jump_node].clip = r.jump;
       }},
  };
  frame_and_compare(r);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.change);
    row.apply();
    for (int f = 0; f < 3; ++f) frame_and_compare(r);
  }
}

}  // namespace
