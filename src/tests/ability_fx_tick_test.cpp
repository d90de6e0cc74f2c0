// The effects of holy strike, time rift, gold rush and war horn.
#include "visuals/ability_fx/tick.hpp"

#include "ability_fx_fixture.hpp"

#include <glm/geometric.hpp>

namespace {

using ability_fx_test::ability_of;
using ability_fx_test::Fixture;
using kestrune::visuals::vfx::VfxParticle;
using kr_sim::config::AbilityEffect;
namespace event = kr_sim::sim::event;

// The point defaults to the origin, since gold rush and war horn are checked at enemies and towers
// and not at the cast point.
event::AbilityCast cast(std::size_t ability, float x = 0.0f, float z = 0.0f) {
  return {.ability = ability, .point = {x, z}};
}

// Counts instead of answering yes or no, because the glints over an enemy share one point and the
// tests expect exactly two there. The tolerance absorbs float rounding in the computed heights.
std::size_t sprites_at(Fixture& f, glm::vec3 p) {
  std::size_t n = 0;
  for (const VfxParticle& s : f.vfx().additive_sprites) n += glm::distance(s.position, p) < 1e-4f;
  return n;
}

// The flash every burst starts with lies exactly on its point.
bool flash_at(Fixture& f, glm::vec3 p) {
  // The cell test keeps other particles that happen to start on the point from passing as the
  // flash.
  for (const VfxParticle& s : f.vfx().additive_particles)
    if (s.cell == 1 && glm::distance(s.position, p) < 1e-4f) return true;
  return false;
}

// Leaves out additive_sprites, so the lasting glints and glows never count as a burst.
std::size_t particles(Fixture& f) { return f.vfx().additive_particles.size() + f.vfx().blended_particles.size(); }

TEST(GoldRushViews, GlintsShineOverEveryVisibleLivingEnemyWhileTheRushLasts) {
  Fixture f;
  f.add_enemy(1, {1.0f, 0.5f, 0.0f}, 2.0f);
  f.add_enemy(2, {2.0f, 0.5f, 0.0f}).is_burrowed = true;
  auto& revealed = f.add_enemy(3, {3.0f, 0.5f, 0.0f});
  revealed.is_burrowed = revealed.is_revealed = true;
  f.add_enemy(4, {4.0f, 0.5f, 0.0f}).health = 0.0f;
  // Enemy 5 is alive in the simulation but loses its view mapping, so it must get no glints. The
  // total of 4 below is two each for enemies 1 and 3 and leaves no room for it.
  f.add_enemy(5, {5.0f, 0.5f, 0.0f});
  f.entities().enemies.erase(5);
  f.sim().gold_rush_timer = 3.0f;
  f.frame();
  EXPECT_EQ(sprites_at(f, {1.0f, 0.5f + 0.85f * 2.0f, 0.0f}), 2u) << "0.85 of the bar height up";
  EXPECT_EQ(sprites_at(f, {2.0f, 1.35f, 0.0f}), 0u) << "underground";
  EXPECT_EQ(sprites_at(f, {3.0f, 1.35f, 0.0f}), 2u) << "revealed";
  EXPECT_EQ(sprites_at(f, {4.0f, 1.35f, 0.0f}), 0u) << "dead";
  EXPECT_EQ(f.vfx().additive_sprites.size(), 4u);
  // One frame with the timer at zero must leave the list empty, so the sprites may not linger from
  // the frame before.
  f.sim().gold_rush_timer = 0.0f;
  f.frame();
  EXPECT_TRUE(f.vfx().additive_sprites.empty());
}

TEST(GoldRushViews, TheCastBurstsOverEveryLivingEnemyBurrowedOrNot) {
  {
    Fixture f;
    f.sim().gold_rush_timer = 3.0f;
    f.frame({cast(ability_of<AbilityEffect::GoldRush>())});
    EXPECT_EQ(particles(f), 0u) << "no enemy, an empty burst";
  }
  Fixture f;
  // Burrowing hides the lasting glints but not the cast burst, which appears at 0 + 0.85 above the
  // enemy.
  f.add_enemy(7, {2.0f, 0.0f, 1.0f}).is_burrowed = true;
  f.frame({cast(ability_of<AbilityEffect::GoldRush>())});
  EXPECT_TRUE(flash_at(f, {2.0f, 0.85f, 1.0f}));
}

TEST(GoldRushViews, CoinsFlyWhereAKilledEnemyFell) {
  Fixture f;
  f.add_enemy(3, {1.0f, 0.4f, -2.0f});
  f.sim().gold_rush_timer = 2.0f;
  f.remove_enemy(3);  // the simulation has let it go; its view is still mapped this frame
  f.frame({event::EnemyKilled{.enemy = 3}});
  // The coins start 0.3 below the glint height: 0.4 + 0.85 - 0.3 = 0.95.
  EXPECT_TRUE(flash_at(f, {1.0f, 0.4f + 0.85f - 0.3f, -2.0f}));

  Fixture quiet;
  quiet.add_enemy(3, {1.0f, 0.4f, -2.0f});
  quiet.remove_enemy(3);
  quiet.frame({event::EnemyKilled{.enemy = 3}});
  EXPECT_EQ(particles(quiet), 0u) << "no rush, no coins";
}

TEST(WarHornViews, TowersWithAViewAndATurretTopGlowAndBurst) {
  Fixture f;
  // The turret top is at y = 1.4, and both burst and glow are expected 0.3 above it, at 1.7.
  f.add_tower(1, 2.0f, 3.0f, true, {2.0f, 1.4f, 3.0f});
  f.add_tower(2, -2.0f, 0.0f, false);
  kr_sim::sim::SimTower unseen;  // placed this frame: no view yet
  unseen.id = 3;
  unseen.position = {5.0f, 5.0f};
  f.sim().towers.push_back(unseen);
  f.sim().war_horn_timer = 5.0f;
  f.frame({cast(ability_of<AbilityEffect::WarHorn>())});
  const glm::vec3 turret{2.0f, 1.7f, 3.0f};
  EXPECT_TRUE(flash_at(f, turret));
  EXPECT_EQ(sprites_at(f, turret), 1u);
  EXPECT_EQ(f.vfx().additive_sprites.size(), 1u) << "the other two towers are skipped";
  f.sim().war_horn_timer = 0.0f;
  f.frame();
  EXPECT_EQ(sprites_at(f, turret), 0u);
}

TEST(AbilityTickViews, HolyStrikeAndRiftShowAndUnknownAbilitiesDoNot) {
  Fixture f;
  // Taken before the strike so that only the trails it adds are measured.
  const std::size_t trails = f.vfx().trails.size();
  f.frame({event::HolyStrikeHit{.position = {1.0f, 1.0f}}});
  EXPECT_EQ(f.vfx().trails.size(), trails + 2) << "the bolt and its core";
  // The baseline is read after the strike, so its particles cannot be mistaken for an effect of
  // the unknown ability index that follows.
  const std::size_t before = particles(f);
  f.frame({cast(9999)});
  EXPECT_EQ(particles(f), before);
  f.frame({cast(ability_of<AbilityEffect::TimeRift>(), 3.0f, 3.0f)});
  EXPECT_GT(particles(f), before);
}

}  // namespace
