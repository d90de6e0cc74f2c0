#include <gtest/gtest.h>

#include "config_fixture.hpp"

namespace {

using namespace kr_sim::config;
using config_fixture::outcome;
using config_fixture::root_with;
using config_fixture::with_member;

const std::string level = R"({"level_id":0,"name":"L","map":)" + std::string(config_fixture::map) + "}";

std::string with_waves(std::string_view waves) {
  return root_with("levels", with_member(level, "waves", waves));
}

TEST(ConfigWave, GroupsTakeOptionalTrailingFields) {
  const auto levels =
      config_fixture::parse(
          with_waves(
              R"([{"wave_number":5,"groups":[["grunt",3,1.5],["grunt",0,2,1],["grunt",1,2,7,1.5],)"
              R"({"enemy_id":"imp","count":2,"interval":0,"path":null,"spawn_at":null}]},[5,[]],[2,[]]])"))
          .levels;
  ASSERT_EQ(levels.size(), 1u);
  // Wave numbers 5, 5 and 2 come back in text order with the repeat intact, so the position in the
  // list and the number of a wave are separate things.
  const auto& waves = levels[0].waves;
  ASSERT_EQ(waves.size(), 3u);
  EXPECT_EQ(waves[0].wave_number, 5u);
  EXPECT_EQ(waves[1].wave_number, 5u);
  ASSERT_EQ(waves[0].groups.size(), 4u);
  // A group needs three values; path and spawn time may be missing from the end or be null, and
  // both leave the optional empty.
  EXPECT_EQ(waves[0].groups[0], (WaveEnemyGroup{"grunt", 3, 1.5f, std::nullopt, std::nullopt}));
  EXPECT_EQ(waves[0].groups[1], (WaveEnemyGroup{"grunt", 0, 2.0f, 1, std::nullopt}));
  EXPECT_EQ(waves[0].groups[2], (WaveEnemyGroup{"grunt", 1, 2.0f, 7, 1.5f}));
  EXPECT_EQ(waves[0].groups[3], (WaveEnemyGroup{"imp", 2, 0.0f, std::nullopt, std::nullopt}));
  EXPECT_TRUE(waves[1].groups.empty());
}

TEST(ConfigWave, ReadingErrors) {
  struct Case {
    const char* waves;
    const char* error;
  };
  // For the group with two values the error is at its closing bracket, while the group with six
  // stops at the sixth value, column 23. A path of 1.0 is refused although it is whole, because an
  // index must be written as an integer.
  const Case cases[] = {
      {R"([{"wave_number":1}])", "missing field `groups` at line 3 column 18"},
      {R"([{"groups":[]}])", "missing field `wave_number` at line 3 column 14"},
      {"[[1]]", "invalid length 1, expected struct WaveConfig with 2 elements at line 3 column 4"},
      {R"([[1,[["grunt",1]]]])",
       "invalid length 2, expected struct WaveEnemyGroup with 5 elements at line 3 column 16"},
      {R"([[1,[["grunt",1,1,0,0,0]]]])", "trailing characters at line 3 column 23"},
      {R"([[1,[["grunt",1,1,-1]]]])", "invalid value: integer `-1`, expected usize at line 3 column 20"},
      {R"([[1,[["grunt",1,1,1.0]]]])",
       "invalid type: floating point `1.0`, expected usize at line 3 column 21"},
      {R"([[-1,[]]])", "invalid value: integer `-1`, expected usize at line 3 column 4"},
      {R"([{"wave_number":1,"groups":[{"count":1,"interval":1}]}])",
       "missing field `enemy_id` at line 3 column 52"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(with_waves(c.waves)), c.error) << c.waves;
}

}  // namespace
