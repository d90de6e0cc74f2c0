/*
 * Checks the questions a configuration answers: finding towers and enemies by id, how many enemies
 * a wave group brings, the health ramp, the tower level cap and the abilities taken into a level.
 * The configurations are built in memory, without JSON, and set just a few fields.
 */
#include <gtest/gtest.h>

#include <limits>

#include "kr_sim/config/game_config.hpp"

namespace {

using namespace kr_sim::config;

TowerConfig tower(std::string id, std::string name = "") {
  TowerConfig t;
  t.id = std::move(id);
  t.name = std::move(name);
  return t;
}

AbilityConfig ability(std::string id, std::size_t unlock) {
  AbilityConfig a;
  a.id = std::move(id);
  a.unlock_level = unlock;
  return a;
}

TEST(ConfigLookups, IdsMatchExactlyAndTheFirstEntryWins) {
  GameConfig c;
  c.towers = {tower("arbalest", "first"), tower("catapult"), tower("arbalest", "second")};
  c.enemies.resize(2);
  c.enemies[1].id = "imp";
  EXPECT_EQ(c.tower_index("arbalest"), 0u);
  EXPECT_EQ(c.tower("arbalest")->name, "first");
  EXPECT_EQ(c.tower_index("catapult"), 1u);
  EXPECT_FALSE(c.tower_index("Arbalest").has_value());
  EXPECT_EQ(c.tower("arbal"), nullptr);
  EXPECT_EQ(c.enemy_index("imp"), 1u);
  // The pointer leads into the configuration's own vector, so it lasts only until that vector
  // moves or drops its elements.
  EXPECT_EQ(c.enemy("imp"), &c.enemies[1]);
  EXPECT_EQ(c.enemy("grunt"), nullptr);
}

TEST(ConfigLookups, GroupCountAfterTheMix) {
  LevelConfig level;
  level.mix = {{"grunt", 0.5f},
               {"imp", 0.0f},
               {"ogre", -2.0f},
               {"wisp", std::numeric_limits<float>::quiet_NaN()},
               {"swarm", 1e30f}};
  struct Case {
    const char* enemy;
    std::size_t count;
    std::size_t brings;
  };
  // An enemy outside the mix keeps its count, even 0. One in the mix brings count times factor
  // with halves rounded up (5 x 0.5 = 2.5 gives 3), at least 1 even for a zero, negative or NaN
  // product, and the largest size_t where the product doesn't fit.
  const Case cases[] = {
      {"rat", 7, 7},   {"rat", 0, 0},  {"grunt", 5, 3},
      {"grunt", 3, 2}, {"imp", 9, 1},  {"grunt", 0, 1},
      {"ogre", 4, 1},  {"wisp", 4, 1}, {"swarm", 2, std::numeric_limits<std::size_t>::max()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(level.group_count(WaveEnemyGroup{c.enemy, c.count, 1.0f, std::nullopt, std::nullopt}), c.brings)
        << c.enemy << " x" << c.count;
  }
}

TEST(ConfigLookups, HealthRampRisesOverTheWaves) {
  struct Case {
    std::optional<float> ramp;
    std::size_t waves;
    std::size_t wave;
    float factor;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The factor runs evenly from 1 - ramp to 1 + ramp: 0.2 at wave 2 of 5 gives 0.8 + 0.4 x 2/4 =
  // 1. Waves past the last keep the end value, the ramp is held between 0 and 0.9, and NaN counts
  // as 0.
  const Case cases[] = {
      {std::nullopt, 5, 0, 1.0f}, {std::nullopt, 5, 4, 1.0f}, {0.2f, 5, 0, 0.8f}, {0.2f, 5, 2, 1.0f},
      {0.2f, 5, 4, 1.2f},         {0.2f, 5, 9, 1.2f},         {0.2f, 1, 0, 0.8f}, {0.2f, 0, 0, 0.8f},
      {0.2f, 0, 1, 1.2f},         {-0.5f, 5, 0, 1.0f},        {2.0f, 5, 0, 0.1f}, {2.0f, 5, 4, 1.9f},
      {nan, 5, 0, 1.0f},
  };
  for (const Case& c : cases) {
    LevelConfig level;
    level.hp_ramp = c.ramp;
    level.waves.resize(c.waves);
    EXPECT_FLOAT_EQ(level.hp_ramp_factor(c.wave), c.factor)
        << c.ramp.value_or(-9) << " " << c.waves << " " << c.wave;
  }
}

TEST(ConfigLookups, TowerLevelCapFollowsTheRanks) {
  GameConfig c;
  c.levels.resize(4);
  c.levels[1].max_tower_level = 0;
  c.levels[2].max_tower_level = 99;
  c.levels[3].max_tower_level = 4;
  // The ceiling is 3 plus the number of ranks, here 5. A level's own cap is held between 1 and
  // that ceiling, so without ranks a cap of 4 falls to 3.
  EXPECT_EQ(c.max_tower_level(0), 5u);
  EXPECT_EQ(c.max_tower_level(1), 1u);
  EXPECT_EQ(c.max_tower_level(2), 5u);
  EXPECT_EQ(c.max_tower_level(3), 4u);
  EXPECT_EQ(c.max_tower_level(7), 5u);
  c.ranks.clear();
  EXPECT_EQ(c.max_tower_level(3), 3u);
}

TEST(ConfigLookups, LoadoutPrefersTheSelectionAndTopsUp) {
  GameConfig c;
  c.abilities = {ability("meteor", 0), ability("blizzard", 0), ability("rift", 0), ability("horn", 3),
                 ability("rush", 1)};
  using V = std::vector<std::size_t>;
  struct Case {
    std::size_t level;
    std::vector<std::string> selected;
    std::size_t count;
    V result;
  };
  // Unlocked selections go in first, without repeats and unknown names; free places are filled in
  // list order, and the result is sorted by index. At level 3, `horn` gives 3, then 0 and 1 fill
  // up, hence 0, 1, 3.
  const Case cases[] = {
      {0, {}, 3, {0, 1, 2}},
      {0, {"rift", "meteor"}, 3, {0, 1, 2}},
      {3, {"rift", "meteor"}, 2, {0, 2}},
      {3, {"horn", "horn", "nothing"}, 3, {0, 1, 3}},
      {0, {"horn"}, 3, {0, 1, 2}},  // still locked
      {3, {"rush"}, 0, {}},
      {3, {"rush", "horn", "rift"}, 3, {2, 3, 4}},
  };
  for (const Case& k : cases) EXPECT_EQ(c.level_abilities(k.level, k.selected, k.count), k.result) << k.level;
  GameConfig locked;
  locked.abilities = {ability("horn", 3)};
  EXPECT_TRUE(locked.level_abilities(0, std::vector<std::string>{"horn"}, 3).empty());
}

}  // namespace
