// Random player commands between random numbers of steps on a battle with every trait, special,
// ability and modifier; checks the invariants the presentation relies on after every step.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "../kr_sim/tests/sim_fixture.hpp"

namespace {

using namespace sim_test;
using kr_sim::config::AbilityEffect;
using kr_sim::config::AttackKind;
using kr_sim::config::ModifierKind;
using kr_sim::config::Special;
namespace cmd = kr_sim::sim::command;

// Aborting makes the fuzzer report the input as a crash, and unlike assert it still works in a
// build with NDEBUG. The message names the broken rule.
void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// The battle set-up is built on the first call and kept in a function-local static, so later
// inputs reuse it. It is handed out as const; each input plays on a Sim of its own from make.
const Builder& everything() {
  static const Builder b = [] {
    Builder b;
    auto& lvl = b.level();
    lvl.map.grid_width = 12;
    lvl.map.grid_depth = 12;
    lvl.map.waypoints = {{0, 5}, {6, 5}, {6, 10}, {11, 10}};
    // Besides one ordinary path there are two degenerate ones, a single cell and an empty list, so
    // that path code meets both.
    lvl.map.extra_paths = {{{0, 1}, {11, 1}}, {{3, 3}}, {}};
    lvl.map.shrines = {{2, 3}, {8, 8}};
    lvl.hp_ramp = 0.3f;
    lvl.modifiers.push_back(modifier(ModifierKind{ModifierKind::Eruption{0.7f, 1.5f}}));
    lvl.modifiers.push_back(
        modifier(ModifierKind{ModifierKind::Flood{{{{4, 4}}, {{5, 6}, {7, 7}}}}}, {1, 2}));
    lvl.modifiers.push_back(modifier(ModifierKind{ModifierKind::Eclipse{0.2f}}, {2}));
    // Both cells lie on path 0: [3, 5] on its first leg along row 5, [6, 7] on the leg down column
    // 6.
    lvl.modifiers.push_back(modifier(ModifierKind{ModifierKind::Terrain{{{3, 5}, {6, 7}}, 0.6f}}));
    lvl.modifiers.push_back(modifier(ModifierKind{ModifierKind::Shrines{1.2f, 1.1f}}));
    lvl.modifiers.push_back(modifier(ModifierKind{ModifierKind::TowerRange{0.9f}}));

    // Finish the fields of one enemy before adding the next: GameConfig keeps enemies in a vector,
    // and growing a vector can leave earlier references dangling. The towers below follow the same
    // order.
    auto& grunt = b.enemy("grunt", 50.0f, 1.4f, 3);
    grunt.armor = 4.0f;
    grunt.regen = 2.0f;
    auto& ghost = b.enemy("ghost", 40.0f, 1.8f, 4);
    ghost.ethereal = kr_sim::config::Ethereal{2.0f, 0.8f};
    ghost.evasion = 0.5f;
    ghost.is_flying = true;
    auto& mole = b.enemy("mole", 70.0f, 1.0f, 5);
    mole.burrow = kr_sim::config::Burrow{0.2f, 0.5f};
    mole.immune = {kr_sim::config::StatusKind::Slow};
    auto& queen = b.enemy("queen", 150.0f, 0.7f, 9);
    queen.brood = kr_sim::config::Brood{"grunt", 1.5f, 3};
    queen.heal_aura = kr_sim::config::HealAura{2.0f, 5.0f};
    queen.shield_aura = kr_sim::config::ShieldAura{2.5f, 15.0f, 2.0f};
    queen.haste_aura = kr_sim::config::HasteAura{2.0f, 1.3f};
    // Spawns nest: the first boss phase brings a queen, which broods grunts and leaves two moles
    // when she dies. New enemies thus appear in the middle of a wave, which tests the id and order
    // rules in check.
    queen.on_death_spawn = kr_sim::config::DeathSpawn{"mole", 2};
    queen.death_effect = kr_sim::config::DeathEffect{kr_sim::config::DeathEffect::FreezeTowers{3.0f, 2.0f}};
    auto& boss = b.enemy("boss", 400.0f, 0.5f, 30);
    boss.enrage = kr_sim::config::Enrage{0.3f, 1.5f};
    boss.tower_disable = kr_sim::config::TowerDisable{4.0f, 1.5f, 3.0f};
    boss.shield = 50.0f;
    kr_sim::config::BossConfig phases;
    phases.phases = {{0.7f, 1.2f, 0.2f, kr_sim::config::DeathSpawn{"queen", 1}},
                     {0.4f, 1.5f, 0.0f, std::nullopt}};
    boss.boss = phases;
    boss.death_effect = kr_sim::config::DeathEffect{kr_sim::config::DeathEffect::Embers{3.0f, 3.0f, 1.5f}};
    b.wave({group("grunt", 5, 0.5f), group("ghost", 3, 0.4f)});
    // No enemy called "nobody" is added here, so this group exercises an id that the look-up may
    // not find.
    b.wave({group("mole", 4, 0.3f), group("queen", 1, 0.0f), group("nobody", 2, 0.1f)});
    b.wave({group("boss", 1, 1.0f), group("grunt", 8, 0.2f)});

    auto& arrow = b.tower("arrow", 40, 3.5f, 2.0f, 10.0f);
    arrow.can_target_flying = true;
    arrow.specials = {{Special::Chain{3, 0.6f, 2.0f}}, {Special::VsSlowed{1.5f}}};
    kr_sim::config::BranchConfig pierce;
    pierce.id = "pierce";
    pierce.cost = 30;
    pierce.damage_mult = 1.5f;
    pierce.fire_rate_mult = 1.1f;
    pierce.range_mult = 1.1f;
    pierce.specials = {{Special::ArmorPierce{}}, {Special::Reveal{}}};
    arrow.branches.push_back(pierce);
    auto& frost = b.tower("frost", 50, 3.0f, 1.0f, 6.0f);
    frost.slow_factor = 0.4f;
    frost.splash_radius = 1.2f;
    frost.damage_type = kr_sim::config::DamageType::Magic;
    frost.specials = {{Special::Stun{0.3f}}, {Special::Vulnerable{1.3f, 2.0f}}, {Special::Burn{0.3f, 2.0f}}};
    kr_sim::config::BranchConfig acid;
    acid.id = "acid";
    acid.cost = 40;
    // Factors of 1 leave damage, fire rate and range as they are, so the branch differs by its
    // specials.
    acid.damage_mult = acid.fire_rate_mult = acid.range_mult = 1.0f;
    acid.specials = {
        {Special::Pool{0.5f, 1.0f, 3.0f}}, {Special::Contagion{}}, {Special::ArmorShred{2.0f, 2.0f}}};
    frost.branches.push_back(acid);
    auto& ray = b.tower("ray", 60, 3.0f, 1.0f, 15.0f);
    ray.attack.value = AttackKind::Beam{0.5f, 2.5f};
    ray.specials = {{Special::Split{2}}, {Special::DeathBlast{1.5f, 0.3f}}};
    ray.ground_damage_mult = 0.8f;
    auto& banner = b.tower("banner", 45, 2.5f, 1.0f, 0.0f);
    banner.attack.value = AttackKind::Support{1.2f, 1.1f, 1.2f};
    // Zero projectile speed is an edge case for movement code; check would catch a position that
    // became infinite or NaN.
    b.tower("slug", 20, 2.0f, 0.0f, 5.0f).projectile_speed = 0.0f;
    kr_sim::config::SynergyConfig syn;
    syn.id = "frostbite";
    syn.tower = "arrow";
    syn.partner = "frost";
    syn.anti_air = true;
    syn.specials = {{Special::BonusVsAir{1.5f}}};
    b.cfg.synergies.push_back(syn);

    // One ability follows for each alternative of AbilityEffect; a new alternative needs a line
    // here to be played.
    b.ability("meteor", {AbilityEffect::Meteor{80.0f, 2.0f, 0.6f}}, 3.0f);
    b.ability("blizzard", {AbilityEffect::Blizzard{0.5f, 3.0f}}, 4.0f);
    b.ability("wall", {AbilityEffect::Barricade{60.0f, 5.0f}}, 2.0f);
    b.ability("rift", {AbilityEffect::TimeRift{2.0f, 1.5f}}, 3.0f);
    b.ability("holy", {AbilityEffect::HolyStrike{4, 30.0f}}, 2.0f);
    b.ability("rush", {AbilityEffect::GoldRush{2.0f, 4.0f}}, 5.0f);
    b.ability("horn", {AbilityEffect::WarHorn{1.5f, 3.0f}}, 5.0f);
    return b;
  }();
  return b;
}

// Enemies, towers, projectiles, pools and barricades draw ids from one counter, so a single set,
// rebuilt on each call, finds a clash between kinds as well as within one. Zero is not a valid id,
// and next_id is the first one not yet issued.
void check(const Sim& s) {
  std::set<std::uint32_t> ids;
  auto add = [&](std::uint32_t id) {
    require(id > 0 && id < s.next_id, "id within the issued range");
    require(ids.insert(id).second, "ids unique across kinds");
  };
  for (const auto& e : s.enemies) {
    add(e.id);
    require(std::isfinite(e.position.x) && std::isfinite(e.position.z), "enemy position finite");
    // Only NaN is refused here; an infinite or negative value passes.
    require(!std::isnan(e.health) && !std::isnan(e.shield), "enemy health is a number");
  }
  // Ids must rise strictly, so removal has to keep the order. Filling the gap of 3 in 3, 5, 9 with
  // the last entry would give 9, 5 and fail.
  for (std::size_t i = 1; i < s.enemies.size(); ++i)
    require(s.enemies[i - 1].id < s.enemies[i].id, "spawn order");
  for (const auto& t : s.towers) add(t.id);
  for (const auto& p : s.projectiles) {
    add(p.id);
    require(std::isfinite(p.position.x) && std::isfinite(p.position.z), "projectile position finite");
  }
  for (const auto& p : s.pools) add(p.id);
  for (const auto& b : s.barricades) add(b.id);
  require(s.pools.size() <= Sim::max_pools, "pool cap");
  require(s.enemies.size() <= Sim::max_enemies, "enemy cap");
  if (s.state == kr_sim::sim::RunState::Running) require(s.lives >= 1, "a running battle has lives");
  if (s.state == kr_sim::sim::RunState::Lost) require(s.lives == 0, "a lost battle has none");
}

}  // namespace

// Byte 0 picks the difficulty, 0 to 2, and an empty input takes 1. After it, each round reads an
// operation byte, an id byte and then the operands of that operation.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Sim s = everything().make(0, size > 0 ? static_cast<std::uint8_t>(data[0] % 3) : 1);
  std::size_t i = 1;
  // Past the end this yields 0, so a command cut short is completed with zeros. Each round uses up
  // at least one byte, which ends the loop.
  auto next = [&]() -> std::uint8_t { return i < size ? data[i++] : 0; };
  while (i < size && s.state == kr_sim::sim::RunState::Running) {
    const std::uint8_t op = next();
    // The range goes past the issued ids on purpose: with next_id 5 it gives 0 to 6, of which 0, 5
    // and 6 belong to nothing. Others may name an enemy or projectile instead of a tower.
    const std::uint32_t id = next() % (s.next_id + 2);
    kr_sim::sim::PlayerCommand c = cmd::CallNextWave{};
    switch (op % 9) {
      // Columns and rows run from 0 to 13 on a grid of 12, so 12 and 13 fall outside. Braces
      // evaluate left to right, which ties each byte to a fixed operand.
      case 0: c = cmd::PlaceTower{next() % 6u, {next() % 14u, next() % 14u}}; break;
      case 1: c = cmd::UpgradeTower{id}; break;
      case 2: c = cmd::ChooseBranch{id, next() % 2u}; break;
      case 3: c = cmd::SellTower{id}; break;
      case 4: c = cmd::SetTargetMode{id, static_cast<kr_sim::sim::TargetMode>(next() % 3)}; break;
      case 5: c = cmd::CallNextWave{}; break;
      case 6:
        // Each coordinate runs from -16 to 15.875 in steps of an eighth; byte 128 gives 0.
        c = cmd::CastAbility{
            next() % 8u,
            {static_cast<float>(next()) / 8.0f - 16.0f, static_cast<float>(next()) / 8.0f - 16.0f}};
        break;
      // Operations 7 and 8 advance time by 1 to 120 ticks. The inner loop does not stop when the
      // battle ends, so ticks on a finished battle are checked too.
      default: {
        const int ticks = 1 + next() % 120;
        for (int t = 0; t < ticks; ++t) {
          s.tick(dt);
          check(s);
        }
        s.drain_events();
        // Goes on with the outer while loop, so the CallNextWave that c starts with is not applied
        // after ticks.
        continue;
      }
    }
    // Taken before apply, to compare after a refusal. Only gold and the number of towers are
    // compared, not the state of each tower.
    const std::int32_t gold = s.gold;
    const std::size_t towers = s.towers.size();
    const auto result = s.apply(c);
    if (!result.is_ok()) require(s.gold == gold && s.towers.size() == towers, "a refusal changes nothing");
    check(s);
  }
  return 0;
}
