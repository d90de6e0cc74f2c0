/*
 * Runs the beam, support and pool effect systems in headless apps and checks the particles, beams
 * and sounds they produce. A test puts towers or events into the resources the systems read, with
 * SimEntities mapping ids to view entities, runs one or more frames and then reads Vfx and the
 * sound messages. Vfx gathers output over frames, so it is cleared before a frame whose output is
 * counted. Time moves by a fixed quarter of a second per frame, which lets frame counts stand for
 * seconds.
 */
#include "visuals/tower_fx/tower_fx.hpp"

#include "visuals/vfx/presets/projectile.hpp"
#include "visuals/vfx/presets/tower.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace engine::prelude;
using namespace kestrune;
using kr_sim::sim::SimTower;
using visuals::tower_fx::pulse_color;
using visuals::tower_fx::pulse_ring;

TEST(TowerFx, PulseRingsGrowFromTheirRangeInTheirVariantsColour) {
  const visuals::vfx::EmitterSpec ring = pulse_ring(21, 4.0f);
  EXPECT_NEAR(ring.size.x, 1.14f, 1e-5f);
  // The end size is a factor on the start size: 7.98 / 1.14 = 7. The ring so ends just under twice
  // its range of 4.
  EXPECT_NEAR(ring.size.x * ring.end_size, 7.98f, 1e-4f);
  EXPECT_EQ(ring.kind, visuals::vfx::ParticleKind::Ground);
  EXPECT_EQ(ring.count, 1u);
  struct Case {
    std::uint8_t variant;
    glm::vec4 color;
  };
  // Variants 21 and 23 share one colour, and 3 gets the same one as 18. The comparison is exact,
  // so these constants have to match to the last bit.
  for (const Case& c : {Case{19, {3.325f, 2.8f, 3.5f, 1.28f}}, Case{20, {4.9f, 2.205f, 0.49f, 1.44f}},
                        Case{23, {0.336f, 0.672f, 1.12f, 0.32f}}, Case{21, {0.336f, 0.672f, 1.12f, 0.32f}},
                        Case{18, {4.2f, 3.024f, 1.05f, 1.44f}}, Case{3, {4.2f, 3.024f, 1.05f, 1.44f}}}) {
    EXPECT_EQ(pulse_color(c.variant), c.color) << int(c.variant);
  }
  // The ring fades by alpha alone: its end colour keeps the red, green and blue of variant 21
  // while 0.32 goes to 0.
  EXPECT_EQ(ring.ramp.end, glm::vec4(0.336f, 0.672f, 1.12f, 0.0f));
}

// Towers with views and turret tops, an enemy view, and the three effect systems.
class TowerFxSystems : public ::testing::Test {
 protected:
  void SetUp() override {
    app.add_plugins(HeadlessPlugins{});
    app.insert_resource(TimeUpdateStrategy::manual_duration(seconds(0.25)));
    kr_sim::sim::Sim sim;
    sim.config = std::make_shared<kr_sim::config::GameConfig>();
    app.insert_resource(std::move(sim));
    app.init_resource<sim_bridge::FrameEvents>();
    app.init_resource<sim_bridge::SimEntities>();
    app.init_resource<visuals::vfx::Vfx>();
    app.add_message<audio::PlaySfxAt>();
    // The chain fixes the order, so beams are handled before support effects in each frame.
    app.add_systems(Update, chain(system(visuals::tower_fx::draw_tower_beams, "draw_tower_beams"),
                                  system(visuals::tower_fx::support_tower_fx, "support_tower_fx")));
    app.update();
  }
  kr_sim::sim::Sim& sim() { return *app.world().resource_mut<kr_sim::sim::Sim>(); }
  // Builds both sides of a tower: the view with its id in SimEntities and, if wanted, a turret
  // with one muzzle, then the simulation's own record. Use the returned reference before adding
  // another tower, because growing the container may move its elements.
  SimTower& tower(std::uint32_t id, glm::vec2 at, kr_sim::config::AttackKind attack, bool with_turret = true) {
    SimTower t;
    t.id = id;
    t.position = {at.x, at.y};
    t.attack = attack;
    t.range = 4.0f;
    // The simulation is flat: its y becomes the world's z, and height is set separately.
    const Entity view = app.world().spawn(Transform::from_xyz(at.x, 0.5f, at.y));
    app.world().resource_mut<sim_bridge::SimEntities>()->towers.emplace(id, view);
    if (with_turret) {
      const glm::vec3 rest{at.x, 1.5f, at.y};
      // The turret is tied to its tower through the view entity in TurretTop, not through the
      // tower's id.
      app.world().spawn(Transform::from_translation(rest), towers::TurretTop{view}, towers::Recoil{rest, 0.0f},
                        visuals::tower_models::make_weapon_rig({{0.0f, 0.42f, 0.17f}}, 19));
    }
    return sim().towers.emplace_back(t);
  }
  void enemy(std::uint32_t id, glm::vec3 at) {
    enemies::Enemy e;
    e.bar_height = 1.2f;
    // Just a view and its id are made. Nothing is added to Sim, so a beam has to find its target
    // through this map.
    app.world().resource_mut<sim_bridge::SimEntities>()->enemies.emplace(id, app.world().spawn(Transform::from_translation(at), e));
  }
  std::size_t ignitions() {
    std::size_t n = 0;
    // The cursor is a member and keeps its place between calls, so each call counts the messages
    // sent since the previous one.
    for (const audio::PlaySfxAt& s : read_messages(*app.world().resource<Messages<audio::PlaySfxAt>>(), cursor)) {
      n += s.sfx == audio::Sfx::beam_ignite;
    }
    return n;
  }
  const visuals::vfx::Vfx& vfx() { return *app.world().resource<visuals::vfx::Vfx>(); }
  void clear_vfx() {
    auto v = app.world().resource_mut<visuals::vfx::Vfx>();
    v->beams.clear();
    v->additive_particles.clear();
    v->blended_particles.clear();
    v->additive_sprites.clear();
    v->blended_sprites.clear();
  }

  App app;
  std::size_t cursor = 0;
};

TEST_F(TowerFxSystems, ABeamIgnitesOnceAndBurnsEveryTarget) {
  SimTower& t = tower(1, {0.0f, 0.0f}, {kr_sim::config::AttackKind::Beam{0.5f, 3.0f}});
  enemy(7, {2.0f, 0.3f, 0.0f});
  enemy(8, {0.0f, 0.3f, 2.0f});
  t.beam_targets = {7, 8};
  app.update();
  // Two targets but one sound: ignition belongs to the tower, not to each of its beams.
  EXPECT_EQ(ignitions(), 1u);
  const std::size_t beams = vfx().beams.size();
  EXPECT_GT(beams, 0u);
  clear_vfx();
  app.update();
  EXPECT_EQ(ignitions(), 0u) << "still beaming";
  // One frame without targets is enough for the tower to count as no longer beaming, so the next
  // target ignites it anew.
  sim().towers[0].beam_targets.clear();
  app.update();
  sim().towers[0].beam_targets = {7};
  app.update();
  EXPECT_EQ(ignitions(), 1u) << "a new beam after a pause ignites again";
}

TEST_F(TowerFxSystems, ABeamTowerWithoutItsTurretDrawsNothingAndDoesNotCountAsBeaming) {
  // An idle tower made first has a turret: its muzzle must not be taken for the other's.
  tower(2, {3.0f, 0.0f}, {kr_sim::config::AttackKind::Beam{0.5f, 3.0f}});
  SimTower& t = tower(1, {0.0f, 0.0f}, {kr_sim::config::AttackKind::Beam{0.5f, 3.0f}}, false);
  enemy(7, {2.0f, 0.3f, 0.0f});
  // The record has a valid target with a view, so the missing turret is the one thing that keeps
  // the beam from being drawn.
  t.beam_targets = {7};
  app.update();
  EXPECT_EQ(ignitions(), 0u);
  EXPECT_TRUE(vfx().beams.empty());
}

TEST_F(TowerFxSystems, SupportTowersLinkEveryOtherTowerInReachAndPulseEveryTwoAndAHalfSeconds) {
  // The range is 4 for each tower. From tower 1 the others are 3, 4, 5 and 2 away, so the edge
  // counts as in reach. From tower 3 just tower 1 is near enough; tower 2 is 5 away and tower 5 is
  // 6.
  tower(1, {0.0f, 0.0f}, {kr_sim::config::AttackKind::Support{1.2f, 1.1f, 1.1f}});
  tower(2, {3.0f, 0.0f}, {});                                                 // in reach
  tower(3, {0.0f, -4.0f}, {kr_sim::config::AttackKind::Support{1.2f, 1.1f, 1.1f}});  // in reach, at the edge
  tower(4, {5.0f, 0.0f}, {});                                                 // out of reach
  tower(5, {0.0f, 2.0f}, {}).disabled_timer = 3.0f;                           // disabled, still linked
  clear_vfx();
  app.update();
  // Tower 1 links to 2, 3 and 5; tower 3 links to 1.
  visuals::vfx::Vfx one;
  // A link may consist of several beams. Drawing one into a separate Vfx gives the number per
  // link, so the checks below hold when the preset changes its make-up.
  visuals::vfx::tower_link_beam(one, 19, {0, 0, 0}, {1, 0, 0}, 0.0f, 0.0f);
  ASSERT_GT(one.beams.size(), 0u);
  const std::size_t links = vfx().beams.size();
  EXPECT_EQ(links, 4 * one.beams.size());
  std::size_t rings = 0;
  // Rings are told apart from other additive particles by their Ground kind.
  for (const auto& p : vfx().additive_particles) rings += p.kind == visuals::vfx::ParticleKind::Ground;
  EXPECT_EQ(rings, 2u) << "both support towers pulse at once";
  // A disabled support tower neither links nor pulses.
  sim().towers[0].disabled_timer = 1.0f;
  clear_vfx();
  app.update();
  // Being disabled stops a tower from sending links, not from receiving them: tower 3 still links
  // to the disabled tower 1.
  EXPECT_EQ(vfx().beams.size(), one.beams.size()) << "only tower 3's link to tower 1 is left";
  // Tower 3 pulses again 2.5 s (ten frames) after its first ring.
  for (int i = 0; i < 8; ++i) {
    // The rings came in the first counted frame and the disabled check used the second. These
    // eight are frames 3 to 10, from 0.5 s to 2.25 s after the rings; frame 11 falls on 2.5 s.
    clear_vfx();
    app.update();
    for (const auto& p : vfx().additive_particles) EXPECT_NE(p.kind, visuals::vfx::ParticleKind::Ground) << i;
  }
  clear_vfx();
  app.update();
  rings = 0;
  for (const auto& p : vfx().additive_particles) rings += p.kind == visuals::vfx::ParticleKind::Ground;
  // Tower 1 still has its disabled timer, so the one ring is tower 3's.
  EXPECT_EQ(rings, 1u);
}

}  // namespace

namespace {

// Reduces a pool to its particles' start colours, in order, so that two looks can be compared by
// colour alone.
std::vector<glm::vec4> start_colours(const std::vector<visuals::vfx::VfxParticle>& pool) {
  std::vector<glm::vec4> out;
  for (const auto& p : pool) out.push_back(p.ramp.start);
  return out;
}

// The first `n` entries of `v`.
std::vector<glm::vec4> head(const std::vector<glm::vec4>& v, std::size_t n) {
  // A pool shorter than n is returned whole, so the comparison then fails on length instead of
  // reading past the end.
  return {v.begin(), v.begin() + static_cast<std::ptrdiff_t>(std::min(n, v.size()))};
}

// A pool of an acid mortar: the event names only the kind, so it splashes as the base mortar.
TEST(TowerFxPools, APoolSplashesInItsKindsBaseLook) {
  App app;
  app.add_plugins(HeadlessPlugins{});
  app.insert_resource(TimeUpdateStrategy::manual_duration(seconds(0.25)));
  auto config = std::make_shared<kr_sim::config::GameConfig>();
  kr_sim::config::TowerConfig mortar;
  mortar.id = "plague_mortar";
  // The event's tower_type of 0 is this tower's index in the config.
  config->towers = {mortar};
  kr_sim::sim::Sim sim;
  sim.config = config;
  app.insert_resource(std::move(sim));
  sim_bridge::FrameEvents frame;
  frame.events.push_back(
      kr_sim::sim::event::PoolCreated{.pool = 9, .radius = 1.5f, .duration = 4.0f, .position = {2.0f, 3.0f}, .tower_type = 0});
  app.insert_resource(std::move(frame));
  app.init_resource<visuals::vfx::Vfx>();
  app.add_systems(Update, system(visuals::tower_fx::pool_fx, "pool_fx"));
  app.update();
  visuals::vfx::Vfx base, acid;
  // The event's flat position (2, 3) turns into x = 2 and z = 3, at a height of 0.18. Radius and
  // duration repeat the event's values.
  visuals::vfx::pool_splash(base, 15, {2.0f, 0.18f, 3.0f}, 1.5f, 4.0f);
  visuals::vfx::pool_splash(acid, 17, {2.0f, 0.18f, 3.0f}, 1.5f, 4.0f);
  const visuals::vfx::Vfx& drawn = *app.world().resource<visuals::vfx::Vfx>();
  const auto additive = start_colours(base.additive_particles), blended = start_colours(base.blended_particles);
  // If both pools were empty, the comparisons below would hold without showing anything.
  ASSERT_FALSE(additive.empty() && blended.empty());
  // Just the leading entries are compared, so the system may add more particles, but the splash
  // has to come first.
  EXPECT_EQ(head(start_colours(drawn.additive_particles), additive.size()), additive);
  EXPECT_EQ(head(start_colours(drawn.blended_particles), blended.size()), blended);
  EXPECT_NE(start_colours(acid.additive_particles), additive) << "the acid look differs, so the test tells them apart";
}

}  // namespace
