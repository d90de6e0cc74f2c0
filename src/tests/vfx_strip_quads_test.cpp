#include "visuals/vfx/mod/particle_quad.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

namespace {

using namespace kestrune::visuals::vfx;

Trail trail_of(std::initializer_list<TrailPoint> points) {
  Trail t;
  t.points = points;
  t.width = 1.0f;
  t.lifetime = 1.0f;
  t.head_color = {1, 0, 0, 1};
  t.tail_color = {0, 0, 1, 1};
  return t;
}

TEST(VfxStripQuads, TrailsBelowTwoPointsDrawNothing) {
  VfxMeshBuffers b;
  push_trail_ribbon(b, trail_of({}), {0, 0, 5});
  push_trail_ribbon(b, trail_of({{{0, 0, 0}, 0}}), {0, 0, 5});
  EXPECT_TRUE(b.positions.empty());
}

TEST(VfxStripQuads, RibbonNarrowsToAQuarterAtItsTailAndShadesToTheHead) {
  VfxMeshBuffers b;
  push_trail_ribbon(b, trail_of({{{0, 0, 0}, 0}, {{2, 0, 0}, 0}}), {1, 0, 5});
  ASSERT_EQ(b.positions.size(), 4u);
  EXPECT_EQ(b.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
  const float tail = glm::distance(b.positions[0], b.positions[1]);
  const float head = glm::distance(b.positions[2], b.positions[3]);
  EXPECT_NEAR(head, 1.0f, 1e-5f);
  EXPECT_NEAR(tail, 0.25f, 1e-5f);
  EXPECT_EQ(b.colors[0], glm::vec4(0, 0, 1, 1));
  EXPECT_EQ(b.colors[3], glm::vec4(1, 0, 0, 1));
  // The side is across the tangent and the view.
  EXPECT_NEAR(std::abs(glm::normalize(b.positions[1] - b.positions[0]).y), 1.0f, 1e-5f);
  EXPECT_NEAR(b.uvs[0].y, strip_v_bottom, 1e-7f);
  EXPECT_NEAR(b.uvs[1].y, strip_v_top, 1e-7f);
}

TEST(VfxStripQuads, AgedPointsThinToFortyPercentAndFadeQuadratically) {
  VfxMeshBuffers b;
  push_trail_ribbon(b, trail_of({{{0, 0, 0}, 0.5f}, {{1, 0, 0}, 0.5f}, {{2, 0, 0}, 1.5f}}), {1, 0, 5});
  ASSERT_EQ(b.positions.size(), 8u);
  // The newest point is past its lifetime: 40 % of the full width, alpha 0.
  EXPECT_NEAR(glm::distance(b.positions[6], b.positions[7]), 0.4f, 1e-5f);
  EXPECT_EQ(b.colors[7].a, 0.0f);
  // The middle point at half its life: G = 0.5, alpha 0.25, width (0.7) x (0.625).
  EXPECT_NEAR(b.colors[3].a, 0.25f, 1e-6f);
  EXPECT_NEAR(glm::distance(b.positions[2], b.positions[3]), 0.7f * 0.625f, 1e-5f);
}

TEST(VfxStripQuads, BeamIsACameraFacingQuadOfItsWidth) {
  VfxMeshBuffers b;
  const VfxBeam beam{{2, 2, 2, 1}, {0, 0, 0}, {4, 0, 0}, 0.5f};
  push_beam_quad(b, beam, {2, 0, 5});
  ASSERT_EQ(b.positions.size(), 4u);
  EXPECT_NEAR(glm::distance(b.positions[0], b.positions[1]), 0.5f, 1e-6f);
  EXPECT_NEAR(glm::distance(b.positions[1], b.positions[2]), 4.0f, 1e-6f);
  // Facing the camera: the quad's width runs along y, so its normal points at the camera.
  EXPECT_NEAR(std::abs((b.positions[1] - b.positions[0]).y), 0.5f, 1e-6f);
  for (const glm::vec4& c : b.colors) EXPECT_EQ(c, beam.color);
  EXPECT_EQ(b.uvs[0], glm::vec2(strip_u, strip_v_bottom));
  EXPECT_EQ(b.uvs[1], glm::vec2(strip_u, strip_v_top));
  // A beam without length still draws, along +X.
  VfxMeshBuffers point;
  push_beam_quad(point, VfxBeam{{1, 1, 1, 1}, {1, 1, 1}, {1, 1, 1}, 0.2f}, {0, 0, 5});
  EXPECT_EQ(point.positions.size(), 4u);
}

}  // namespace
