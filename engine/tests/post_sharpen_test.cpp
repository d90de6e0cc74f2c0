/*
 * Measures how contrast adaptive sharpening changes luma at an edge, in a flat area and on a tiny
 * dot. The scenes are grey on darker grey, which leaves room for values to overshoot in both
 * directions.
 */
#include "post_fixture.hpp"

using namespace render_test;

namespace {

// Sharpening does nothing against pure black or white: a grey square on dark grey.
class SharpenFixture : public PostFixture {
 protected:
  Frame grey_square(float brightness, float half) {
    Frame f = flat_frame();
    f.camera.clear_color = Color::linear(0.15f, 0.15f, 0.15f);
    f.draws.push_back(square(Color::linear(brightness, brightness, brightness), {0, 0, 0}, half));
    return f;
  }
  const glm::uvec2 size{160, 90};
};

}  // namespace

TEST_F(SharpenFixture, SharpeningRaisesTheContrastAcrossAnEdge) {
  Frame f = grey_square(0.5f, 1.0f);
  // With a half width of 1 the square's right edge projects to this pixel; the contrast is taken
  // over the nine pixels from four left of it to four right.
  const glm::uvec2 edge = pixel_of(f, {1.0f, 0, 0}, size);
  // The range of luma across the edge: sharpening overshoots on both sides.
  auto contrast = [&](const Pixels& p) {
    float lo = 255.0f, hi = 0.0f;
    for (std::uint32_t x = edge.x - 4; x <= edge.x + 4; ++x) {
      lo = std::min(lo, p.luma(x, edge.y));
      hi = std::max(hi, p.luma(x, edge.y));
    }
    return hi - lo;
  };
  const Pixels off = draw(f, size.x, size.y, "sharpen_off");
  float previous = contrast(off);
  for (float strength : {0.3f, 0.6f}) {
    f.camera.post.sharpening = ContrastAdaptiveSharpening{true, strength, false};
    const Pixels on = draw(f, size.x, size.y, strength > 0.5f ? "sharpen_high" : "sharpen_low");
    EXPECT_GT(contrast(on), previous + 1.0f) << "strength " << strength;
    // Each strength has to beat the one before it: 0.3 must exceed the unsharpened picture, and
    // 0.6 must exceed 0.3.
    previous = contrast(on);
    // Flat areas stay as they were.
    EXPECT_NEAR(on.luma(80, 45), off.luma(80, 45), 1.0f);
  }
}

TEST_F(SharpenFixture, SharpeningWithDenoiseSparesALonePixel) {
  // The square is just 0.06 wide, so it acts as an isolated bright dot like noise.
  Frame f = grey_square(0.4f, 0.03f);
  const glm::uvec2 dot = pixel_of(f, {0, 0, 0}, size);
  const float plain = draw(f, size.x, size.y).luma(dot.x, dot.y);
  f.camera.post.sharpening = ContrastAdaptiveSharpening{true, 0.6f, false};
  const float sharpened = draw(f, size.x, size.y).luma(dot.x, dot.y);
  f.camera.post.sharpening->denoise = true;
  const float denoised = draw(f, size.x, size.y).luma(dot.x, dot.y);
  EXPECT_GT(sharpened, plain + 2.0f);
  EXPECT_LT(denoised, sharpened - 1.0f);
  // Denoising may hold back the boost but must not dim the dot below its unsharpened value.
  EXPECT_GE(denoised, plain);
}
