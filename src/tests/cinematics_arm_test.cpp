// The cinematics are armed once per finished world build, which replaces the terrain description.
#include "visuals/cinematics/arm.hpp"

#include "ui_game_fixture.hpp"

#include "engine/prelude.hpp"

#include <gtest/gtest.h>

namespace {

using kestrune::visuals::cinematics::Cinematics;
using kestrune::visuals::terrain::TerrainShape;

// Runs the arming system alone and watches its two flags. A test inserts the terrain resource in
// place of a finished world build, updates the app and then clears the flags as their users would,
// so that any later flag must come from a new change. The final test starts the whole game and
// checks that no cinematic is active yet.
struct ArmApp {
  engine::app::App app;
  ArmApp() {
    app.add_plugins(engine::app::HeadlessPlugins{});
    app.init_resource<Cinematics>();
    app.add_systems(engine::app::Update,
                    engine::ecs::system(kestrune::visuals::cinematics::arm_cinematics, "arm_cinematics"));
  }
  Cinematics& cinematics() { return *app.world().resource_mut<Cinematics>(); }
  // Both flags go down together, which gives the next update a known starting point.
  void clear() { cinematics().stage_pending = cinematics().intro_pending = false; }
};

TEST(ArmCinematics, EachNewWorldArmsBothFlagsOnce) {
  ArmApp a;
  a.app.update();
  a.app.update();
  EXPECT_FALSE(a.cinematics().stage_pending) << "no world yet";
  EXPECT_FALSE(a.cinematics().intro_pending);

  a.app.insert_resource(TerrainShape{});
  a.app.update();
  EXPECT_TRUE(a.cinematics().stage_pending) << "the first world";
  EXPECT_TRUE(a.cinematics().intro_pending);

  // Those who act on the flags clear them; an unchanged world does not set them again.
  a.clear();
  a.app.update();
  a.app.update();
  EXPECT_FALSE(a.cinematics().stage_pending);
  EXPECT_FALSE(a.cinematics().intro_pending);

  // The new value equals the old one, so it is the insertion that counts, not a difference in
  // content.
  a.app.insert_resource(TerrainShape{});
  a.app.update();
  EXPECT_TRUE(a.cinematics().stage_pending) << "a replaced world";
  EXPECT_TRUE(a.cinematics().intro_pending);
}

// Reading goes through the const access, which does not mark the resource as changed; otherwise
// any reader would set off an intro.
TEST(ArmCinematics, ReadingTheTerrainDoesNotArm) {
  ArmApp a;
  a.app.insert_resource(TerrainShape{});
  a.app.update();
  a.clear();
  (void)a.app.world().resource<TerrainShape>()->width;
  a.app.update();
  EXPECT_FALSE(a.cinematics().stage_pending);
}

class CinematicsGame : public kestrune::testing::GameFixture {};

TEST_F(CinematicsGame, TheGameStartsWithQuietCinematics) {
  const Cinematics* c = world().resource<Cinematics>();
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->flight.has_value());
  EXPECT_FALSE(c->intro_level.has_value());
  EXPECT_FALSE(c->input_taken);
}

}  // namespace
