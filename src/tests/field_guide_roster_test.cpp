#include "ui/field_guide/roster.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kestrune::ui::field_guide {
namespace {

using kr_sim::config::EnemyConfig;
using kr_sim::config::GameConfig;
using kr_sim::config::LevelConfig;
using kr_sim::config::WaveConfig;
using kr_sim::config::WaveEnemyGroup;

EnemyConfig enemy(std::string id) {
  EnemyConfig e;
  e.name = id + " name";
  e.id = std::move(id);
  return e;
}

WaveConfig wave(std::vector<std::pair<std::string, std::size_t>> groups) {
  WaveConfig w;
  for (auto& [id, count] : groups) w.groups.push_back(WaveEnemyGroup{id, count, 1.0f, {}, {}});
  return w;
}

// 0 orc, 1 shaman (splits into 2 egg), 2 egg (breeds 3 spider), 3 spider, 4 twin_a and 5 twin_b
// release each other, 6 rat.
GameConfig fixture() {
  GameConfig c;
  c.enemies = {enemy("orc"), enemy("shaman"), enemy("egg"), enemy("spider"),
               enemy("twin_a"), enemy("twin_b"), enemy("rat")};
  c.enemies[1].on_death_spawn = kr_sim::config::DeathSpawn{"egg", 2};
  c.enemies[2].brood = kr_sim::config::Brood{"spider", 2.0f, 1};
  c.enemies[4].on_death_spawn = kr_sim::config::DeathSpawn{"twin_b", 1};
  c.enemies[5].brood = kr_sim::config::Brood{"twin_a", 3.0f, 1};
  LevelConfig first;
  first.waves = {wave({{"orc", 3}, {"shaman", 1}})};
  LevelConfig second;
  second.waves = {wave({{"spider", 2}, {"orc", 4}, {"ghost", 9}}), wave({{"rat", 1}, {"rat", 2}, {"twin_a", 1}}),
                  wave({{"orc", 0}})};
  second.mix = {{"rat", 1.5f}};
  c.levels = {first, second};
  return c;
}

TEST(LevelEnemyKinds, WavesFirstThenReleasedBreadthFirst) {
  const GameConfig c = fixture();
  EXPECT_EQ(level_enemy_kinds(c, 0), (std::vector<std::size_t>{0, 1, 2, 3}));
  // Unknown "ghost" skipped; twins release each other and appear once each.
  EXPECT_EQ(level_enemy_kinds(c, 1), (std::vector<std::size_t>{3, 0, 6, 4, 5}));
}

TEST(LevelRoster, WavesReleasersAndNewKinds) {
  const GameConfig c = fixture();
  const auto first = level_roster(c, 0);
  ASSERT_EQ(first.size(), 4u);
  for (const auto& entry : first) EXPECT_FALSE(entry.is_new) << entry.enemy;
  const auto& egg = first[2];
  EXPECT_EQ(egg.enemy, 2u);
  EXPECT_TRUE(egg.waves.empty());  // only ever released
  EXPECT_EQ(egg.released_by, (std::vector<std::size_t>{1}));
  EXPECT_EQ(first[3].released_by, (std::vector<std::size_t>{2}));

  const auto second = level_roster(c, 1);
  ASSERT_EQ(second.size(), 5u);
  // The spider came to level 0 only as a child: not new.
  EXPECT_EQ(second[0].enemy, 3u);
  EXPECT_FALSE(second[0].is_new);
  using Waves = std::vector<std::pair<std::size_t, std::size_t>>;
  EXPECT_EQ(second[0].waves, (Waves{{1, 2}}));
  // A group of count 0 still lists its wave.
  EXPECT_EQ(second[1].waves, (Waves{{1, 4}, {3, 0}}));
  // Two groups of one wave sum, each after the level's mix (1.5 and 3 rounded).
  EXPECT_EQ(second[2].enemy, 6u);
  EXPECT_TRUE(second[2].is_new);
  EXPECT_EQ(second[2].waves, (Waves{{2, 2 + 3}}));
  EXPECT_EQ(second[3].released_by, (std::vector<std::size_t>{5}));
  EXPECT_EQ(second[4].released_by, (std::vector<std::size_t>{4}));
  EXPECT_TRUE(second[4].waves.empty());
  EXPECT_TRUE(second[4].is_new);
}

TEST(EnemyNames, InTheGivenOrder) {
  const GameConfig c = fixture();
  const std::vector<std::size_t> indices = {5, 0};
  EXPECT_EQ(enemy_names(c, indices), (std::vector<std::string_view>{"twin_b name", "orc name"}));
}

}  // namespace
}  // namespace kestrune::ui::field_guide
