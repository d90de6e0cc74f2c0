/*
 * Checks how tower models move: the growing in of a new part, the throwing arm of a catapult, and
 * the ammunition and charge pieces of a weapon rig. The curves are called directly with chosen
 * times, while the systems run in a headless app with fixed steps and are judged by the Transform
 * and Visibility they leave. Rig tests fake a shot by writing since_fired and reload_time; the
 * system then adds the frame's time before it places the pieces, so a written value is one frame
 * older when it is checked.
 */
#include "visuals/tower_models/animate_models.hpp"

#include "tower_models_fixture.hpp"

#include <cmath>

namespace {

using namespace tower_models_test;
using visuals::tower_models::Ammo;
using visuals::tower_models::ArmBall;
using visuals::tower_models::Charge;
using visuals::tower_models::Grow;
using visuals::tower_models::ThrowArm;
using visuals::tower_models::WeaponRig;
using visuals::tower_models::grow_scale;
using visuals::tower_models::throw_angle;

TEST(AnimateGrow, TheTurretWaitsSmallThenGrowsInWithAnOvershoot) {
  struct Case {
    float elapsed;
    bool rise;
    glm::vec3 scale;
  };
  // Growing takes 0.5 s after the delay. Without rise the delay is 0.3 s, so 0.29 still waits and
  // 0.8 is done; with rise it is 0 and 0.5 is done. The rising widths fit 0.8 + 0.2 x height: a
  // height of 0.02 gives 0.804.
  const Case cases[] = {
      {0.0f, false, glm::vec3(0.02f)}, {0.29f, false, glm::vec3(0.02f)}, {0.8f, false, glm::vec3(1.0f)},
      {0.0f, true, {0.804f, 0.02f, 0.804f}}, {0.5f, true, glm::vec3(1.0f)},
  };
  for (const Case& c : cases) {
    const glm::vec3 s = grow_scale(Grow{c.elapsed, c.rise ? 0.0f : 0.3f, c.rise});
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(s[k], c.scale[k], 1e-5f) << c.elapsed << (c.rise ? " rising" : "");
  }
  float widest = 0.0f, narrowest = 2.0f, tallest = 0.0f;
  // Steps through the growth in milliseconds to catch its extremes. By the same relation, a height
  // of 1.1 at the overshoot gives a width of 1.02.
  for (float t = 0.0f; t <= 0.5f; t += 0.001f) {
    const glm::vec3 s = grow_scale(Grow{t, 0.0f, true});
    widest = std::max(widest, s.x), narrowest = std::min(narrowest, s.x), tallest = std::max(tallest, s.y);
  }
  EXPECT_GE(narrowest, 0.8f);
  EXPECT_NEAR(widest, 1.02f, 0.002f);
  EXPECT_NEAR(tallest, 1.1f, 0.01f) << "the overshoot";
}

TEST(AnimateGrow, TheComponentGoesWhenGrownAndTheScaleStaysOne) {
  App app;
  app.add_plugins(HeadlessPlugins{});
  // The four frames end at 0.2, 0.4, 0.6 and 0.8 s: one within the 0.3 s delay, two while growing,
  // and the last when it is complete.
  app.insert_resource(TimeUpdateStrategy::manual_duration(seconds(0.2)));
  app.add_systems(Update, system(visuals::tower_models::animate_grow, "animate_grow"));
  const Entity e = app.world().spawn(Transform{}, Grow{0.0f, 0.3f, false});
  app.update();
  EXPECT_NEAR(app.world().get<Transform>(e)->scale.y, 0.02f, 1e-6f) << "waiting";
  app.update();
  EXPECT_GT(app.world().get<Transform>(e)->scale.y, 0.02f) << "growing";
  EXPECT_NE(app.world().get<Grow>(e), nullptr);
  app.update();
  app.update();  // 0.8 s
  EXPECT_EQ(app.world().get<Grow>(e), nullptr);
  // Exact on purpose: once Grow is gone nothing here writes the scale again, so a value close to 1
  // would stay that way.
  EXPECT_EQ(app.world().get<Transform>(e)->scale, glm::vec3(1.0f));
}

TEST(AnimateThrowArm, TheArmThrowsInASixthOfASecondAndReturnsInSevenTenthsOfTheCycle) {
  // The throw peaks at 0.16 s. For a cycle of 2 s the return takes 0.7 x 2 = 1.4 s, so the arm is
  // still up at 1.5 s and down at 1.56 s.
  EXPECT_NEAR(throw_angle(0.16f, 2.0f), 2.1f, 1e-6f);
  EXPECT_NEAR(throw_angle(0.0f, 2.0f), 0.0f, 1e-6f);
  EXPECT_GT(throw_angle(1.5f, 2.0f), 0.0f);
  EXPECT_NEAR(throw_angle(1.56f, 2.0f), 0.0f, 1e-6f);
  // A very fast catapult still takes 0.1 s to return.
  EXPECT_GT(throw_angle(0.16f + 0.09f, 0.05f), 0.0f);
  // 0.7 x 0.05 = 0.035 s would be below the floor of 0.1 s, so the return ends at 0.26 s instead.
  EXPECT_NEAR(throw_angle(0.16f + 0.1f, 0.05f), 0.0f, 1e-6f);
  // An arm that has not thrown yet gets the rest angle, not some point of the swing.
  EXPECT_NEAR(throw_angle(visuals::tower_models::never_fired, 1.0f), 0.0f, 1e-6f);
}

TEST(AnimateThrowArm, TheBallComesBackAtThreeQuartersOfTheCycle) {
  App app;
  app.add_plugins(HeadlessPlugins{});
  app.insert_resource(TimeUpdateStrategy::manual_duration(seconds(0.25)));
  app.add_systems(Update, system(visuals::tower_models::animate_throw_arm, "animate_throw_arm"));
  const Entity arm = app.world().spawn(Transform{}, ThrowArm{0.0f, 2.0f});
  const Entity ball = app.world().spawn(Transform{}, Visibility::inherited, ArmBall{});
  // The arm's system reaches the ball through this parent link.
  set_parent(app.world(), ball, arm);
  for (int i = 1; i <= 7; ++i) {
    app.update();
    const bool shown = *app.world().get<Visibility>(ball) == Visibility::inherited;
    // Three quarters of 2 s is 1.5 s, and the limit is strict: the sixth frame lands on exactly
    // 1.5 s and still hides the ball, the seventh at 1.75 s shows it.
    EXPECT_EQ(shown, 0.25f * static_cast<float>(i) > 1.5f) << 0.25f * i << " s";
  }
}

// A ballista whose spears hang below pivots, and the rig animation.
class WeaponRigs : public ::testing::Test {
 protected:
  void SetUp() override {
    m.app.add_systems(Update, system(visuals::tower_models::animate_weapon_rigs, "animate_weapon_rigs"));
  }
  // Throws if the view has no turret yet, so run a frame after making the view before calling
  // this.
  Entity top_of(Entity view) { return m.turrets(view).at(0); }
  WeaponRig& rig(Entity top) { return *m.app.world().get_mut<WeaponRig>(top); }
  // Collects the ammunition at any depth m.below reaches. The tests use a piece's index as its
  // slot in since_fired, so the two orders have to agree.
  std::vector<Entity> pieces(Entity top) {
    std::vector<Entity> out;
    for (Entity e : m.below(top)) {
      if (m.get<Ammo>(e)) out.push_back(e);
    }
    return out;
  }
  bool shown(Entity e) { return *m.get<Visibility>(e) == Visibility::inherited; }

  ModelApp m;
};

TEST_F(WeaponRigs, FiredSpearsUnderAPivotHideAndSlideBack) {
  const Entity view = m.view("skyhunter", 3, 0);
  m.app.update();
  const Entity top = top_of(view);
  const auto spears = pieces(top);
  ASSERT_EQ(spears.size(), 2u);
  // Marks slot 1 as fired just now. Slot 0 is left alone and must stay visible, which shows that
  // slots are timed separately.
  rig(top).since_fired[1] = 0.0f;
  rig(top).reload_time = 0.5f;
  m.app.update();
  EXPECT_TRUE(shown(spears[0]));
  EXPECT_FALSE(shown(spears[1])) << "a spear below its unit's pivot still belongs to the rig";
  // Two slots at 0.5 s: away for 0.5 s, then back 0.3 behind its rest, sliding in over 0.18 s.
  rig(top).since_fired[1] = 0.5f;
  m.app.update();
  EXPECT_TRUE(shown(spears[1]));
  // Rest minus position is positive when the spear is behind its rest. After the added frame it is
  // about 0.017 s into the slide of 0.18 s, so most of the 0.3 is still left.
  const float behind = m.get<Ammo>(spears[1])->rest.z - m.get<Transform>(spears[1])->translation.z;
  EXPECT_GT(behind, 0.2f);
  EXPECT_LE(behind, 0.3f);
}

TEST_F(WeaponRigs, EachFiredBoltOfThreeStaysAwayForAtMostOneAndAHalfSeconds) {
  const Entity view = m.view("arbalest", 3, 1);
  m.app.update();
  const Entity top = top_of(view);
  const auto bolts = pieces(top);
  ASSERT_EQ(bolts.size(), 3u);
  for (float reload : {1.0f, 2.0f}) {
    rig(top).reload_time = reload;
    // After the added frame the times are 1.487 and 1.527 s, one on each side of the 1.5 s limit.
    // Both reload times give the same result, so the limit holds and not the reload. A slot that
    // never fired is shown.
    rig(top).since_fired = {1.47f, 1.51f, visuals::tower_models::never_fired};
    m.app.update();  // adds 1/60 s
    EXPECT_FALSE(shown(bolts[0])) << reload;
    EXPECT_TRUE(shown(bolts[1])) << reload;
    EXPECT_TRUE(shown(bolts[2])) << reload;
  }
}

TEST_F(WeaponRigs, ChargePartsPulseWithTheReloadAndOnlyFrostAndArcaneSpark) {
  const Entity frost_view = m.view("frost_obelisk", 1);
  const Entity lens_view = m.view("sun_lens", 1, std::nullopt, {4, 0.5f, 0});
  m.app.update();
  const Entity frost = top_of(frost_view), lens = top_of(lens_view);
  // Finds the first piece with a Charge below a turret, or gives a default Entity if there is
  // none.
  auto charge_of = [&](Entity top) {
    for (Entity e : m.below(top)) {
      if (m.get<Charge>(e)) return e;
    }
    return Entity{};
  };
  const Entity crystal = charge_of(frost), orb = charge_of(lens);
  // Drops what earlier frames added, so the later count sees the sparks made from here on.
  m.app.world().resource_mut<visuals::vfx::Vfx>()->additive_particles.clear();
  m.app.update();
  // Never fired: full charge, 1.02 of the base size.
  EXPECT_NEAR(m.get<Transform>(crystal)->scale.x, m.get<Charge>(crystal)->base_scale.x * 1.02f, 1e-5f);
  EXPECT_NEAR(m.get<Transform>(orb)->scale.x, 1.3f * 1.02f, 1e-5f);
  // The frost crystal sparks from its first charged frames, the lens orb never does.
  for (int i = 0; i < 6; ++i) m.app.update();
  EXPECT_GT(m.app.world().resource<visuals::vfx::Vfx>()->additive_particles.size(), 0u);
  // A shot restarts the charge. Its flash swells the crystal past 1.15 of its base size, clearly
  // more than the 1.02 of a full charge.
  rig(frost).since_fired[0] = 0.0f;
  rig(frost).reload_time = 1.0f;
  m.app.update();
  EXPECT_GT(m.get<Transform>(crystal)->scale.x, m.get<Charge>(crystal)->base_scale.x * 1.15f) << "the flash of a shot";
}

// A piece at rest is given the place it has every frame: it must not be marked, or every rig's
// pieces are placed again each frame. Moving pieces are marked while they move, and only then.
TEST_F(WeaponRigs, OnlyMovingPiecesAreMarked) {
  std::vector<Entity> changed;
  // Runs in the last stage, after the rigs were animated in Update, so it sees the marks of the
  // same frame. The list is refilled each frame and must outlive the app's updates, since the
  // system holds it by reference.
  m.app.add_systems(engine::app::Last,
                    [&](engine::ecs::Query<Entity, engine::ecs::Changed<Transform>, engine::ecs::With<Ammo>> ammo,
                        engine::ecs::Query<Entity, engine::ecs::Changed<Transform>, engine::ecs::With<Charge>> charges) {
                      changed.clear();
                      for (Entity e : ammo) changed.push_back(e);
                      for (Entity e : charges) changed.push_back(e);
                    });
  const Entity view = m.view("arbalest", 3, 1);
  const Entity frost_view = m.view("frost_obelisk", 1);
  // Lets the new models settle, so that marks from setting them up don't count as movement.
  for (int i = 0; i < 3; ++i) m.app.update();
  const Entity top = top_of(view);
  const auto bolts = pieces(top);
  ASSERT_EQ(bolts.size(), 3u);
  m.app.update();
  EXPECT_TRUE(changed.empty()) << "pieces at rest and a full charge were marked";
  // A shot: the bolt slides back in over 0.18 s after its window, then rests again.
  rig(top).reload_time = 1.0f;
  // The window ends at 1.5 s, so the next frame, at 1.517 s, is the first of the slide.
  rig(top).since_fired[0] = 1.5f;
  m.app.update();
  // One bolt moves; its two neighbours and the crystal, still at full charge, must not appear.
  EXPECT_EQ(changed, std::vector<Entity>{bolts[0]});
  const float rest = m.get<Ammo>(bolts[0])->rest.z;
  EXPECT_LT(m.get<Transform>(bolts[0])->translation.z, rest);
  // Twelve more frames are 0.2 s, longer than the slide of 0.18 s.
  for (int i = 0; i < 12; ++i) m.app.update();
  // The bolt has to land on the rest value exactly. A tiny remainder would be a different position
  // to write and could keep the piece marked.
  EXPECT_EQ(m.get<Transform>(bolts[0])->translation.z, rest);
  m.app.update();
  EXPECT_TRUE(changed.empty());
  // The frost crystal swells again after a shot and is marked while it does.
  const Entity frost = top_of(frost_view);
  rig(frost).since_fired[0] = 0.0f;
  rig(frost).reload_time = 1.0f;
  m.app.update();
  // The crystal alone is marked, although the bolts of the other tower are placed in the same
  // frame.
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_TRUE(m.get<Charge>(changed[0]));
}

}  // namespace
