// Which sound each simulation event makes, looked up by the configuration's ids.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/event_sounds.hpp"

namespace {

using namespace kestrune::audio;
namespace config = kr_sim::config;
namespace event = kr_sim::sim::event;
using kr_sim::grid::Vec2;
using kr_sim::sim::SimEvent;

// A battle with one tower of each kind that has its own sounds, one enemy per aura and one
// ability per effect.
kr_sim::sim::Sim battle() {
  auto cfg = std::make_shared<config::GameConfig>();
  // The position in this list is the tower type used throughout the tests, from 0 for the
  // watchtower to 5 for the plague mortar. Reordering it shifts every expected shot and hit sound.
  for (const char* id :
       {"watchtower", "catapult", "skyhunter", "arcane_spire", "frost_obelisk", "plague_mortar"}) {
    config::TowerConfig t;
    t.id = id;
    cfg->towers.push_back(t);
  }
  // Types 0 to 3 have no aura, void, boss_fire and frost, in that order. The order also matters to
  // the test of disabled towers, where the first listed enemy wins a tie.
  for (const auto& [id, aura] : std::vector<std::pair<const char*, std::optional<std::string>>>{
           {"grunt", std::nullopt}, {"wraith", "void"}, {"warlord", "boss_fire"}, {"shaman", "frost"}}) {
    config::EnemyConfig e;
    e.id = id;
    e.aura = aura;
    cfg->enemies.push_back(e);
  }
  using Effect = config::AbilityEffect;
  // The position is the ability index passed to cast(), from 0 for the meteor to 6 for the war
  // horn, so 7 is the first index without an ability.
  for (const Effect& effect :
       {Effect{Effect::Meteor{}}, Effect{Effect::Blizzard{}}, Effect{Effect::Barricade{}},
        Effect{Effect::TimeRift{}}, Effect{Effect::HolyStrike{}}, Effect{Effect::GoldRush{}},
        Effect{Effect::WarHorn{}}}) {
    config::AbilityConfig a;
    a.effect = effect;
    cfg->abilities.push_back(a);
  }
  kr_sim::sim::Sim sim;
  sim.config = cfg;
  // The count must match the number of tower kinds above, since tower_type indexes that list.
  // Tower 13, for example, is the arcane spire at (3, 0).
  for (std::uint32_t i = 0; i < 6; ++i) {
    kr_sim::sim::SimTower t;
    t.id = 10 + i;  // tower 10 + i is of type i, standing at (i, 0)
    t.tower_type = i;
    t.position = {static_cast<float>(i), 0.0f};
    sim.towers.push_back(t);
  }
  // The enemies stand one unit apart along y = 5, far from the towers along y = 0, so a source
  // close to one row is never close to the other.
  for (std::size_t type = 0; type < 4; ++type) {
    kr_sim::sim::SimEnemy e;
    e.id = 100 + static_cast<std::uint32_t>(type);  // enemy of type `type` standing at (type, 5)
    e.enemy_type = type;
    e.position = {static_cast<float>(type), 5.0f};
    e.health = 10.0f;
    sim.enemies.push_back(e);
  }
  return sim;
}

// The disabled tower is always number 10, the watchtower at (0, 0). Only the source varies,
// because that is what picks the sound.
event::TowerDisabled disabled_from(Vec2 source) {
  event::TowerDisabled e;
  e.tower = 10;
  e.duration = 2.0f;
  e.source = source;
  return e;
}

// Carries nothing but the tower's id, so both the kind of sound and its place have to come from
// looking that tower up in the simulation.
event::ProjectileLaunched shot(std::uint32_t tower) {
  event::ProjectileLaunched e;
  e.tower = tower;
  return e;
}

// Unlike a shot, a hit names the tower type and the position itself, so it does not depend on a
// tower still standing.
event::ProjectileHit hit(std::size_t tower_type, Vec2 at) {
  event::ProjectileHit e;
  e.position = at;
  e.tower_type = tower_type;
  return e;
}

// The index is passed on unchecked, which lets a test ask for an ability that does not exist.
event::AbilityCast cast(std::size_t ability) {
  event::AbilityCast e;
  e.ability = ability;
  return e;
}

// Each row gives an event and the sound it should make, where nullopt means silence. An empty
// position means the sound has no place in the world; otherwise it is the firing tower's position
// or the point of impact. Shot 99 is silent because the towers have ids 10 to 15.
TEST(EventSounds, EachEventKindMakesItsSound) {
  const auto sim = battle();
  // No tower stands here, so a matching position can only have come from the hit event.
  const Vec2 impact{3.5f, -2.0f};
  const struct {
    const char* what;
    SimEvent event;
    std::optional<EventSound> sound;
  } cases[] = {
      {"wave start", event::WaveStarted{}, EventSound{Sfx::wave_horn, {}}},
      {"kill", event::EnemyKilled{}, EventSound{Sfx::enemy_death, {}}},
      {"leak", event::EnemyLeaked{}, EventSound{Sfx::leak, {}}},
      {"shot of another kind", shot(10), EventSound{Sfx::arrow, Vec2{0, 0}}},
      {"catapult shot", shot(11), EventSound{Sfx::catapult, Vec2{1, 0}}},
      {"skyhunter shot", shot(12), EventSound{Sfx::ballista, Vec2{2, 0}}},
      {"arcane shot", shot(13), EventSound{Sfx::arcane_cast, Vec2{3, 0}}},
      {"frost shot", shot(14), EventSound{Sfx::frost_cast, Vec2{4, 0}}},
      {"mortar shot", shot(15), EventSound{Sfx::mortar, Vec2{5, 0}}},
      {"shot of a sold tower", shot(99), std::nullopt},
      {"arrow hit", hit(0, impact), EventSound{Sfx::arrow_hit, impact}},
      {"skyhunter hit", hit(2, impact), EventSound{Sfx::arrow_hit, impact}},
      {"stone hit", hit(1, impact), EventSound{Sfx::stone_impact, impact}},
      {"magic hit", hit(3, impact), EventSound{Sfx::magic_hit, impact}},
      {"ice hit", hit(4, impact), EventSound{Sfx::ice_hit, impact}},
      {"vial hit", hit(5, impact), EventSound{Sfx::vial_shatter, impact}},
      {"meteor", cast(0), EventSound{Sfx::meteor_fall, {}}},
      {"blizzard", cast(1), EventSound{Sfx::blizzard, {}}},
      {"barricade", cast(2), EventSound{Sfx::barricade_up, {}}},
      {"time rift", cast(3), EventSound{Sfx::time_rift, {}}},
      {"holy strike cast is silent", cast(4), std::nullopt},
      {"gold rush", cast(5), EventSound{Sfx::gold_rush, {}}},
      {"war horn", cast(6), EventSound{Sfx::war_horn, {}}},
      {"unknown ability", cast(7), std::nullopt},
      {"meteor impact", event::MeteorImpact{}, EventSound{Sfx::meteor_impact, {}}},
      {"enrage", event::EnemyEnraged{}, EventSound{Sfx::rage, {}}},
      {"boss phase", event::BossPhaseEntered{}, EventSound{Sfx::boss_phase, {}}},
      {"shield pulse", event::ShieldPulse{}, EventSound{Sfx::shield_pulse, {}}},
      {"death blast", event::DeathBlastExploded{}, EventSound{Sfx::blast, {}}},
      {"eruption", event::EruptionStarted{}, EventSound{Sfx::blast, {}}},
      {"barricade broken", event::BarricadeBroken{}, EventSound{Sfx::barricade_break, {}}},
      {"holy strike hit", event::HolyStrikeHit{}, EventSound{Sfx::holy_strike, {}}},
      {"spawn", event::EnemySpawned{}, std::nullopt},
      {"damage", event::EnemyDamaged{}, std::nullopt},
      {"evasion", event::AttackEvaded{}, std::nullopt},
      {"chain jump", event::ChainJump{}, std::nullopt},
      {"embers", event::TowerEmbersApplied{}, std::nullopt},
      {"pool", event::PoolCreated{}, std::nullopt},
      {"barricade placed", event::BarricadePlaced{}, std::nullopt},
      {"flood", event::FloodLevelReached{}, std::nullopt},
      {"synergy", event::SynergyFormed{}, std::nullopt},
      {"run won", event::RunWon{}, std::nullopt},
      {"run lost", event::RunLost{}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto sound = sound_for_event(c.event, sim);
    // Both sides must agree on whether there is a sound before either is read. After this,
    // checking `sound` alone is enough to know that `c.sound` holds a value too.
    ASSERT_EQ(sound.has_value(), c.sound.has_value());
    if (!sound) continue;
    EXPECT_EQ(sound->sfx, c.sound->sfx);
    EXPECT_EQ(sound->at, c.sound->at);
  }
}

// The source position is matched first against the tower itself and then against nearby enemies,
// whose aura picks the sound. At (0.005, 0) the source is practically on tower 10, which gives the
// smash. At (1, 5.6) it is 0.6 from the void enemy and still within reach, while (8, 8) is more
// than 5 from everyone and falls back to the frozen sound. At (1.5, 5) the void enemy and the fire
// boss are both 0.5 away, and the earlier one in the list decides.
TEST(EventSounds, ADisabledTowerSoundsByWhatDisabledIt) {
  const auto sim = battle();
  const struct {
    const char* what;
    Vec2 source;
    Sfx sound;
  } cases[] = {
      {"an eruption under the tower itself", {0.005f, 0.0f}, Sfx::tower_smash},
      {"an enemy without an aura", {0.0f, 5.0f}, Sfx::tower_frozen},
      {"a void enemy", {1.0f, 5.3f}, Sfx::tower_bind},
      {"a void enemy at the edge of reach", {1.0f, 5.6f}, Sfx::tower_bind},
      {"a fire boss", {2.0f, 4.5f}, Sfx::tower_smash},
      {"an enemy of another aura", {3.0f, 5.0f}, Sfx::tower_frozen},
      {"nobody near (a freezing death)", {8.0f, 8.0f}, Sfx::tower_frozen},
      {"between two enemies the first listed decides", {0.5f, 5.0f}, Sfx::tower_frozen},
      {"between void and fire, void is listed first", {1.5f, 5.0f}, Sfx::tower_bind},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto sound = sound_for_event(disabled_from(c.source), sim);
    // Unlike the other test's events, every row here must make a sound, so a missing one stops the
    // test before it is read.
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->sfx, c.sound);
    EXPECT_FALSE(sound->at) << "heard wherever the camera is";
  }
}

}  // namespace
