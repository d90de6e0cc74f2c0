/*
 * Checks what the records hold before anything is read into them, such as two ranks and a
 * projectile attack, and how a byte maps to a challenge with its id and name.
 */
#include "kr_sim/config/config.hpp"

#include <gtest/gtest.h>

namespace {

using namespace kr_sim::config;

TEST(ConfigRecords, OwnDefaultsOfTheRecords) {
  const GameConfig config;
  // Stops the test on a wrong count, since the next lines index the list.
  ASSERT_EQ(config.ranks.size(), 2u);
  EXPECT_EQ(config.ranks[0], (RankConfig{"Veteran", 1.2f, 1.25f, 1.1f, 1.05f}));
  EXPECT_EQ(config.ranks[1], (RankConfig{"Champion", 1.8f, 1.3f, 1.1f, 1.05f}));
  EXPECT_EQ(SynergyConfig{}.cells, 2u);
  EXPECT_EQ(SynergyConfig{}.damage_mult, 1.0f);
  EXPECT_EQ(ChallengeTuning{}.heroic_hp, 1.4f);
  EXPECT_EQ(BossPhase{}.speed_mult, 1.0f);
  EXPECT_TRUE(std::holds_alternative<AttackKind::Projectile>(TowerConfig{}.attack.value));
  EXPECT_EQ(TowerConfig{}.damage_type, DamageType::Physical);
}

TEST(ConfigRecords, ChallengeBytesAboveTwoAreNone) {
  EXPECT_EQ(challenge_from_byte(0), ChallengeKind::IronWill);
  EXPECT_EQ(challenge_from_byte(2), ChallengeKind::OldGuard);
  // A byte that names no challenge gives an empty optional, so callers must test it before use.
  EXPECT_FALSE(challenge_from_byte(3).has_value());
  EXPECT_FALSE(challenge_from_byte(no_challenge).has_value());
  EXPECT_EQ(challenge_id(ChallengeKind::OldGuard), "old_guard");
  EXPECT_EQ(challenge_name(ChallengeKind::IronWill), "Iron Will");
}

}  // namespace
