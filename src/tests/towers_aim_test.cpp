/*
 * Runs the snap to a shot, the smooth turn and the recoil decay over hand-made towers and checks
 * where the turret tops point and stand after whole frames. The fixture links a turret top to a
 * view, the view to a simulation tower by id, and that tower to an enemy by its target id. A shot
 * is an event that names a tower and a projectile. Each update lasts 1/60 s, so the expected
 * values are plain fractions of a rate.
 */
#include "towers/aim.hpp"

#include "visuals/tower_models/weapon_rig.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <memory>

namespace {

using namespace engine::prelude;
using namespace kestrune;
using kr_sim::sim::SimEnemy;
using kr_sim::sim::SimProjectile;
using kr_sim::sim::SimTower;
using towers::Recoil;
using towers::Tower;
using towers::TurretTop;

// The rotation angle from a to b, exact also for tiny angles (where an arc cosine of the dot
// product is all rounding).
float angle_between(glm::quat a, glm::quat b) {
  // q and -q are the same rotation, so the shorter chord is the one to use. A rotation by t
  // between unit quaternions has a chord of 2 sin(t / 4), which the next line solves for t.
  const float chord = std::min(glm::length(a - b), glm::length(a + b));
  // For unit quaternions the shorter chord is at most sqrt(2), so the clamp matters only for ones
  // that are not normalised, where asin could otherwise get an argument above 1 and give NaN.
  return 4.0f * std::asin(std::min(chord / 2.0f, 1.0f));
}

// The aim systems over hand-made views and turret tops, at a frame of 1/60 s.
class Aim : public ::testing::Test {
 protected:
  void SetUp() override {
    app.add_plugins(HeadlessPlugins{});
    app.insert_resource(TimeUpdateStrategy::manual_duration(seconds(1.0 / 60.0)));
    kr_sim::sim::Sim sim;
    sim.config = std::make_shared<kr_sim::config::GameConfig>();
    app.insert_resource(std::move(sim));
    app.init_resource<sim_bridge::FrameEvents>();
    app.init_resource<sim_bridge::SimEntities>();
    // The chain fixes the order: snap, then turn, then decay. A fresh kick has thus already lost
    // one frame of decay when a test first looks at it.
    app.add_systems(Update, chain(system(towers::aim_on_fire, "aim_on_fire"), system(towers::aim_turrets, "aim_turrets"),
                                  system(towers::decay_recoil, "decay_recoil")));
    app.update();  // the first frame has no length
  }
  kr_sim::sim::Sim& sim() { return *app.world().resource_mut<kr_sim::sim::Sim>(); }

  // A tower of `kind` at the origin aiming at an enemy at `target`, its view and turret top.
  Entity tower(std::uint32_t id, const char* kind, glm::vec2 target, float fire_rate = 1.0f) {
    SimTower t;
    t.id = id;
    t.level = 1;
    t.fire_rate = fire_rate;
    // Enemy ids are the tower's id plus 1000, so tower 9 aims at enemy 1009 and no two towers
    // share a target.
    t.target = 1000 + id;
    sim().towers.push_back(t);
    SimEnemy e;
    e.id = 1000 + id;
    e.position = {target.x, target.y};
    sim().enemies.push_back(e);
    Tower view;
    view.id = kind;
    view.sim_id = id;
    view.fire_rate = fire_rate;
    const Entity v = app.world().spawn(std::move(view));
    // emplace keeps an entry that is already there, so an id may be used only once in a test; a
    // second tower with the same id would leave the map at the first view.
    app.world().resource_mut<sim_bridge::SimEntities>()->towers.emplace(id, v);
    // The top rests at height 1 without recoil. Its identity rotation faces +z, as the kick is
    // measured along the turret's -z.
    return app.world().spawn(Transform::from_xyz(0.0f, 1.0f, 0.0f), TurretTop{v}, Recoil{{0.0f, 1.0f, 0.0f}, 0.0f});
  }
  void shot(std::uint32_t tower, std::uint32_t projectile) {
    app.world().resource_mut<sim_bridge::FrameEvents>()->events.push_back(kr_sim::sim::event::ProjectileLaunched{.tower = tower, .projectile = projectile});
  }
  // To be called before further updates after a shot, so that a shot already handled is not met
  // again.
  void end_frame() { app.world().resource_mut<sim_bridge::FrameEvents>()->events.clear(); }
  const Transform& at(Entity e) { return *app.world().get<Transform>(e); }

  App app;
};

TEST_F(Aim, TurretsTurnAtMostTheirKindsRateInAFrame) {
  struct Case {
    const char* kind;
    float rate;
  };
  const Case cases[] = {{"arbalest", 16.0f}, {"catapult", 7.0f}, {"skyhunter", 10.0f}, {"sun_lens", 16.0f}};
  std::vector<Entity> tops;
  // The target lies half a turn away, too far for one frame, so each turret turns by its full rate
  // / 60: about 0.267 rad at 16 and 0.117 rad at 7.
  for (std::uint32_t i = 0; i < std::size(cases); ++i) tops.push_back(tower(i + 1, cases[i].kind, {0.0f, -5.0f}));
  app.update();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_NEAR(angle_between(at(tops[i]).rotation, glm::quat(1, 0, 0, 0)), cases[i].rate / 60.0f, 1e-4f) << cases[i].kind;
  }
  // A target straight ahead is reached without overshoot.
  const Entity near_top = tower(9, "arbalest", {0.1f, 5.0f});
  app.update();
  // The target is only about 0.02 rad off straight ahead, far less than one frame's 0.267 rad, so
  // the turn has to stop on it.
  EXPECT_NEAR(angle_between(at(near_top).rotation, towers::yaw_toward({0.1f, 5.0f})), 0.0f, 1e-4f);
}

TEST_F(Aim, EachTurretFollowsItsOwnTowersTargetAndOneWithoutStaysStill) {
  struct Case {
    const char* kind;
    glm::vec2 target;
    bool targeted;
  } cases[] = {{"catapult", {0.2f, 5.0f}, true},  {"arbalest", {-4.0f, 0.5f}, false},
               {"skyhunter", {3.0f, 0.0f}, true}, {"arbalest", {0.0f, -0.3f}, true},
               {"catapult", {-1.0f, -1.0f}, false}};
  std::vector<Entity> tops;
  for (std::uint32_t i = 0; i < std::size(cases); ++i) {
    tops.push_back(tower(i + 1, cases[i].kind, cases[i].target));
    // tower() has just appended this simulation tower, so back() is the one that loses its target.
    // Its enemy stays in the simulation.
    if (!cases[i].targeted) sim().towers.back().target.reset();
  }
  // Forty frames at 7 rad/s, the slowest rate here, allow about 4.7 rad, more than the half turn
  // that is the most a target can need.
  for (int frame = 0; frame < 40; ++frame) app.update();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const glm::quat wanted = cases[i].targeted ? towers::yaw_toward(cases[i].target) : glm::quat(1, 0, 0, 0);
    EXPECT_LT(angle_between(at(tops[i]).rotation, wanted), 1e-4f);
  }
}

TEST_F(Aim, AShotSnapsAndKicksTheTurretBackThenItSettles) {
  const Entity top = tower(1, "arbalest", {5.0f, 0.0f});
  SimProjectile p;
  p.id = 50;
  p.origin = {0.0f, 0.0f};
  p.target_position = {0.0f, 7.0f};
  sim().projectiles.push_back(p);
  // The target has left for +x; the shot went toward +z. The snap follows the shot, then the
  // smooth turn toward the target starts from there.
  shot(1, 50);
  app.update();
  end_frame();
  const Recoil* recoil = app.world().get<Recoil>(top);
  // One frame's turn at the arbalest's rate, made in the same update as the snap, is what
  // separates the turret from the shot's direction.
  EXPECT_NEAR(angle_between(at(top).rotation, towers::yaw_toward({0.0f, 7.0f})), 16.0f / 60.0f, 1e-3f);
  // The kick decayed by one frame: amount 0.9, 0.12 * 0.81 behind rest.
  EXPECT_NEAR(recoil->amount, 0.9f, 1e-5f);
  // Backward is taken from the rotation after the turn, as the kick follows the turret and not the
  // line of the shot.
  const glm::vec3 back = at(top).rotation * glm::vec3(0.0f, 0.0f, -1.0f);
  EXPECT_NEAR(glm::dot(at(top).translation - recoil->rest, back), 0.12f * 0.81f, 1e-5f);
  // Nine frames at 0.1 each use up the remaining 0.9. The exact 0 below requires the decay to end
  // at zero and not just near it.
  for (int i = 0; i < 9; ++i) app.update();
  EXPECT_EQ(recoil->amount, 0.0f);
  EXPECT_LT(glm::distance(at(top).translation, recoil->rest), 1e-6f);
}

TEST_F(Aim, RecoilStandsTwelveHundredthsBehindAtFullAndThreeAtHalf) {
  const Entity top = tower(1, "arbalest", {0.0f, 5.0f});
  struct Case {
    float before;  // one frame of decay (0.1) above the amount looked at
    float behind;
  };
  // The offset goes with the square of the amount: 0.12 * 1.0 gives 0.12 at full and 0.12 * 0.25
  // gives 0.03 at half.
  for (const Case& c : {Case{1.1f, 0.12f}, Case{0.6f, 0.03f}}) {
    app.world().get_mut<Recoil>(top)->amount = c.before;
    app.update();
    const glm::vec3 back = at(top).rotation * glm::vec3(0.0f, 0.0f, -1.0f);
    EXPECT_NEAR(glm::dot(at(top).translation - glm::vec3(0, 1, 0), back), c.behind, 1e-5f) << c.before;
  }
}

TEST_F(Aim, WhilePausedNothingTurnsOrSettles) {
  const Entity top = tower(1, "arbalest", {0.0f, -5.0f});
  // With a target behind the turret and a full kick, both a turn and a decay are due, so unchanged
  // values show that the pause holds both.
  app.world().get_mut<Recoil>(top)->amount = 1.0f;
  app.world().resource_mut<VirtualTime>()->pause();
  app.update();
  EXPECT_EQ(at(top).rotation, glm::quat(1, 0, 0, 0));
  EXPECT_EQ(app.world().get<Recoil>(top)->amount, 1.0f);
}

TEST_F(Aim, ACatapultRestartsItsArmInsteadOfRecoiling) {
  // Half a shot a second means 2 s between shots, which is the arm's cycle expected below.
  const Entity top = tower(1, "catapult", {0.0f, 5.0f}, 0.5f);
  const Entity arm = app.world().spawn(Transform{}, visuals::tower_models::ThrowArm{});
  set_parent(app.world(), arm, top);
  sim().towers[0].target.reset();
  shot(1, 77);  // already hit: no projectile and no target, so no direction
  app.update();
  const auto* throw_arm = app.world().get<visuals::tower_models::ThrowArm>(arm);
  EXPECT_EQ(throw_arm->progress, 0.0f);
  EXPECT_EQ(throw_arm->cycle, 2.0f);
  EXPECT_EQ(app.world().get<Recoil>(top)->amount, 0.0f);
  EXPECT_EQ(at(top).translation, glm::vec3(0, 1, 0));
  // A shot without a direction restarts the arm but must leave the rotation alone.
  EXPECT_EQ(at(top).rotation, glm::quat(1, 0, 0, 0));
}

TEST_F(Aim, TwoShotsInOneFrameSnapToTheLast) {
  const Entity top = tower(1, "arbalest", {0.0f, 5.0f});
  // Without a target no turn follows the snap, so the final rotation shows the last shot's
  // direction alone.
  sim().towers[0].target.reset();
  SimProjectile a, b;
  a.id = 60;
  a.target_position = {3.0f, 0.0f};
  b.id = 61;
  b.target_position = {-3.0f, 0.0f};
  sim().projectiles = {a, b};
  shot(1, 60);
  shot(1, 61);
  app.update();
  EXPECT_LT(angle_between(at(top).rotation, towers::yaw_toward({-3.0f, 0.0f})), 1e-5f);
  // Two kicks do not add up: the amount is 1 before the frame's decay, as after a single shot.
  EXPECT_NEAR(app.world().get<Recoil>(top)->amount, 0.9f, 1e-5f);
}

}  // namespace
