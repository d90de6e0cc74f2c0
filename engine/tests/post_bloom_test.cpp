/*
 * Draws each scene with and without bloom at one renderer and compares single pixels or whole
 * images. Pixels are found by projecting a world point just outside a square, so a brighter
 * reading there can only be light that left the square.
 */
#include "post_fixture.hpp"

using namespace render_test;

TEST_F(PostFixture, BloomSpreadsLightFromAnEmissiveSquareButNotFromADarkOne) {
  Frame f = flat_frame();
  // A linear value of 8 is far brighter than the dark square's 0.05. Both have a half width of
  // 0.5, so their right edges lie at x = -0.7 and x = 1.7, and each probe starts 0.15 beyond its
  // edge.
  f.draws.push_back(square(Color::linear(8, 8, 8), {-1.2f, 0, 0}));
  f.draws.push_back(square(Color::linear(0.05f, 0.05f, 0.05f), {1.2f, 0, 0}));
  const glm::uvec2 size(160, 90);
  // Just beyond the right edge of each square.
  const glm::uvec2 near_bright = pixel_of(f, {-0.55f, 0, 0}, size) + glm::uvec2(3, 0);
  const glm::uvec2 near_dark = pixel_of(f, {1.85f, 0, 0}, size) + glm::uvec2(3, 0);
  const Pixels off = draw(f, size.x, size.y, "bloom_off");

  f.camera.post.bloom = Bloom{};
  f.camera.post.bloom->intensity = 0.3f;
  const Pixels on = draw(f, size.x, size.y, "bloom_on");
  EXPECT_LT(off.luma(near_bright.x, near_bright.y), 2.0f);
  EXPECT_GT(on.luma(near_bright.x, near_bright.y), off.luma(near_bright.x, near_bright.y) + 30.0f);
  EXPECT_NEAR(on.luma(near_dark.x, near_dark.y), off.luma(near_dark.x, near_dark.y), 12.0f);
  EXPECT_LT(on.luma(near_dark.x, near_dark.y), on.luma(near_bright.x, near_bright.y) - 25.0f);
  // The glow falls off with distance.
  EXPECT_LT(on.luma(155, 5), on.luma(near_bright.x, near_bright.y) - 30.0f);
}

TEST_F(PostFixture, BloomThresholdKeepsLightBelowItFromBlooming) {
  Frame f = flat_frame();
  f.draws.push_back(square(Color::linear(0.8f, 0.8f, 0.8f), {0, 0, 0}));
  const glm::uvec2 outside = pixel_of(f, {0.55f, 0, 0}, {160, 90}) + glm::uvec2(3, 0);
  f.camera.post.bloom = Bloom{};
  f.camera.post.bloom->intensity = 0.3f;
  const float unfiltered = draw(f).luma(outside.x, outside.y);
  // The square's 0.8 lies below a threshold of 2, so it should feed nothing into the glow;
  // intensity stays 0.3 for both draws.
  f.camera.post.bloom->prefilter_threshold = 2.0f;
  const float filtered = draw(f).luma(outside.x, outside.y);
  EXPECT_GT(unfiltered, filtered + 10.0f);
  EXPECT_LT(filtered, 3.0f);
}

TEST_F(PostFixture, BloomAddedAndRemovedAtRunTimeFreesItsTextures) {
  Frame f = flat_frame();
  f.draws.push_back(square(Color::linear(8, 8, 8), {0, 0, 0}));
  const Pixels before = draw(f);
  EXPECT_EQ(post_textures(), 0u);
  f.camera.post.bloom = Bloom{};
  draw(f);
  EXPECT_GT(post_textures(), 0u);
  f.camera.post.bloom.reset();
  // The count is read after this draw, since the renderer learns that bloom is gone from the frame
  // it is given.
  const Pixels after = draw(f);
  EXPECT_EQ(post_textures(), 0u);
  EXPECT_EQ(before.rgba, after.rgba) << "without bloom the image is as it was";
}
