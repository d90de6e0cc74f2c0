// Transform propagation over a battle's hierarchy: animated enemy rigs that walk, still tower
// models with turning turrets, still scenery, and short-lived effects spawned and despawned
// every frame.
#include "engine/ecs/world.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/transform_plugin.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <deque>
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
  child_of(w, top, Transform{});
  child_of(w, top, Transform{});
}

void spawn_tower(Battle& b, float z) {
  World& w = b.world;
  const Entity tower = w.spawn(Transform::from_xyz(0, 0, z), Visibility::inherited);
  for (int i = 0; i < 20; ++i) child_of(w, tower, Transform::from_xyz(0, 0.1f * static_cast<float>(i), 0));
  const Entity turret = child_of(w, tower, Transform::from_xyz(0, 2, 0));
  b.turrets.push_back(turret);
  for (int i = 0; i < 4; ++i) child_of(w, turret, Transform::from_xyz(0, 0, 0.2f * static_cast<float>(i)));
}

void build(Battle& b) {
  for (int i = 0; i < 200; ++i) spawn_enemy(b, static_cast<float>(i));
  for (int i = 0; i < 40; ++i) spawn_tower(b, static_cast<float>(i));
  for (int i = 0; i < 2000; ++i) {
    const Entity rock = b.world.spawn(Transform::from_xyz(static_cast<float>(i), 0, -5), Visibility::inherited);
    if (i % 2 == 0) child_of(b.world, rock, Transform::from_xyz(0, 1, 0));
  }
  propagate_transforms(b.world);
}

// One frame of the battle's own writes, before the propagation.
void change(Battle& b) {
  World& w = b.world;
  w.increment_change_tick();
  b.t += 1.0f / 60.0f;
  for (std::size_t i = 0; i < b.enemies.size(); ++i)
    w.get_mut<Transform>(b.enemies[i])->translation.z = b.t + static_cast<float>(i);
  const glm::quat swing = glm::angleAxis(std::sin(b.t), glm::vec3(1, 0, 0));
  for (Entity j : b.joints) w.get_mut<Transform>(j)->rotation = swing;
  const glm::quat aim = glm::angleAxis(b.t, glm::vec3(0, 1, 0));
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

void propagate_battle(benchmark::State& state) {
  Battle b;
  build(b);
  for (auto _ : state) {
    change(b);
    propagate_transforms(b.world);
    b.world.clear_trackers();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(propagate_battle)->Unit(benchmark::kMicrosecond);

// The same frames without the propagation: what the battle's own writes cost.
void battle_changes_alone(benchmark::State& state) {
  Battle b;
  build(b);
  for (auto _ : state) {
    change(b);
    b.world.clear_trackers();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(battle_changes_alone)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
