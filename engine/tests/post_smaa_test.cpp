/*
 * Checks that each SMAA preset softens slanted edges while flat areas, straight edges and the
 * picture after removal stay as they were.
 */
#include "post_fixture.hpp"

using namespace render_test;

TEST_F(PostFixture, SmaaSoftensTheStairStepsOfARotatedQuad) {
  Frame f = flat_frame();
  f.draws.push_back(square(Color::linear(1, 1, 1), {0, 0, 0}, 1.2f, 0.35f));
  const Pixels off = draw(f, 160, 90, "smaa_off");
  // The unfiltered count is the yardstick for all four presets.
  const int before = hard_edges(off);
  for (SmaaPreset preset : {SmaaPreset::Low, SmaaPreset::Medium, SmaaPreset::High, SmaaPreset::Ultra}) {
    f.camera.post.smaa = Smaa{preset};
    const Pixels on = draw(f, 160, 90, preset == SmaaPreset::High ? "smaa_high" : nullptr);
    EXPECT_LT(hard_edges(on), before / 2) << "preset " << int(preset);
    EXPECT_EQ(on.at(80, 45), off.at(80, 45)) << "the inside is left alone";
    EXPECT_EQ(on.at(2, 2), off.at(2, 2));
  }
  f.camera.post.smaa.reset();
  EXPECT_EQ(draw(f).rgba, off.rgba);
  EXPECT_EQ(post_textures(), 0u);
}

TEST_F(PostFixture, SmaaLeavesAnAxisAlignedSquareAlone) {
  // Straight edges have no stair steps; blending them would only blur.
  Frame f = flat_frame();
  f.draws.push_back(square(Color::linear(1, 1, 1), {0, 0, 0}, 1.0f));
  const Pixels off = draw(f);
  f.camera.post.smaa = Smaa{};
  // The limit is 5100 over all channels. A pixel turned from white to black differs by 765, so
  // fewer than seven such pixels would fit.
  EXPECT_LT(difference(draw(f), off), 255 * 20);
}
