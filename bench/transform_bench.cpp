// Transform propagation over a battle's hierarchy: animated enemy rigs that walk, still tower
// models with turning turrets, still scenery, and short-lived effects spawned and despawned
// every frame; and the rigs' joint palettes made from it.
#include "engine/ecs/world.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/scene/scene_plugin.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/transform_plugin.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <vector>

using namespace engine::ecs;
using namespace engine::transform;
using engine::hierarchy::set_parent;

namespace {

struct Battle {
  World world;
  std::vector<Entity> enemies;  // roots that walk
  std::vector<Entity> joints;   // animated every frame
  std::vector<Entity> turrets;  // turn every frame
  std::deque<Entity> effects;   // leaves that come and go
  float t = 0.0f;
  // When set, each enemy's parts are skinned to its joints, as the game's enemy models are.
  bool skinned = false;
  bool animated = true;  // whether the joints turn and the enemies walk
  // When set, the enemies and turrets are written each frame where they already are, as a
  // blocked enemy and an idle turret are, while the joints still turn.
  bool standing = false;
  std::shared_ptr<const std::vector<glm::mat4>> inverse_bind;
};

Entity child_of(World& w, Entity parent, Transform t) {
  const Entity e = w.spawn(t, Visibility::inherited);
  set_parent(w, e, parent);
  return e;
}

// An enemy as a scene spawns it: a view, the scene's top node, a chain of joints with two
// branches, and two mesh parts below the top joint.
void spawn_enemy(Battle& b, float x) {
  World& w = b.world;
  const Entity view = w.spawn(Transform::from_xyz(x, 0, 0), Visibility::inherited);
  b.enemies.push_back(view);
  const Entity top = child_of(w, view, Transform::from_scale(glm::vec3(0.5f)));
  Entity spine = child_of(w, top, Transform::from_xyz(0, 1, 0));
  b.joints.push_back(spine);
  for (int i = 0; i < 5; ++i) {
    spine = child_of(w, spine, Transform::from_xyz(0, 0.3f, 0));
    b.joints.push_back(spine);
  }
  for (int side = -1; side <= 1; side += 2) {
    Entity limb = top;
    for (int i = 0; i < 3; ++i) {
      limb = child_of(w, limb, Transform::from_xyz(0.2f * static_cast<float>(side), -0.3f, 0));
      b.joints.push_back(limb);
    }
  }
  const Entity body = child_of(w, top, Transform{});
  const Entity cloth = child_of(w, top, Transform{});
  if (!b.skinned) return;
  // The body and its cloth: two primitives of one node, sharing the skin and its place.
  const std::vector<Entity> joints(b.joints.end() - 12, b.joints.end());
  for (const Entity part : {body, cloth}) w.insert(part, engine::scene::SkinnedMesh{joints, b.inverse_bind});
}

void spawn_tower(Battle& b, float z) {
  World& w = b.world;
  const Entity tower = w.spawn(Transform::from_xyz(0, 0, z), Visibility::inherited);
  for (int i = 0; i < 20; ++i) child_of(w, tower, Transform::from_xyz(0, 0.1f * static_cast<float>(i), 0));
  const Entity turret = child_of(w, tower, Transform::from_xyz(0, 2, 0));
  b.turrets.push_back(turret);
  for (int i = 0; i < 4; ++i) child_of(w, turret, Transform::from_xyz(0, 0, 0.2f * static_cast<float>(i)));
}

constexpr std::size_t one_range = std::numeric_limits<std::size_t>::max();

void build(Battle& b) {
  auto bind = std::make_shared<std::vector<glm::mat4>>();
  for (int j = 0; j < 12; ++j) bind->push_back(glm::mat4(1.0f));
  for (int j = 0; j < 12; ++j) (*bind)[static_cast<std::size_t>(j)][3] = glm::vec4(0, -0.3f * static_cast<float>(j), 0, 1);
  b.inverse_bind = bind;
  for (int i = 0; i < 200; ++i) spawn_enemy(b, static_cast<float>(i));
  for (int i = 0; i < 40; ++i) spawn_tower(b, static_cast<float>(i));
  for (int i = 0; i < 2000; ++i) {
    const Entity rock = b.world.spawn(Transform::from_xyz(static_cast<float>(i), 0, -5), Visibility::inherited);
    if (i % 2 == 0) child_of(b.world, rock, Transform::from_xyz(0, 1, 0));
  }
  propagate_transforms(b.world);
  if (b.skinned) engine::scene::update_joint_matrices_in_ranges(b.world, one_range);
}

// One frame of the battle's own writes, before the propagation.
void change(Battle& b) {
  World& w = b.world;
  w.increment_change_tick();
  b.t += 1.0f / 60.0f;
  const float walked = b.standing ? 0.0f : b.t;
  if (b.animated) {
    for (std::size_t i = 0; i < b.enemies.size(); ++i)
      w.get_mut<Transform>(b.enemies[i])->translation.z = walked + static_cast<float>(i);
    const glm::quat swing = glm::angleAxis(std::sin(b.t), glm::vec3(1, 0, 0));
    for (Entity j : b.joints) w.get_mut<Transform>(j)->rotation = swing;
  }
  const glm::quat aim = glm::angleAxis(walked, glm::vec3(0, 1, 0));
  for (Entity t : b.turrets) w.get_mut<Transform>(t)->rotation = aim;
  for (int i = 0; i < 30; ++i) {
    if (b.effects.size() > 300) {
      w.despawn(b.effects.front());
      b.effects.pop_front();
    }
    b.effects.push_back(w.spawn(Transform::from_xyz(b.t, 1, static_cast<float>(i)), Visibility::inherited));
  }
  w.increment_change_tick();
}

// Frames until the effects come and go in step (as many leave as come), so timed frames cost alike.
void settle(Battle& b) {
  for (int i = 0; i < 12; ++i) {
    change(b);
    propagate_transforms(b.world);
    if (b.skinned) engine::scene::update_joint_matrices_in_ranges(b.world, one_range);
    b.world.clear_trackers();
  }
}

void propagate_battle_frames(benchmark::State& state, bool standing) {
  Battle b;
  b.standing = standing;
  build(b);
  settle(b);
  for (auto _ : state) {
    change(b);
    propagate_transforms(b.world);
    b.world.clear_trackers();
    benchmark::ClobberMemory();
  }
}

void propagate_battle(benchmark::State& state) { propagate_battle_frames(state, false); }
BENCHMARK(propagate_battle)->Unit(benchmark::kMicrosecond);

// The same frames with the enemies and turrets written in place: what hangs below them and is
// not written itself keeps its placement.
void propagate_battle_standing(benchmark::State& state) { propagate_battle_frames(state, true); }
BENCHMARK(propagate_battle_standing)->Unit(benchmark::kMicrosecond);

// Visibility over the same frames: nothing shown or hidden changes, effects come and go.
void propagate_visibility_battle(benchmark::State& state) {
  Battle b;
  build(b);
  settle(b);
  propagate_visibility(b.world);
  for (auto _ : state) {
    change(b);
    propagate_visibility(b.world);
    b.world.clear_trackers();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(propagate_visibility_battle)->Unit(benchmark::kMicrosecond);

// The same frames without the propagation: what the battle's own writes cost.
void battle_changes_alone(benchmark::State& state) {
  Battle b;
  build(b);
  settle(b);
  for (auto _ : state) {
    change(b);
    b.world.clear_trackers();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(battle_changes_alone)->Unit(benchmark::kMicrosecond);

void flush_caches() {
  static std::vector<std::uint64_t> junk(std::size_t{64} << 17);  // 64 MiB, past the last level
  for (std::size_t i = 0; i < junk.size(); i += 8) junk[i] += i;
  benchmark::DoNotOptimize(junk.data());
}

// The battle's frames with the rigs skinned: propagation and then the palettes, in one range on
// the calling thread. Arguments: whether the rigs move (or only the effects come and go), and
// whether the caches are flushed before each frame, as a frame's drawing flushes them in the game.
void propagate_and_skin_battle(benchmark::State& state) {
  Battle b;
  b.skinned = true;
  b.animated = state.range(0) != 0;
  const bool cold = state.range(1) != 0;
  build(b);
  settle(b);
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      flush_caches();
      state.ResumeTiming();
    }
    change(b);
    propagate_transforms(b.world);
    engine::scene::update_joint_matrices_in_ranges(b.world, one_range);
    b.world.clear_trackers();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(propagate_and_skin_battle)
    ->ArgNames({"moving", "cold"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
