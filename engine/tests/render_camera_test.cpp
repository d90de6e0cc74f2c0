/*
 * Sends world points through the camera to a pixel and back out as a ray, which must pass through
 * the point it came from, then checks where cascade splits fall.
 */
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

using namespace engine::render;

TEST(RenderCamera, ViewportRayHitsTheProjectedPoint) {
  Camera cam;
  cam.world = glm::inverse(glm::lookAt(glm::vec3(3, 8, 10), glm::vec3(0), glm::vec3(0, 1, 0)));
  const glm::vec2 size(1280, 720);
  for (glm::vec3 p : {glm::vec3(0), glm::vec3(2, 1, -3), glm::vec3(-4, 0, 2)}) {
    auto px = world_to_viewport(cam, size, p);
    ASSERT_TRUE(px);
    Ray ray = viewport_to_ray(cam, size, *px);
    // Taking the part along the ray off the offset leaves the perpendicular distance, which holds
    // only for a unit direction.
    const glm::vec3 to_p = p - ray.origin;
    const float along = glm::dot(to_p, ray.direction);
    EXPECT_LT(glm::length(to_p - along * ray.direction), 1e-3f);
  }
  // The centre of the viewport looks at the target; a point behind the camera has no pixel.
  EXPECT_NEAR(world_to_viewport(cam, size, glm::vec3(0))->x, 640.0f, 1e-2f);
  // Twice the eye position (3, 8, 10), so it lies on the view axis, behind the camera.
  EXPECT_FALSE(world_to_viewport(cam, size, glm::vec3(6, 16, 20)));
}

TEST(RenderLight, CascadeBounds) {
  EXPECT_EQ(build_cascades(1, 0.1f, 90.0f, 90.0f, 0.2f).bounds, std::vector<float>{90.0f});
  const auto two = build_cascades(2, 0.1f, 90.0f, 30.0f, 0.2f).bounds;
  ASSERT_EQ(two.size(), 2u);
  EXPECT_FLOAT_EQ(two[0], 30.0f);
  EXPECT_FLOAT_EQ(two[1], 90.0f);
  const auto three = build_cascades(3, 0.1f, 90.0f, 30.0f, 0.2f).bounds;
  ASSERT_EQ(three.size(), 3u);
  EXPECT_NEAR(three[1], 51.96f, 0.01f);  // 30 * sqrt(3)
  EXPECT_FLOAT_EQ(three[2], 90.0f);
}
