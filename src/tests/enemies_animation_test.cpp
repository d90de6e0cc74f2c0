/*
 * Checks how enemy clips are timed, how certain joints are hidden and which enemies a level needs
 * prepared. move_clip_rate divides the enemy's current speed by the speed the clip was made for,
 * so feet keep pace with the ground. tuck_joints runs as a system each frame and has to leave
 * joints alone that are already small.
 */
#include "enemies/animation.hpp"
#include "enemies/warm_up.hpp"

#include "engine/app/app.hpp"
#include "engine/app/headless.hpp"
#include "engine/app/schedules.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace kestrune::enemies;

kr_sim::sim::SimEnemy walking(float speed) {
  kr_sim::sim::SimEnemy e;
  e.speed = speed;
  return e;
}

TEST(EnemyAnimation, TheMoveClipRunsAtTheEnemysCurrentSpeed) {
  struct Case {
    const char* name;
    kr_sim::sim::SimEnemy enemy;
    std::optional<float> anim_speed;
    bool flying;
    float blizzard;
    float rate;
  };
  auto hasted = walking(2.0f);
  hasted.haste_mult = 1.5f;
  auto stunned = walking(2.0f);
  stunned.stun_timer = 0.5f;
  auto slowed = walking(2.0f);
  slowed.slow_amount = 0.5f;
  slowed.slow_timer = 1.0f;
  // Copied after the slow was set, so the amount is still 0.5 and only the timer has run out.
  auto slow_over = slowed;
  slow_over.slow_timer = 0.0f;
  // Without a reference speed, the enemy's own base speed is used, so an unaffected enemy plays at
  // 1. Blizzard and slow multiply: 2 * 0.6 * 0.5 = 1.0, over the reference 2 gives 0.5 * 0.6 =
  // 0.3. A speed of 20 over 2 would be 10 and is cut to 6. A stun stops a walker, while a flyer
  // keeps 0.35.
  const Case cases[] = {
      {"base speed", walking(2.0f), std::nullopt, false, 0.0f, 1.0f},
      {"hasted", hasted, std::nullopt, false, 0.0f, 1.5f},
      {"stunned", stunned, std::nullopt, false, 0.0f, 0.0f},
      {"stunned flyer keeps flapping", stunned, std::nullopt, true, 0.0f, 0.35f},
      {"reference 2 at 3", walking(3.0f), 2.0f, false, 0.0f, 1.5f},
      {"clamped", walking(20.0f), 2.0f, false, 0.0f, 6.0f},
      {"blizzard and slow", slowed, 2.0f, false, 0.4f, 2.0f * 0.6f * 0.5f / 2.0f},
      {"an ended slow", slow_over, 2.0f, false, 0.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Enemy view;
    view.anim_speed = c.anim_speed;
    view.is_flying = c.flying;
    EXPECT_FLOAT_EQ(move_clip_rate(c.enemy, view, c.blizzard, false), c.rate);
  }
}

// Tucking scales a joint down once; a joint already tucked must not be marked changed, or every
// enemy's skeleton is propagated again each frame for nothing.
TEST(EnemyAnimation, TuckingMarksOnlyJointsNotYetTucked) {
  using engine::ecs::Changed;
  using engine::ecs::Entity;
  using engine::ecs::Query;
  using engine::transform::Transform;
  engine::app::App app;
  app.add_plugins(engine::app::HeadlessPlugins{});
  app.add_systems(engine::app::Update, tuck_joints);
  std::vector<Entity> changed;
  // Runs in Last, after the tucking in Update, so it sees the changes of the same frame. The list
  // is cleared first and holds one frame only.
  app.add_systems(engine::app::Last, [&](Query<Entity, Changed<Transform>> q) {
    changed.clear();
    for (Entity e : q) changed.push_back(e);
  });
  const Entity joint = app.world().spawn(Transform{}, TuckedJoint{});
  app.update();
  // Tiny but not zero, so the joint's matrix can still be inverted.
  EXPECT_EQ(app.world().get<Transform>(joint)->scale, glm::vec3(0.001f));
  app.update();
  EXPECT_TRUE(changed.empty()) << "a tucked joint was marked again";
  // A clip poses it back to full size: tucked again the same frame.
  app.world().get_mut<Transform>(joint)->scale = glm::vec3(1.0f);
  app.update();
  EXPECT_EQ(app.world().get<Transform>(joint)->scale, glm::vec3(0.001f));
  EXPECT_EQ(changed, std::vector<Entity>{joint});
}

TEST(EnemyAnimation, TheRageClipTakesItsOwnReferenceSpeed) {
  Enemy view;
  view.anim_speed = 1.7f;
  view.rage_anim_speed = 3.2f;
  // Raging, 3.2 / 3.2 gives 1; not raging, 3.4 / 1.7 gives 2. Once the rage speed is reset, the
  // raging enemy falls back to 1.7.
  EXPECT_FLOAT_EQ(move_clip_rate(walking(3.2f), view, 0.0f, true), 1.0f);
  EXPECT_FLOAT_EQ(move_clip_rate(walking(3.4f), view, 0.0f, false), 2.0f);
  view.rage_anim_speed.reset();
  EXPECT_FLOAT_EQ(move_clip_rate(walking(3.4f), view, 0.0f, true), 2.0f);
}

TEST(EnemyAnimation, OnlyNamesEndingInTheTongueSuffixAreTucked) {
  struct Case {
    const char* name;
    bool tucked;
  } cases[] = {{"WOLF_TONGUE_01", true}, {"TONGUE_01", true}, {"TONGUE_01_end", false},
               {"wolf_tongue_01", false}, {"ONGUE_01", false}, {"", false}};
  // The match is case-sensitive and looks at the end of the name. "ONGUE_01" is one character
  // shorter than the suffix, so the length matters before the tail can be compared.
  for (const Case& c : cases) EXPECT_EQ(is_tucked_joint_name(c.name), c.tucked) << c.name;
}

TEST(EnemyWarmUp, TheLevelsEnemyIdsComeSortedAndOnce) {
  kr_sim::config::LevelConfig level;
  level.waves.resize(2);
  auto group = [](const char* id) {
    kr_sim::config::WaveEnemyGroup g;
    g.enemy_id = id;
    return g;
  };
  level.waves[0].groups = {group("b"), group("a")};
  level.waves[1].groups = {group("b")};
  // "b" appears in both waves but comes out once, and "a" moves ahead of it although it was listed
  // second.
  EXPECT_EQ(level_enemy_ids(level), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
