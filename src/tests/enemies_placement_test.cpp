// Views stand on their enemies, bars show the health share, the hit spring settles.
#include "enemies/placement.hpp"

#include "enemies_fixture.hpp"

namespace {

using namespace kestrune::enemies;
using engine::transform::Visibility;

TEST(EnemyPlacement, TheSquashSpringSwingsAndComesToRest) {
  struct Case {
    float kick, peak;
    int rest_frame;
  } cases[] = {{2.4f, 0.044f, 28}, {4.8f, 0.07f, 34}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kick);
    float squash = 0.0f, velocity = c.kick, peak = 0.0f;
    int rest = -1;
    for (int frame = 1; frame <= 60 && rest < 0; ++frame) {
      step_squash(squash, velocity, 1.0f / 60.0f);
      peak = std::max(peak, std::abs(squash));
      if (squash == 0.0f && velocity == 0.0f) rest = frame;
    }
    EXPECT_NEAR(peak, c.peak, 0.002f);
    EXPECT_EQ(rest, c.rest_frame);
  }
}

TEST(EnemyPlacement, APausedFrameMovesNothing) {
  float squash = 0.03f, velocity = 1.0f;
  step_squash(squash, velocity, 0.0f);
  EXPECT_EQ(squash, 0.03f);
  EXPECT_EQ(velocity, 1.0f);
}

TEST(EnemyPlacement, BarsShowBelowFullHealthInTheShareColour) {
  struct Case {
    float health;
    bool shown;
    std::size_t fill;
    float fill_scale;
  } cases[] = {{100.0f, false, 0, 1.0f}, {99.95f, false, 0, 0.9995f}, {99.0f, true, 0, 0.99f},
               {60.0f, true, 1, 0.6f},   {30.0f, true, 2, 0.3f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.health);
    enemies_test::Fixture f;
    f.spawn(1, "raider");
    f.enemy(1).max_health = 100.0f;
    f.enemy(1).health = c.health;
    f.frame();
    const auto view = *f.view(1);
    const auto bars = f.bars(view);
    ASSERT_EQ(bars.size(), 2u);
    for (auto bar : bars) EXPECT_EQ(f.visibility(bar), c.shown ? Visibility::inherited : Visibility::hidden);
    const auto& assets = *f.world().resource<VisualAssets>();
    const auto* material = f.world().get<engine::render::MeshMaterial3d>(bars[1]);
    EXPECT_EQ(*material, engine::render::MeshMaterial3d{assets.fill_materials[c.fill]});
    const float width = f.world().get<Enemy>(view)->bar_width;
    EXPECT_NEAR(f.transform(bars[1]).scale.x, c.fill_scale * width, 1e-5f);
    // The fill keeps to the bar's left end.
    const float left_of_fill = f.transform(bars[1]).translation.x - 0.51f * c.fill_scale * width;
    EXPECT_NEAR(left_of_fill, f.transform(bars[0]).translation.x - 0.51f * width, 1e-4f);
  }
}

TEST(EnemyPlacement, ABurrowedEnemyHidesItsViewAndBarsUntilItSurfaces) {
  enemies_test::Fixture f;
  f.spawn(1, "raider");
  f.enemy(1).health = f.enemy(1).max_health * 0.5f;
  f.enemy(1).is_burrowed = true;
  f.frame();
  const auto view = *f.view(1);
  EXPECT_EQ(f.visibility(view), Visibility::hidden);
  for (auto bar : f.bars(view)) EXPECT_EQ(f.visibility(bar), Visibility::hidden);
  f.enemy(1).is_burrowed = false;
  f.frame();
  EXPECT_EQ(f.visibility(view), Visibility::inherited);
  for (auto bar : f.bars(view)) EXPECT_EQ(f.visibility(bar), Visibility::inherited);
}

TEST(EnemyPlacement, ViewsSlideIntoTheirLaneAndFaceTheirWay) {
  enemies_test::Fixture f;
  f.spawn(1, "raider", 4.0f, 1.0f);  // lane 0.1538
  auto& e = f.enemy(1);
  e.direction = {1.0f, 0.0f};
  f.frames(600);
  const auto& t = f.transform(*f.view(1));
  EXPECT_NEAR(t.translation.x, 4.0f, 1e-4f);
  EXPECT_NEAR(t.translation.z, 1.0f + 0.1538f * 0.38f, 1e-3f);
  const glm::vec3 facing = t.rotation * glm::vec3(0, 0, 1);
  EXPECT_NEAR(facing.x, 1.0f, 1e-5f);
}

}  // namespace
