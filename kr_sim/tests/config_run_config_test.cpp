/*
 * Checks `for_run`, which turns a configuration, the codex ranks bought and a challenge byte into
 * a separate configuration for one run. Codex bonuses scale towers, abilities and difficulties;
 * the challenge rules change lives, health, speed, gold and unlocks. The bought list holds one
 * count per branch, and `codex_bonus_totals` and `codex_spent` read it the same way. Each test
 * builds its own `base`, so changes made in one don't reach another.
 */
#include <gtest/gtest.h>

#include <limits>

#include "kr_sim/config/game_config.hpp"

namespace {

using namespace kr_sim::config;

TowerConfig tower(std::string id) {
  TowerConfig t;
  t.id = std::move(id);
  t.damage = 10.0f;
  t.range = 4.0f;
  t.fire_rate = 2.0f;
  t.splash_radius = 1.0f;
  return t;
}

CodexRank rank(std::uint32_t cost, CodexBonus bonus) { return CodexRank{"r", "d", cost, bonus}; }

CodexBranch branch(std::vector<std::string> towers, std::vector<CodexRank> ranks) {
  CodexBranch b;
  b.towers = std::move(towers);
  b.ranks = std::move(ranks);
  return b;
}

AbilityConfig ability(AbilityEffect effect, float cooldown = 10.0f) {
  AbilityConfig a;
  a.cooldown = cooldown;
  a.effect = effect;
  return a;
}

// Two tower types, two abilities, three difficulties and two levels.
GameConfig base() {
  GameConfig c;
  c.towers = {tower("arbalest"), tower("catapult"), tower("ballista")};
  c.abilities = {ability({AbilityEffect::Meteor{100, 2, 1}}), ability({AbilityEffect::HolyStrike{5, 80}})};
  for (DifficultyConfig* d : {&c.difficulties.easy, &c.difficulties.normal, &c.difficulties.hard}) {
    d->starting_gold = 200;
    d->lives = 20;
    d->enemy_speed_mult = 1.0f;
  }
  // Level 0 sets its own health multiplier, gold and challenge tuning; level 1 leaves them at the
  // defaults, so a rule can be checked both ways.
  c.levels.resize(2);
  c.levels[0].enemy_hp_mult = 1.2f;
  c.levels[0].bonus_gold = 10;
  c.levels[0].challenges = ChallengeTuning{.heroic_hp = 1.5f, .iron_will_gold = 50, .old_guard_gold = 30};
  return c;
}

const std::vector<std::uint8_t> none;

TEST(ConfigRunConfig, NothingBoughtAndNoChallengeChangesNothing) {
  GameConfig c = base();
  c.codex = {branch({}, {rank(1, {.damage = 0.1f})})};
  EXPECT_EQ(c.for_run(none, no_challenge), c);
  // A count of 0 buys nothing from the branch, and the byte 7 names no challenge.
  EXPECT_EQ(c.for_run(std::vector<std::uint8_t>{0}, 7), c);
}

TEST(ConfigRunConfig, BranchBonusesScaleTheirTowersOrEverything) {
  GameConfig c = base();
  c.codex = {branch({"arbalest", "arbalest"},
                    {rank(1, {.damage = 0.1f, .starting_gold = 50}), rank(2, {.damage = 0.1f})}),
             branch({}, {rank(1, {.damage = 0.1f, .range = 0.5f})}), branch({}, {rank(1, {.damage = 0.2f})})};
  const GameConfig run = c.for_run(std::vector<std::uint8_t>{2, 1, 1}, no_challenge);
  // The arbalest: its branch's 1.2 (once, however often listed), then the global 1 + 0.1 + 0.2.
  EXPECT_FLOAT_EQ(run.towers[0].damage, 10.0f * 1.2f * 1.3f);
  // No branch names the catapult, so only the sum of the two global bonuses applies: 10 x 1.3 =
  // 13.
  EXPECT_FLOAT_EQ(run.towers[1].damage, 10.0f * 1.3f);
  EXPECT_FLOAT_EQ(run.towers[1].range, 4.0f * 1.5f);
  EXPECT_FLOAT_EQ(run.towers[1].fire_rate, 2.0f);
  // A branch with towers adds no gold to the difficulties.
  EXPECT_EQ(run.difficulties.normal.starting_gold, 200);

  // The branch and the global bonus multiply: 1.1 x 1.1 gives 12.1, where adding them would give
  // 12.
  c.codex = {branch({"arbalest"}, {rank(1, {.damage = 0.1f})}), branch({}, {rank(1, {.damage = 0.1f})})};
  EXPECT_FLOAT_EQ(c.for_run(std::vector<std::uint8_t>{1, 1}, no_challenge).towers[0].damage,
                  10.0f * 1.1f * 1.1f);
}

TEST(ConfigRunConfig, AbilitiesAndDifficultiesTakeTheGlobalTotals) {
  GameConfig c = base();
  c.codex = {branch(
      {}, {rank(1, {.ability_cooldown = 0.5f, .ability_power = 0.5f, .starting_gold = 25, .lives = 2})})};
  const GameConfig run = c.for_run(std::vector<std::uint8_t>{1}, no_challenge);
  // A cooldown shrinks by the bonus, 10 x (1 - 0.5), while power raises the effect's number, 100 x
  // (1 + 0.5).
  EXPECT_FLOAT_EQ(run.abilities[0].cooldown, 5.0f);
  EXPECT_EQ(run.abilities[0].effect, (AbilityEffect{AbilityEffect::Meteor{150, 2, 1}}));
  EXPECT_EQ(run.abilities[1].effect, (AbilityEffect{AbilityEffect::HolyStrike{5, 120}}));
  EXPECT_EQ(run.difficulties.hard.starting_gold, 225);
  EXPECT_EQ(run.difficulties.easy.lives, 22);

  c.codex = {branch({}, {rank(1, {.ability_cooldown = 0.8f}), rank(1, {.ability_cooldown = 0.8f})})};
  // The two ranks add up to 1.6, which would make the factor 1 - 1.6 negative; it is held at 0.3
  // or more, and NaN gives the same 0.3.
  EXPECT_FLOAT_EQ(c.for_run(std::vector<std::uint8_t>{2}, no_challenge).abilities[0].cooldown, 3.0f);
  c.codex = {branch({}, {rank(1, {.ability_cooldown = std::numeric_limits<float>::quiet_NaN()})})};
  EXPECT_FLOAT_EQ(c.for_run(std::vector<std::uint8_t>{1}, no_challenge).abilities[0].cooldown, 3.0f);

  // Gold and lives wrap in 32 bits instead of overflowing.
  c.codex = {branch({}, {rank(1, {.starting_gold = std::numeric_limits<std::int32_t>::max()})})};
  // 200 + 2147483647 is 199 past 2147483648, where the value wraps, so the result is the minimum
  // plus 199.
  EXPECT_EQ(c.for_run(std::vector<std::uint8_t>{1}, no_challenge).difficulties.easy.starting_gold,
            std::numeric_limits<std::int32_t>::min() + 199);
}

TEST(ConfigRunConfig, BoughtCountsBeyondTheRanksCountAllOfThem) {
  GameConfig c = base();
  c.codex = {branch({}, {rank(1, {.lives = 1}), rank(2, {.lives = 1}), rank(3, {.lives = 1})}),
             branch({}, {rank(5, {})})};
  // Nine bought ranks of a branch with three count as three. The second branch has no entry in the
  // list and counts as none bought.
  EXPECT_EQ(codex_bonus_totals(c.codex, std::vector<std::uint8_t>{9})[0].lives, 3);
  EXPECT_EQ(codex_bonus_totals(c.codex, std::vector<std::uint8_t>{9})[1], CodexBonus{});
  EXPECT_EQ(c.codex_spent(std::vector<std::uint8_t>{9}), 6u);
  EXPECT_EQ(c.codex_spent(std::vector<std::uint8_t>{2}), 3u);
  // 1 + 2 for the first branch and 5 for the second; the third count has no branch and adds
  // nothing.
  EXPECT_EQ(c.codex_spent(std::vector<std::uint8_t>{2, 1, 4}), 8u);
  EXPECT_EQ(c.codex_spent(none), 0u);
  c.codex = {branch({}, {rank(std::numeric_limits<std::uint32_t>::max(), {}), rank(2, {})})};
  // The sum wraps in 32 bits: 4294967295 + 2 gives 1.
  EXPECT_EQ(c.codex_spent(std::vector<std::uint8_t>{2}), 1u);
}

TEST(ConfigRunConfig, ChallengeRules) {
  GameConfig c = base();
  c.codex = {branch({}, {rank(1, {.lives = 2})})};
  const std::vector<std::uint8_t> bought{1};

  const GameConfig iron = c.for_run(bought, 0);
  // The single life has to be set after the codex bonus, or the 2 lives bought would make it 3.
  EXPECT_EQ(iron.difficulties.easy.lives, 1);
  EXPECT_EQ(iron.difficulties.hard.lives, 1);
  EXPECT_EQ(iron.levels[0].bonus_gold, 60);
  EXPECT_EQ(iron.levels[1].bonus_gold, 0);

  const GameConfig heroic = c.for_run(bought, 1);
  EXPECT_FLOAT_EQ(*heroic.levels[0].enemy_hp_mult, 1.2f * 1.5f);
  // A level with no multiplier of its own counts as 1 and takes the default heroic health of 1.4.
  EXPECT_FLOAT_EQ(*heroic.levels[1].enemy_hp_mult, 1.4f);
  EXPECT_FLOAT_EQ(heroic.difficulties.normal.enemy_speed_mult, 1.1f);
  EXPECT_EQ(heroic.difficulties.normal.lives, 22);

  const GameConfig old = c.for_run(bought, 2);
  EXPECT_EQ(old.towers[0].unlock_level, 0u);
  EXPECT_EQ(old.towers[1].unlock_level, 0u);
  // No level index reaches the largest size_t, so the ballista stays locked, while the two towers
  // above are open from level 0.
  EXPECT_EQ(old.towers[2].unlock_level, std::numeric_limits<std::size_t>::max());
  EXPECT_EQ(old.levels[0].bonus_gold, 40);
  // An empty selection is otherwise topped up with unlocked abilities, so an empty result shows
  // that the challenge takes them away.
  for (std::size_t level = 0; level < 2; ++level) {
    EXPECT_TRUE(old.level_abilities(level, std::vector<std::string>{}, 3).empty());
  }
}

TEST(ConfigRunConfig, ChallengeListsAndTexts) {
  GameConfig c = base();
  c.levels[1].challenges = ChallengeTuning{.heroic_hp = 1.25f, .iron_will_gold = -5, .no_heroic = true};
  using K = ChallengeKind;
  EXPECT_EQ(c.level_challenges(0), (std::vector<K>{K::IronWill, K::Heroic, K::OldGuard}));
  EXPECT_EQ(c.level_challenges(1), (std::vector<K>{K::IronWill, K::OldGuard}));
  // There is no level 9, so the default tuning applies, which allows Heroic.
  EXPECT_EQ(c.level_challenges(9), (std::vector<K>{K::IronWill, K::Heroic, K::OldGuard}));

  EXPECT_EQ(challenge_description(K::IronWill, c, 0),
            "A single life: one enemy through the gate and the keep falls. +50 starting gold.");
  // Level 1 has -5 here, so the gold sentence is left out instead of showing a negative amount.
  EXPECT_EQ(challenge_description(K::IronWill, c, 1),
            "A single life: one enemy through the gate and the keep falls.");
  // The percentage comes from the tuning, (1.5 - 1) x 100. `no_heroic` shortens the list of
  // challenges but not this text: level 1 still gets its 25%.
  EXPECT_EQ(challenge_description(K::Heroic, c, 0), "Enemies have 50% more health and march 10% faster.");
  EXPECT_EQ(challenge_description(K::Heroic, c, 1), "Enemies have 25% more health and march 10% faster.");
  EXPECT_EQ(challenge_description(K::Heroic, c, 9), "Enemies have 40% more health and march 10% faster.");
  EXPECT_EQ(challenge_description(K::OldGuard, c, 0),
            "Only the Arbalest, Catapult and Frost Obelisk. No abilities. +30 starting gold.");
  EXPECT_EQ(challenge_description(K::OldGuard, c, 1),
            "Only the Arbalest, Catapult and Frost Obelisk. No abilities.");
}

}  // namespace

namespace {

// Ability power strengthens one number of each effect and leaves the others as read.
TEST(ConfigRunConfig, AbilityPowerScalesOneFieldOfEachEffect) {
  GameConfig c = base();
  c.abilities = {
      ability({AbilityEffect::Meteor{100, 2, 1}}),    ability({AbilityEffect::Blizzard{0.5f, 4}}),
      ability({AbilityEffect::Barricade{200, 8}}),    ability({AbilityEffect::TimeRift{3, 2}}),
      ability({AbilityEffect::HolyStrike{5, 80}}),    ability({AbilityEffect::GoldRush{2, 6}}),
      ability({AbilityEffect::WarHorn{1.5f, 10}}),
  };
  // A bonus of 1 doubles the number it touches: the first one of Meteor and Barricade, the last
  // one of the other effects.
  c.codex = {branch({}, {rank(1, {.ability_power = 1.0f})})};
  const std::vector<std::uint8_t> bought{1};
  const GameConfig run = c.for_run(bought, 255);
  const AbilityEffect expected[] = {
      {AbilityEffect::Meteor{200, 2, 1}},   {AbilityEffect::Blizzard{0.5f, 8}}, {AbilityEffect::Barricade{400, 8}},
      {AbilityEffect::TimeRift{3, 4}},      {AbilityEffect::HolyStrike{5, 160}}, {AbilityEffect::GoldRush{2, 12}},
      {AbilityEffect::WarHorn{1.5f, 20}},
  };
  // The loop below indexes `expected`, so the sizes must agree before it runs.
  ASSERT_EQ(run.abilities.size(), std::size(expected));
  for (std::size_t i = 0; i < run.abilities.size(); ++i) EXPECT_EQ(run.abilities[i].effect, expected[i]) << i;
}

TEST(ConfigRunConfig, CodexSplashWidensSplashRadii) {
  GameConfig c = base();
  c.codex = {branch({"catapult"}, {rank(1, {.splash = 0.5f})}), branch({}, {rank(1, {.splash = 0.25f})})};
  const std::vector<std::uint8_t> bought{1, 1};
  const GameConfig run = c.for_run(bought, 255);
  // These products are exact in binary, so plain equality holds without EXPECT_FLOAT_EQ. The
  // arbalest gets just the global 1.25; the catapult has its branch's 1.5 as well, which makes
  // 1.875.
  EXPECT_EQ(run.towers[0].splash_radius, 1.25f);
  EXPECT_EQ(run.towers[1].splash_radius, 1.5f * 1.25f);
}

}  // namespace
