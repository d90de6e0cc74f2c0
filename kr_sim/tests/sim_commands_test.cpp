/*
 * Sends player commands to the sim and checks the error or success they return, the gold they move
 * and the state they leave. Most cases start from one shared setup of towers and waves, built anew
 * for each sim so that nothing carries over. Several tests make two checks fail at once, because
 * the order of the checks decides which error the player sees. Others follow a tower through its
 * whole life, from placing through upgrade, branch and ranks to selling, where each step needs the
 * level reached by the one before.
 */
#include <gtest/gtest.h>

#include <functional>

#include "sim_fixture.hpp"

namespace {

using namespace sim_test;
using kr_sim::sim::CommandError;
using kr_sim::sim::CommandResult;
using kr_sim::sim::RunState;
using kr_sim::sim::TargetMode;
namespace cmd = kr_sim::sim::command;

// A success has no error and is mapped to NotRunning, so an unexpected success shows up as a
// mismatch wherever another error is expected.
CommandError error_of(const CommandResult& r) { return r.error().value_or(CommandError::NotRunning); }

// Tower types are addressed by index: 0 has a branch and a special, 1 has a cost that does not
// divide evenly, and 2 is locked. Two waves allow one early call before the waves run out.
struct Fixture {
  Builder b;
  Fixture() {
    b.enemy("grunt");
    // This reference is used only before the next tower is added, so it does not depend on the
    // builder keeping its towers in place.
    auto& arrow = b.tower("arrow", 75);
    kr_sim::config::BranchConfig br;
    br.id = "longbow";
    br.cost = 50;
    br.damage_mult = 2.0f;
    br.fire_rate_mult = 0.5f;
    br.range_mult = 1.5f;
    br.splash_radius = 1.25f;
    br.specials.push_back({kr_sim::config::Special::Reveal{}});
    arrow.branches.push_back(br);
    arrow.specials.push_back({kr_sim::config::Special::ArmorPierce{}});
    b.tower("odd", 33);
    b.tower("late", 10).unlock_level = 1;
    b.wave({group("grunt", 2, 1.0f)});
    b.wave({group("grunt", 1, 1.0f)});
  }
};

TEST(SimCommands, PlaceTowerChecksInOrderAndPaysTheCost) {
  Fixture f;
  Sim s = f.b.make();
  EXPECT_EQ(error_of(place(s, 9, 2, 2)), CommandError::NotFound);
  EXPECT_EQ(error_of(place(s, 2, 2, 5)), CommandError::Locked);  // locked wins over the path cell
  EXPECT_EQ(error_of(place(s, 0, 2, 5)), CommandError::CannotBuild);
  EXPECT_EQ(error_of(place(s, 0, 20, 2)), CommandError::CannotBuild);
  // Exactly the price: having just enough must do, and it leaves 0. The next two placements then
  // have no gold, so the occupied cell is seen to be checked before the cost.
  s.gold = 75;
  const auto ok = place(s, 0, 2, 2);
  ASSERT_TRUE(ok.is_ok());
  EXPECT_EQ(s.gold, 0);
  EXPECT_EQ(error_of(place(s, 1, 2, 2)), CommandError::CannotBuild);  // occupied
  EXPECT_EQ(error_of(place(s, 1, 3, 3)), CommandError::NotEnoughGold);

  const auto& t = *s.tower(*ok.id());
  EXPECT_EQ(t.level, 1u);
  EXPECT_EQ(t.max_level, 5u);  // two default ranks + 3
  EXPECT_EQ(t.invested, 75);
  EXPECT_EQ(t.position, s.grid.cell_center({2, 2}));
  EXPECT_EQ(t.specials.size(), 1u);
  // Spending is kept per tower type, indexed like the types in the config.
  EXPECT_EQ(s.stats.tower_spending[0], 75);
  EXPECT_TRUE(s.grid.occupied.contains({2, 2}));
}

TEST(SimCommands, UpgradeCostsTruncateAndBranchIsTheOnlyWayToLevelThree) {
  struct Case {
    std::size_t type;
    std::int32_t cost;
  };
  // 60 is 0.8 of 75, while 0.8 of 33 is 26.4, which is paid as 26.
  for (const Case c : {Case{0, 60}, Case{1, 26}}) {
    Fixture f;
    Sim s = f.b.make();
    const std::uint32_t id = *place(s, c.type, 2, 2).id();
    const std::int32_t before = s.gold;
    ASSERT_TRUE(s.apply(cmd::UpgradeTower{id}).is_ok());
    EXPECT_EQ(before - s.gold, c.cost);
    EXPECT_FLOAT_EQ(s.tower(id)->damage, 13.5f);
    EXPECT_FLOAT_EQ(s.tower(id)->range, 3.0f * 1.15f);
    EXPECT_EQ(error_of(s.apply(cmd::UpgradeTower{id})), CommandError::CannotUpgrade);
  }

  Fixture f;
  Sim s = f.b.make();
  const std::uint32_t id = *place(s, 0, 2, 2).id();
  EXPECT_EQ(error_of(s.apply(cmd::ChooseBranch{id, 0})), CommandError::CannotUpgrade);  // level 1
  s.apply(cmd::UpgradeTower{id});
  EXPECT_EQ(error_of(s.apply(cmd::ChooseBranch{id, 1})), CommandError::NotFound);
  const std::int32_t gold = s.gold;
  // One short of the branch's cost of 50. The saved gold is put back afterwards so that the same
  // call can succeed.
  s.gold = 49;
  EXPECT_EQ(error_of(s.apply(cmd::ChooseBranch{id, 0})), CommandError::NotEnoughGold);
  s.gold = gold;
  ASSERT_TRUE(s.apply(cmd::ChooseBranch{id, 0}).is_ok());
  const auto& t = *s.tower(id);
  EXPECT_EQ(t.level, 3u);
  EXPECT_EQ(t.branch, 0u);
  // The branch multiplies the upgraded value, not the base: 13.5 x 2 = 27.
  EXPECT_FLOAT_EQ(t.damage, 27.0f);
  EXPECT_FLOAT_EQ(t.fire_rate, 0.5f);
  EXPECT_FLOAT_EQ(t.splash, 1.25f);
  // The branch adds its special after the tower's own, so ArmorPierce stays first and Reveal is
  // second.
  ASSERT_EQ(t.specials.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<kr_sim::config::Special::Reveal>(t.specials[1].value));
  EXPECT_EQ(t.invested, 75 + 60 + 50);
  EXPECT_EQ(error_of(s.apply(cmd::ChooseBranch{id, 0})), CommandError::CannotUpgrade);

  // Ranks: level 3 to 4 with the first rank, 4 to 5 with the second, then the cap.
  const auto& rank = f.b.cfg.ranks[0];
  const std::int32_t before = s.gold;
  ASSERT_TRUE(s.apply(cmd::UpgradeTower{id}).is_ok());
  // The rank's price is taken from the base cost of 75, not from the 185 invested so far, and its
  // fraction is cut off. Damage, in contrast, builds on the branch's 27.
  EXPECT_EQ(before - s.gold, static_cast<std::int32_t>(75.0f * rank.cost_mult));
  EXPECT_FLOAT_EQ(s.tower(id)->damage, 27.0f * rank.damage_mult);
  ASSERT_TRUE(s.apply(cmd::UpgradeTower{id}).is_ok());
  EXPECT_EQ(error_of(s.apply(cmd::UpgradeTower{id})), CommandError::CannotUpgrade);
}

TEST(SimCommands, LevelCapOfTwoStopsBranchesAndUpgrades) {
  Fixture f;
  // The level's cap wins over the five levels this tower would otherwise have. It is set before
  // make(), which builds the sim from the config.
  f.b.level().max_tower_level = 2;
  Sim s = f.b.make();
  const std::uint32_t id = *place(s, 0, 2, 2).id();
  EXPECT_EQ(s.tower(id)->max_level, 2u);
  ASSERT_TRUE(s.apply(cmd::UpgradeTower{id}).is_ok());
  EXPECT_EQ(error_of(s.apply(cmd::UpgradeTower{id})), CommandError::CannotUpgrade);
  // At level 2 a branch could normally be chosen, so the refusal comes from the cap.
  EXPECT_EQ(error_of(s.apply(cmd::ChooseBranch{id, 0})), CommandError::CannotUpgrade);
}

TEST(SimCommands, RanksScaleASupportAura) {
  Builder b;
  auto& banner = b.tower("banner", 100);
  banner.attack.value = kr_sim::config::AttackKind::Support{1.2f, 1.1f, 1.5f};
  kr_sim::config::BranchConfig br;
  br.cost = 0;
  // A free branch with neutral factors is only the step to level 3, where ranks begin; the rank
  // alone is then left to change the aura.
  br.damage_mult = br.fire_rate_mult = br.range_mult = 1.0f;
  banner.branches.push_back(br);
  b.cfg.ranks = {{"r", 1.0f, 2.0f, 1.0f, 1.0f}};
  Sim s = b.make();
  const std::uint32_t id = *place(s, 0, 2, 2).id();
  s.apply(cmd::UpgradeTower{id});
  s.apply(cmd::ChooseBranch{id, 0});
  ASSERT_TRUE(s.apply(cmd::UpgradeTower{id}).is_ok());
  const auto& aura = std::get<kr_sim::config::AttackKind::Support>(s.tower(id)->attack.value);
  // The rank's 2.0 scales only the part of a factor above 1: 1.2 becomes 1 + 0.2 x 2 = 1.4, 1.1
  // becomes 1.2 and 1.5 becomes 2.0. Doubling the whole factor would give 2.4 here.
  EXPECT_FLOAT_EQ(aura.damage_mult, 1.4f);
  EXPECT_FLOAT_EQ(aura.range_mult, 1.2f);
  EXPECT_FLOAT_EQ(aura.fire_rate_mult, 2.0f);
}

TEST(SimCommands, SellRefundsTruncatedShareAndKeepsOrder) {
  Builder b;
  b.tower("a", 100);
  Sim s = b.make();
  const std::uint32_t first = *place(s, 0, 1, 1).id();
  const std::uint32_t second = *place(s, 0, 2, 2).id();
  const std::uint32_t third = *place(s, 0, 3, 3).id();
  const std::int32_t gold = s.gold;
  // The middle one of three is sold, so that a removal which moved the last tower into the gap
  // would show up in the order below. A sale returns a plain ok, whereas setting a target mode
  // returns the tower's id.
  ASSERT_EQ(s.apply(cmd::SellTower{second}), CommandResult::ok());
  EXPECT_EQ(s.gold, gold + 70);
  // The refund is taken off the type's spending as well: 300 - 70 = 230.
  EXPECT_EQ(s.stats.tower_spending[0], 300 - 70);
  ASSERT_EQ(s.towers.size(), 2u);
  EXPECT_EQ(s.towers[0].id, first);
  EXPECT_EQ(s.towers[1].id, third);
  EXPECT_FALSE(s.grid.occupied.contains({2, 2}));
  EXPECT_EQ(error_of(s.apply(cmd::SellTower{second})), CommandError::NotFound);
  EXPECT_EQ(error_of(s.apply(cmd::SetTargetMode{second, TargetMode::Closest})), CommandError::NotFound);
  EXPECT_EQ(s.apply(cmd::SetTargetMode{third, TargetMode::Strongest}), CommandResult::ok(third));
  EXPECT_EQ(s.tower(third)->target_mode, TargetMode::Strongest);
  // Selling must also free the cell in the grid, or this placement would be refused.
  EXPECT_TRUE(place(s, 0, 2, 2).is_ok());
}

TEST(SimCommands, EarlyCallPaysWhileAWaveIsSpawningAndStopsAfterTheLast) {
  Fixture f;
  Sim s = f.b.make();
  const std::int32_t gold = s.gold;
  ASSERT_TRUE(s.apply(cmd::CallNextWave{}).is_ok());
  EXPECT_EQ(s.gold, gold);  // nothing was spawning yet
  // No tick has run since the first call, so both of that wave's enemies are still to come and the
  // early call earns its 50.
  ASSERT_TRUE(s.apply(cmd::CallNextWave{}).is_ok());
  EXPECT_EQ(s.gold, gold + 50);
  EXPECT_EQ(s.wave_runs.size(), 2u);
  EXPECT_EQ(s.wave_index, 1u);
  EXPECT_EQ(error_of(s.apply(cmd::CallNextWave{})), CommandError::NoNextWave);
  EXPECT_EQ(only<kr_sim::sim::event::WaveStarted>(s.drain_events()).size(), 2u);
}

TEST(SimCommands, CastAbilityChecksInOrderAndStartsTheCooldown) {
  Builder b;
  b.ability("rush", {kr_sim::config::AbilityEffect::GoldRush{2.0f, 5.0f}}, 10.0f);
  b.ability("horn", {kr_sim::config::AbilityEffect::WarHorn{1.5f, 5.0f}}).unlock_level = 3;
  b.ability("blizz", {kr_sim::config::AbilityEffect::Blizzard{0.5f, 4.0f}});
  b.enemy("grunt");
  b.wave({group("grunt", 1, 1.0f)});  // never called: the run stays open
  Sim s = b.make();
  EXPECT_EQ(error_of(s.apply(cmd::CastAbility{3, {}})), CommandError::UnknownAbility);
  EXPECT_EQ(error_of(s.apply(cmd::CastAbility{1, {}})), CommandError::Locked);
  ASSERT_TRUE(s.apply(cmd::CastAbility{0, {1.0f, 2.0f}}).is_ok());  // empty loadout allows all
  EXPECT_FLOAT_EQ(s.ability_cooldowns[0], 10.0f);
  EXPECT_FLOAT_EQ(s.gold_rush_mult, 2.0f);
  EXPECT_EQ(error_of(s.apply(cmd::CastAbility{0, {}})), CommandError::OnCooldown);
  // Once the list has an entry, only the listed indices may be cast. Ability 2 is unlocked and has
  // not been cast, so the loadout alone refuses it.
  s.allowed_abilities = {0};
  EXPECT_EQ(error_of(s.apply(cmd::CastAbility{2, {}})), CommandError::AbilityNotAllowed);
  const auto cast = only<kr_sim::sim::event::AbilityCast>(s.drain_events());
  // Five casts were tried and one went through; the refused ones leave no event.
  ASSERT_EQ(cast.size(), 1u);
  EXPECT_EQ(cast[0].point, (kr_sim::grid::Vec2{1.0f, 2.0f}));
  // Long enough for the cooldown of 10.0 to run out. It must stop at exactly 0 and not go below.
  run(s, 600);
  EXPECT_EQ(s.ability_cooldowns[0], 0.0f);
  s.allowed_abilities.clear();
  EXPECT_TRUE(s.apply(cmd::CastAbility{2, {}}).is_ok());
}

TEST(SimCommands, EveryCommandFailsOnceTheRunHasEnded) {
  Fixture f;
  Sim s = f.b.make();
  const std::uint32_t id = *place(s, 0, 2, 2).id();
  // Setting the lives does not end the run by itself; the tick after it notices and moves the
  // state to Lost.
  s.lives = 0;
  s.tick(dt);
  ASSERT_EQ(s.state, RunState::Lost);
  const kr_sim::sim::PlayerCommand all[] = {cmd::PlaceTower{0, {3, 3}},
                                            cmd::UpgradeTower{id},
                                            cmd::ChooseBranch{id, 0},
                                            cmd::SellTower{id},
                                            cmd::SetTargetMode{id, TargetMode::Closest},
                                            cmd::CallNextWave{},
                                            cmd::CastAbility{0, {}}};
  for (const auto& c : all) EXPECT_EQ(error_of(s.apply(c)), CommandError::NotRunning);
  // The tower is still there with its first target mode, so the refused sale and mode change had
  // no effect.
  EXPECT_EQ(s.towers.size(), 1u);
  EXPECT_EQ(s.tower(id)->target_mode, TargetMode::First);
}

TEST(SimCommands, GoldSaturatesInsteadOfWrapping) {
  Builder b;
  // A negative cost pays gold out on placing: 100 on top of INT32_MAX - 10 would overflow, so the
  // gold must stop at the maximum.
  b.tower("free", -100);
  b.enemy("grunt");
  b.wave({group("grunt", 5, 10.0f)});
  b.wave({group("grunt", 1, 1.0f)});
  Sim s = b.make();
  s.gold = INT32_MAX - 10;
  ASSERT_TRUE(place(s, 0, 1, 1).is_ok());
  EXPECT_EQ(s.gold, INT32_MAX);
  s.apply(cmd::CallNextWave{});
  // The first wave is still spawning, so this call pays its bonus onto gold that is already at the
  // maximum.
  s.apply(cmd::CallNextWave{});
  EXPECT_EQ(s.gold, INT32_MAX);
}

}  // namespace

namespace {

// Where two checks fail at once, the earlier check of the command decides.
TEST(SimCommands, TheFirstFailingCheckDecidesWhenTwoFail) {
  Fixture f;
  f.b.ability("rush", {kr_sim::config::AbilityEffect::GoldRush{2.0f, 5.0f}});
  f.b.ability("horn", {kr_sim::config::AbilityEffect::WarHorn{1.5f, 5.0f}}).unlock_level = 3;
  struct Case {
    const char* what;
    std::function<CommandResult(Sim&)> run;
    CommandError error;
  };
  // The helpers return the id of a tower at a known level, paid from the starting gold, so a case
  // must empty the gold only after calling them.
  auto level_one = [](Sim& s) { return *place(s, 0, 1, 1).id(); };
  auto level_two = [&](Sim& s) {
    const std::uint32_t id = level_one(s);
    s.apply(cmd::UpgradeTower{id});
    return id;
  };
  const Case cases[] = {
      {"cast: locked and not in the loadout", [](Sim& s) {
         s.allowed_abilities = {0};
         return s.apply(cmd::CastAbility{1, {}});
       }, CommandError::Locked},
      {"cast: locked and on cooldown", [](Sim& s) {
         // Set directly, because a locked ability cannot be cast to start its cooldown.
         s.ability_cooldowns[1] = 5.0f;
         return s.apply(cmd::CastAbility{1, {}});
       }, CommandError::Locked},
      {"cast: not in the loadout and on cooldown", [](Sim& s) {
         // The cast has to come before the loadout is narrowed; afterwards it would be refused and
         // start no cooldown.
         s.apply(cmd::CastAbility{0, {}});
         s.allowed_abilities = {1};
         return s.apply(cmd::CastAbility{0, {}});
       }, CommandError::AbilityNotAllowed},
      {"branch: level 1 and no such branch", [&](Sim& s) {
         return s.apply(cmd::ChooseBranch{level_one(s), 7});
       }, CommandError::CannotUpgrade},
      {"branch: no such branch and no gold", [&](Sim& s) {
         const std::uint32_t id = level_two(s);
         s.gold = 0;
         return s.apply(cmd::ChooseBranch{id, 7});
       }, CommandError::NotFound},
      {"upgrade: level 2 needs a branch, and no gold", [&](Sim& s) {
         // With the gold gone, NotEnoughGold would be the answer if the price were checked before
         // the level.
         const std::uint32_t id = level_two(s);
         s.gold = 0;
         return s.apply(cmd::UpgradeTower{id});
       }, CommandError::CannotUpgrade},
      {"place: locked and on the path", [](Sim& s) { return place(s, 2, 3, 5); }, CommandError::Locked},
      {"place: on the path and no gold", [](Sim& s) {
         s.gold = 0;
         return place(s, 0, 3, 5);
       }, CommandError::CannotBuild},
  };
  for (const Case& c : cases) {
    // A new sim for each case keeps the gold, loadout and cooldowns set by one from reaching the
    // next.
    Sim s = f.b.make();
    EXPECT_EQ(error_of(c.run(s)), c.error) << c.what;
  }
}

TEST(SimCommands, SellingRefundsAShareOfEverythingInvested) {
  Fixture f;
  Sim s = f.b.make();
  const std::uint32_t id = *place(s, 0, 1, 1).id();
  ASSERT_TRUE(s.apply(cmd::UpgradeTower{id}).is_ok());   // 60
  ASSERT_TRUE(s.apply(cmd::ChooseBranch{id, 0}).is_ok());  // 50
  ASSERT_EQ(s.tower(id)->invested, 75 + 60 + 50);
  const std::int32_t gold = s.gold;
  ASSERT_TRUE(s.apply(cmd::SellTower{id}).is_ok());
  EXPECT_EQ(s.gold, gold + 129);  // 185 x 0.7 = 129.5, truncated; 52 from the base cost alone
  // The cut fraction stays with the spending: 185 - 129 leaves 56, not 55.5.
  EXPECT_EQ(s.stats.tower_spending[0], 185 - 129);
}

}  // namespace
