// What a projectile's arrival deals: the factors against slowed and flying enemies, and splash,
// which neither rolls evasion nor chains.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "sim_fixture.hpp"

namespace {

using namespace sim_test;
using kr_sim::config::Special;
namespace ev = kr_sim::sim::event;

// Rows are filled by position, so the order of the fields matters. Only the expected amount comes
// without a default or an empty state.
struct Shot {
  const char* what;
  std::vector<kr_sim::config::Special> specials;
  std::optional<float> air_damage_mult;
  float splash = 0.0f;
  bool flying = false;
  bool slowed = false;
  float amount;  // of the first EnemyDamaged, from a damage of 10
};

TEST(SimProjectiles, HitFactorsForSlowedAndFlyingTargets) {
  const Shot shots[] = {
      {"vs slowed on a slowed enemy", {{Special::VsSlowed{2.0f}}}, {}, 0.0f, false, true, 20.0f},
      {"vs slowed on another", {{Special::VsSlowed{2.0f}}}, {}, 0.0f, false, false, 10.0f},
      {"largest bonus vs air", {{Special::BonusVsAir{3.0f}}, {Special::BonusVsAir{2.0f}}}, {}, 0.0f, true, false,
       30.0f},
      {"bonus vs air and the type's air factor", {{Special::BonusVsAir{3.0f}}}, 0.5f, 0.0f, true, false, 15.0f},
      {"air factor alone", {}, 0.5f, 0.0f, true, false, 5.0f},
      {"air factors leave ground targets", {{Special::BonusVsAir{3.0f}}}, 0.5f, 0.0f, false, false, 10.0f},
      {"splash on a flyer", {{Special::BonusVsAir{2.0f}}}, {}, 1.0f, true, false, 20.0f},
      {"splash on a slowed flyer", {{Special::BonusVsAir{2.0f}}, {Special::VsSlowed{1.5f}}}, {}, 1.0f, true, true,
       30.0f},
  };
  for (const Shot& shot : shots) {
    Builder b;
    // Speed 0 keeps the target in place, and 1000 health lets it outlive the hit.
    b.enemy("target", 1000.0f, 0.0f).is_flying = shot.flying;
    auto& gun = b.tower("gun");
    gun.specials = shot.specials;
    gun.air_damage_mult = shot.air_damage_mult;
    gun.splash_radius = shot.splash;
    gun.can_target_flying = true;
    Sim s = b.make();
    ASSERT_TRUE(place(s, 0, 4, 4).is_ok());
    // Distance 4 lies on column 4 of row 5, one cell from the tower at (4, 4).
    spawn(s, 0, 4.0f);
    if (shot.slowed) {
      // The slow is set directly, so no second tower is needed; its timer far outlasts the single
      // step.
      s.enemies[0].slow_amount = 0.1f;
      s.enemies[0].slow_timer = 100.0f;
    }
    s.tick(dt);
    const auto hits = only<ev::EnemyDamaged>(s.drain_events());
    ASSERT_FALSE(hits.empty()) << shot.what;
    EXPECT_EQ(hits[0].amount, shot.amount) << shot.what;
  }
}

TEST(SimProjectiles, SplashIgnoresEvasionAndNeverChains) {
  Builder b;
  // If evasion were rolled, five hits in a row would have a chance of only 0.1^5, one in 100000.
  // The unchanged rng_state below shows that no number was drawn at all.
  b.enemy("dodger", 1000.0f, 0.0f).evasion = 0.9f;
  auto& mortar = b.tower("mortar");
  mortar.splash_radius = 1.0f;
  mortar.specials = {{Special::Chain{3, 0.5f, 5.0f}}};
  Sim s = b.make();
  ASSERT_TRUE(place(s, 0, 4, 4).is_ok());
  spawn(s, 0, 4.0f);
  spawn(s, 0, 2.0f);  // behind the target: within chain range, outside the splash
  const std::uint64_t rng = s.rng_state;
  std::size_t hits = 0;
  // 300 steps are 5 seconds, which at one shot a second makes five shots, the first at once.
  for (int i = 0; i < 300; ++i) {
    s.tick(dt);
    const auto events = s.drain_events();
    EXPECT_TRUE(only<ev::AttackEvaded>(events).empty());
    EXPECT_TRUE(only<ev::ChainJump>(events).empty());
    hits += only<ev::EnemyDamaged>(events).size();
  }
  EXPECT_EQ(hits, 5u);  // one shot a second, each on the target alone
  EXPECT_EQ(s.rng_state, rng);
  // This enemy is also in the tower's range, about 2.24 away against 3, so its full health shows
  // too that the tower kept to the one further along the path.
  EXPECT_EQ(s.enemies[1].health, 1000.0f);
}

}  // namespace
