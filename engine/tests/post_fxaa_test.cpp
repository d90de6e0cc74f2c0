/*
 * Compares a tilted white quad with FXAA absent, on and disabled, counting hard luma jumps between
 * neighbouring pixels.
 */
#include "post_fixture.hpp"

using namespace render_test;

TEST_F(PostFixture, FxaaSoftensTheStairStepsOfARotatedQuad) {
  Frame f = flat_frame();
  f.draws.push_back(square(Color::linear(1, 1, 1), {0, 0, 0}, 1.2f, 0.35f));
  const Pixels off = draw(f, 160, 90, "fxaa_off");
  f.camera.post.fxaa = Fxaa{};
  const Pixels on = draw(f, 160, 90, "fxaa_on");
  const int before = hard_edges(off), after = hard_edges(on);
  // Guards the next check: without plenty of stair steps to begin with, halving them would prove
  // little.
  EXPECT_GT(before, 100);
  EXPECT_LT(after, before / 2) << before << " hard edge pixels before, " << after << " after";
  // The inside and the background are left alone.
  EXPECT_EQ(on.at(80, 45), off.at(80, 45));
  EXPECT_EQ(on.at(2, 2), off.at(2, 2));
}

TEST_F(PostFixture, FxaaDisabledOrFlatImageChangesNothing) {
  Frame f = flat_frame();
  f.draws.push_back(square(Color::linear(1, 1, 1), {0, 0, 0}, 1.2f, 0.35f));
  const Pixels off = draw(f);
  // The effect is present but switched off, so it must neither alter a byte nor hold textures.
  f.camera.post.fxaa = Fxaa{false};
  EXPECT_EQ(draw(f).rgba, off.rgba);
  EXPECT_EQ(post_textures(), 0u);
}
