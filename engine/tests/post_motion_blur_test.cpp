/*
 * Draws a still and a moving square in one frame and counts the pixels that motion blur changes
 * along each.
 */
#include "post_fixture.hpp"

using namespace render_test;

TEST_F(PostFixture, MotionBlurSmearsAMovingObjectAndNotAStaticOne) {
  Frame f = flat_frame();
  f.draws.push_back(square(Color::linear(1, 1, 1), {-1.2f, 0, 0}));
  DrawItem moving = square(Color::linear(1, 1, 1), {1.2f, 0, 0});
  // The previous place is x = 1.2 - 0.4 = 0.8. The draw item holds a pointer to it, so this matrix
  // must outlive the draws.
  const glm::mat4 before = glm::translate(moving.world, glm::vec3(-0.4f, 0, 0));
  moving.previous_world = &before;
  f.draws.push_back(moving);
  const glm::uvec2 size(160, 90);
  const Pixels sharp = draw(f, size.x, size.y, "motion_blur_off");
  f.camera.post.motion_blur = MotionBlur{};
  const Pixels blurred = draw(f, size.x, size.y, "motion_blur_on");

  auto changed_in_row = [&](float from_x, float to_x) {
    const glm::uvec2 a = pixel_of(f, {from_x, 0, 0}, size), b = pixel_of(f, {to_x, 0, 0}, size);
    int n = 0;
    for (std::uint32_t x = a.x; x <= b.x; ++x)
      n += std::abs(sharp.luma(x, a.y) - blurred.luma(x, a.y)) > 8.0f;
    return n;
  };
  // The still square spans x = -1.7 to -0.7; the range adds 0.3 on both sides to catch smearing
  // past its edges.
  EXPECT_EQ(changed_in_row(-2.0f, -0.4f), 0) << "the static square";
  EXPECT_GE(changed_in_row(0.4f, 2.0f), 3) << "the moving square";
}
