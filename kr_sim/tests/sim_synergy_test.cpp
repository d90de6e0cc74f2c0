/*
 * The tests place towers and then read the links, factors and specials that the Sim stores on the
 * tower that gains from a synergy. pair() supplies the common configuration, in which an archer
 * gains from a nearby mage. Links are followed as partners are placed, sold and replaced, with the
 * event queue drained between stages so that each check sees only the events of its own stage.
 */
#include <gtest/gtest.h>

#include "sim_fixture.hpp"

namespace {

using namespace sim_test;
using kr_sim::config::Special;
namespace cmd = kr_sim::sim::command;
namespace ev = kr_sim::sim::event;

// Type 0 is the archer and type 1 the mage; tests that add a tower get type 2.
Builder pair() {
  Builder b;
  b.tower("archer");
  b.tower("mage");
  kr_sim::config::SynergyConfig s;
  s.id = "volley";
  s.tower = "archer";
  s.partner = "mage";
  s.cells = 2;
  s.damage_mult = 1.5f;
  s.range_mult = 1.2f;
  s.specials = {{Special::Burn{0.1f, 2.0f}}};
  s.anti_air = true;
  b.cfg.synergies.push_back(s);
  return b;
}

// Reach is counted per axis, not as a straight line. From (1, 1) the cell (3, 3) is 2 away on both
// axes and links, though it lies about 2.83 off, while (4, 1) is 3 away on one axis and does not.
TEST(SimSynergy, PartnersWithinTheSquareLinkTheTowerSideOnly) {
  struct Case {
    std::size_t x, z;
    bool linked;
  };
  for (const Case c : {Case{3, 1, true}, Case{3, 3, true}, Case{4, 1, false}, Case{1, 4, false}}) {
    Builder b = pair();
    Sim s = b.make();
    const std::uint32_t archer = *place(s, 0, 1, 1).id();
    const std::uint32_t mage = *place(s, 1, c.x, c.z).id();
    EXPECT_EQ(!s.tower(archer)->synergy_links.empty(), c.linked) << c.x << "," << c.z;
    EXPECT_TRUE(s.tower(mage)->synergy_links.empty());
    if (c.linked) {
      const auto formed = only<ev::SynergyFormed>(s.drain_events());
      ASSERT_EQ(formed.size(), 1u);
      EXPECT_EQ(formed[0].tower, archer);  // the existing tower-side tower
      EXPECT_EQ(formed[0].partner, mage);
      const auto& t = *s.tower(archer);
      EXPECT_EQ(t.synergy_damage_mult, 1.5f);
      EXPECT_EQ(t.synergy_range_mult, 1.2f);
      EXPECT_TRUE(t.anti_air);
      EXPECT_TRUE(t.hits_air());
      EXPECT_EQ(t.synergy_specials.size(), 1u);
    }
  }
}

TEST(SimSynergy, ALinkKeepsItsPartnerAndMovesSilentlyWhenItIsSold) {
  Builder b = pair();
  Sim s = b.make();
  const std::uint32_t archer = *place(s, 0, 2, 2).id();
  const std::uint32_t first = *place(s, 1, 3, 2).id();
  const std::uint32_t second = *place(s, 1, 1, 2).id();
  // Both mages are in reach, but the link stays with the one placed first.
  EXPECT_EQ(s.tower(archer)->synergy_links[0].partner, first);
  // Clears the event of the first link, so the check after the sale sees only what the sale
  // caused.
  s.drain_events();
  s.apply(cmd::SellTower{first});
  EXPECT_EQ(s.tower(archer)->synergy_links[0].partner, second);
  EXPECT_TRUE(only<ev::SynergyFormed>(s.drain_events()).empty());
  s.apply(cmd::SellTower{second});
  EXPECT_TRUE(s.tower(archer)->synergy_links.empty());
  EXPECT_EQ(s.tower(archer)->synergy_damage_mult, 1.0f);
  EXPECT_FALSE(s.tower(archer)->anti_air);
  // With no link left, a new partner counts as a fresh synergy and is announced again.
  place(s, 1, 3, 3);
  EXPECT_EQ(only<ev::SynergyFormed>(s.drain_events()).size(), 1u);
}

TEST(SimSynergy, PreviewShowsBothSides) {
  Builder b = pair();
  Sim s = b.make();
  const std::uint32_t archer = *place(s, 0, 2, 2).id();
  const auto as_mage = s.synergy_preview(1, 3, 3, false, 0);
  ASSERT_EQ(as_mage.size(), 1u);
  EXPECT_EQ(as_mage[0], (kr_sim::sim::SynergyPreview{0, archer, false}));
  // A second archer would gain nothing, since no mage stands on the board. The next line asks
  // about a type that is not configured and also gets an empty answer.
  EXPECT_TRUE(s.synergy_preview(0, 3, 3, false, 0).empty());
  EXPECT_TRUE(s.synergy_preview(7, 3, 3, false, 0).empty());
}

TEST(SimSynergy, LinkedSpecialsRideOnProjectiles) {
  Builder b = pair();
  b.enemy("post", 100.0f, 0.0f);
  b.wave({group("post", 1, 1000.0f)});
  b.cfg.towers[1].range = 0.0f;  // only the archer shoots
  Sim s = b.make();
  place(s, 0, 4, 4);
  place(s, 1, 4, 3);
  s.spawn_enemy(0, 0, 0, 4.5f);
  s.tick(dt);
  // The archer's 10 damage times 1.5 gives 15. The burn has started but takes no health yet in the
  // step of the hit.
  EXPECT_FLOAT_EQ(s.enemies[0].health, 100.0f - 15.0f);
  // The archer type has no specials of its own, so the burn can only come from the link.
  EXPECT_GT(s.enemies[0].burn_timer, 0.0f);
}

}  // namespace

namespace {

TEST(SimSynergy, TwoSynergiesOnOneTowerMultiply) {
  Builder b = pair();
  b.tower("priest");
  kr_sim::config::SynergyConfig second;
  second.id = "blessing";
  second.tower = "archer";
  // The reach is left at its default, which covers the neighbouring cell used below.
  second.partner = "priest";
  second.damage_mult = 1.2f;
  second.range_mult = 1.5f;
  second.fire_rate_mult = 2.0f;
  b.cfg.synergies.push_back(second);
  Sim s = b.make();
  const std::uint32_t archer = *place(s, 0, 2, 2).id();
  ASSERT_TRUE(place(s, 1, 3, 2).is_ok());
  ASSERT_TRUE(place(s, 2, 2, 3).is_ok());
  const auto* t = s.tower(archer);
  ASSERT_EQ(t->synergy_links.size(), 2u);
  EXPECT_EQ(t->synergy_damage_mult, 1.5f * 1.2f);
  EXPECT_EQ(t->synergy_range_mult, 1.2f * 1.5f);
  // The first synergy sets no fire rate factor, so the second one's passes through unchanged.
  EXPECT_EQ(t->synergy_fire_rate_mult, 2.0f);
}

}  // namespace
