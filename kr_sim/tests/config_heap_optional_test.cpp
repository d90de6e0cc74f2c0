/*
 * Checks that HeapOptional behaves as a value: copying an enemy configuration copies the boss and
 * tint held in it, and two holders are equal when both are empty or both hold equal values. The
 * first test changes a copy and looks back at the source; the second compares pairs in both
 * directions.
 */
#include "kr_sim/config/heap_optional.hpp"

#include <gtest/gtest.h>

#include <string>

#include "kr_sim/config/enemy.hpp"

namespace {

using kr_sim::config::BossConfig;
using kr_sim::config::EnemyConfig;
using kr_sim::config::HeapOptional;

// Every run copies the configuration and the copy is its own: nothing of a block is shared.
TEST(HeapOptional, ACopyOwnsItsValue) {
  EnemyConfig king;
  king.boss = BossConfig{"The King", {{0.5f, 1.2f, 0.1f, std::nullopt}}};
  king.tint = std::string("808080");
  EnemyConfig copy = king;
  ASSERT_TRUE(copy.boss);
  EXPECT_EQ(copy, king);
  copy.boss->title = "The Pretender";
  copy.boss->phases[0].below = 0.25f;
  *copy.tint = "ff0000";
  EXPECT_EQ(king.boss->title, "The King");
  EXPECT_EQ(king.boss->phases[0].below, 0.5f);
  EXPECT_EQ(*king.tint, "808080");
  EXPECT_NE(copy, king);

  // Assigning an empty configuration clears the copy and leaves `king` alone; assigning `king`
  // again must fill a holder that has just been emptied.
  copy = EnemyConfig{};
  EXPECT_FALSE(copy.boss);
  EXPECT_TRUE(king.boss);
  copy = king;
  EXPECT_EQ(copy.boss, (BossConfig{"The King", {{0.5f, 1.2f, 0.1f, std::nullopt}}}));
}

TEST(HeapOptional, EqualByPresenceAndValue) {
  struct Case {
    HeapOptional<std::string> a;
    HeapOptional<std::string> b;
    bool equal;
  };
  // A held empty string is still a value, so it differs from an empty holder.
  const Case cases[] = {
      {std::nullopt, std::nullopt, true},
      {std::nullopt, "stone", false},
      {"stone", std::nullopt, false},
      {"stone", "stone", true},
      {"stone", "glass", false},
      {"", std::nullopt, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << (c.a ? *c.a : "none") << " / " << (c.b ? *c.b : "none");
    EXPECT_EQ(c.b == c.a, c.equal);
  }
  const HeapOptional<std::string> none;
  EXPECT_FALSE(none == std::string());
  EXPECT_TRUE(HeapOptional<std::string>("stone") == std::string("stone"));
}

}  // namespace
