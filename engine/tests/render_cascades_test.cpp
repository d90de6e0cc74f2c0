// Cascades fitted with slack are kept while they hold their slice of the view, and every slice
// always lies inside its cascade's box, kept or not.
#include "render/cascades.hpp"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <array>
#include <functional>
#include <string>

using namespace engine::render;

namespace {

constexpr float aspect = 16.0f / 9.0f;
constexpr std::uint32_t map_size = 2048;
constexpr float slack = 0.1f;

// Yaw moves the eye on an ellipse above the target as well as turning it; at yaw 0 the offset is
// (0, 22, 17.4), about 28 units away. The world matrix is the inverse of lookAt, which maps world
// to view.
Camera orbit(float yaw, glm::vec3 target = glm::vec3(0.0f), float fov = glm::radians(45.0f)) {
  Camera c;
  const glm::vec3 eye = target + glm::vec3(std::sin(yaw) * 16.0f, 22.0f, std::cos(yaw) * 17.4f);
  c.world = glm::inverse(glm::lookAt(eye, target, glm::vec3(0, 1, 0)));
  c.projection.fov_y = fov;
  return c;
}

const glm::vec3 sun = glm::normalize(glm::vec3(-0.565f, -0.736f, -0.374f));
const CascadeShadowConfig config = build_cascades(2, 0.1f, 90.0f, 30.0f, 0.2f);

// The eight corners of the part of the view a cascade must cover, from the inverse projection.
std::array<glm::vec3, 8> slice(const Camera& camera, float near, float far) {
  // Uses the slice's own near and far, so the clip cube from -1 to 1 on each axis is exactly the
  // slice. The NO variant fixes that depth range, which the z loop below relies on.
  const glm::mat4 to_world =
      camera.world * glm::inverse(glm::perspectiveRH_NO(camera.projection.fov_y, aspect, near, far));
  std::array<glm::vec3, 8> out;
  int k = 0;
  for (float z : {-1.0f, 1.0f})
    for (float y : {-1.0f, 1.0f})
      for (float x : {-1.0f, 1.0f}) {
        const glm::vec4 p = to_world * glm::vec4(x, y, z, 1.0f);
        // An inverse perspective leaves w different from 1, so the corner is a world position only
        // after this division.
        out[k++] = glm::vec3(p) / p.w;
      }
  return out;
}

// Every corner of every slice lands inside its cascade's light box (with a hair of rounding).
void expect_covered(const Camera& camera, const std::vector<Cascade>& cascades, const std::string& where) {
  ASSERT_EQ(cascades.size(), 2u) << where;
  for (std::size_t i = 0; i < cascades.size(); ++i) {
    for (const glm::vec3& corner : slice(camera, cascades[i].near_bound, cascades[i].far_bound)) {
      // No division by w here: the light's projection is taken as orthographic. The box runs from
      // -1 to 1 in x and y but from 0 to 1 in z, hence the uneven checks.
      const glm::vec4 p = cascades[i].view_projection * glm::vec4(corner, 1.0f);
      EXPECT_LE(std::abs(p.x), 1.0001f) << where << ", cascade " << i;
      EXPECT_LE(std::abs(p.y), 1.0001f) << where << ", cascade " << i;
      EXPECT_GE(p.z, -1e-4f) << where << ", cascade " << i;
      EXPECT_LE(p.z, 1.0001f) << where << ", cascade " << i;
    }
  }
}

}  // namespace

TEST(RenderCascades, KeptWhileTheyHoldTheirSliceAndRefittedOtherwise) {
  struct Row {
    const char* name;
    Camera next;
    glm::vec3 sun;
    std::uint32_t map_size;
    // Applies to both cascades: either each matrix stays the same or each one changes.
    bool kept;
  };
  const Camera start = orbit(0.0f);
  const Row rows[] = {
      {"the same view", start, sun, map_size, true},
      {"a small turn", orbit(0.02f), sun, map_size, true},
      {"a pan of a metre", orbit(0.0f, {1.0f, 0.0f, 0.0f}), sun, map_size, true},
      {"a half turn", orbit(3.1f), sun, map_size, false},
      {"a long pan", orbit(0.0f, {40.0f, 0.0f, 0.0f}), sun, map_size, false},
      {"a wider view", orbit(0.0f, {}, glm::radians(60.0f)), sun, map_size, false},
      {"the sun moved", start, glm::normalize(sun + glm::vec3(0.1f, 0.0f, 0.0f)), map_size, false},
      {"another map size", start, sun, 1024, false},
  };
  // Fitted with no earlier cascades. Every row below starts from this result and not from the row
  // before it, so the order of rows does not matter.
  const auto first = fit_cascades(start, aspect, sun, config, map_size, 4, slack);
  expect_covered(start, first, "start");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto next = fit_cascades(row.next, aspect, row.sun, config, row.map_size, 4, slack, first);
    expect_covered(row.next, next, row.name);
    for (std::size_t i = 0; i < next.size(); ++i) {
      // Exact comparison is intended: a kept cascade must carry the very same matrix, not one that
      // is merely close.
      EXPECT_EQ(next[i].view_projection == first[i].view_projection, row.kept) << "cascade " << i;
    }
  }
}

TEST(RenderCascades, ATurningCameraRefitsRarelyAndStaysCovered) {
  std::vector<Cascade> kept;
  int refits = 0;
  // 300 steps of 0.01 radians add up to 2.99, nearly half a turn.
  for (int frame = 0; frame < 300; ++frame) {
    const Camera camera = orbit(0.01f * static_cast<float>(frame));
    auto next = fit_cascades(camera, aspect, sun, config, map_size, 4, slack, kept);
    expect_covered(camera, next, "frame " + std::to_string(frame));
    // Frame 0 has no kept cascades, so the frame test must come first to avoid indexing an empty
    // vector. Only the nearer cascade is counted.
    if (frame > 0 && next[0].view_projection != kept[0].view_projection) ++refits;
    kept = std::move(next);
  }
  // A tight fit would move with every frame.
  EXPECT_LT(refits, 40);
  // Guards the upper limit: a count stuck at zero would pass that one too.
  EXPECT_GT(refits, 0);
}

TEST(RenderCascades, WithoutSlackEveryMoveRefits) {
  const auto first = fit_cascades(orbit(0.0f), aspect, sun, config, map_size, 4);
  // The same 0.02 turn that a slack of 0.1 absorbs in the table above. Coverage must hold for the
  // refitted cascades as well.
  const auto next = fit_cascades(orbit(0.02f), aspect, sun, config, map_size, 4, 0.0f, first);
  expect_covered(orbit(0.02f), next, "turned");
  EXPECT_NE(next[0].view_projection, first[0].view_projection);
}
