/*
 * Checks how trails and beams become camera-facing quads in the mesh buffers. Small trails with
 * round numbers pin the width, colour and texture coordinates at chosen vertices, and
 * ribbon_by_formula recomputes whole ribbons independently for a byte-for-byte comparison. That
 * comparison covers both outputs of push_trail_ribbon, growing buffers and a slice of buffers
 * sized beforehand. Points run from the tail at index 0 to the head at the last index.
 */
#include "visuals/vfx/mod/particle_quad.hpp"

#include <gtest/gtest.h>

#include "visuals/meshgen/mesh_builder.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using namespace kestrune::visuals::vfx;

// With width and lifetime both 1, a measured distance reads directly as a fraction of the width
// and an age as a fraction of the life. The red head and blue tail show which end a vertex belongs
// to.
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
  // A single point has no segment to span, and its place along the trail would be 0 / 0.
  push_trail_ribbon(b, trail_of({{{0, 0, 0}, 0}}), {0, 0, 5});
  EXPECT_TRUE(b.positions.empty());
}

TEST(VfxStripQuads, RibbonNarrowsToAQuarterAtItsTailAndShadesToTheHead) {
  VfxMeshBuffers b;
  // The trail runs along x and the camera has y = 0, so the sideways direction can only be along
  // y.
  push_trail_ribbon(b, trail_of({{{0, 0, 0}, 0}, {{2, 0, 0}, 0}}), {1, 0, 5});
  ASSERT_EQ(b.positions.size(), 4u);
  EXPECT_EQ(b.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
  const float tail = glm::distance(b.positions[0], b.positions[1]);
  // Corners go around the quad: tail minus, tail plus, head plus, head minus. Vertices 2 and 3 are
  // thus the head pair, and 0 and 3 lie on the same edge.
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
  // Two segments of four vertices: the middle point is written twice, as the head of the first
  // quad and the tail of the second.
  ASSERT_EQ(b.positions.size(), 8u);
  // The newest point is past its lifetime: 40 % of the full width, alpha 0.
  EXPECT_NEAR(glm::distance(b.positions[6], b.positions[7]), 0.4f, 1e-5f);
  EXPECT_EQ(b.colors[7].a, 0.0f);
  // The middle point at half its life: G = 0.5, alpha 0.25, width (0.7) x (0.625).
  EXPECT_NEAR(b.colors[3].a, 0.25f, 1e-6f);
  EXPECT_NEAR(glm::distance(b.positions[2], b.positions[3]), 0.7f * 0.625f, 1e-5f);
}

// The ribbon by its formula, each point's tangent taken from its neighbours by index.
VfxMeshBuffers ribbon_by_formula(const Trail& trail, glm::vec3 camera) {
  using kestrune::visuals::meshgen::normalize_or;
  VfxMeshBuffers b;
  const std::size_t n = trail.points.size();
  const auto corners = [&](std::size_t k, glm::vec3& minus, glm::vec3& plus, glm::vec4& color) {
    const glm::vec3 p = trail.points[k].position;
    // Inner points use the difference of both neighbours. At the ends the index is clamped to the
    // point itself, which leaves a one-sided difference. Where the two positions coincide, the
    // fallback +X avoids normalizing a zero vector.
    const glm::vec3 tangent = normalize_or(
        trail.points[std::min(k + 1, n - 1)].position - trail.points[k == 0 ? 0 : k - 1].position,
        {1.0f, 0.0f, 0.0f});
    const glm::vec3 view = normalize_or(camera - p, {0.0f, 1.0f, 0.0f});
    // The cross product vanishes when the trail runs straight at the camera; the side then falls
    // back to +Y.
    const glm::vec3 side = normalize_or(glm::cross(tangent, view), {0.0f, 1.0f, 0.0f});
    // Runs from 0 at the tail to 1 at the head and needs at least two points, as n - 1 is the
    // divisor.
    const float head = static_cast<float>(k) / static_cast<float>(n - 1);
    const float life = 1.0f - std::clamp(trail.points[k].age / trail.lifetime, 0.0f, 1.0f);
    // Two factors: age thins to 0.4 at the end of life, position to 0.25 at the tail. A fresh head
    // gets 1 x 1, a fresh tail 1 x 0.25.
    const float width = (0.6f * life + 0.4f) * (0.75f * head + 0.25f) * trail.width;
    // A smoothstep, so the colour changes gently near both ends: 0.25 along the trail gives 0.0625
    // x 2.5 = 0.15625.
    const float m = head * head * (3.0f - 2.0f * head);
    // The result is compared bit for bit, so regrouping this arithmetic, even to something equal
    // on paper, can change the last bits and fail the test.
    color = m * trail.head_color + (1.0f - m) * trail.tail_color;
    color.a *= life * life;
    minus = p - side * (width / 2.0f);
    plus = p + side * (width / 2.0f);
  };
  // Corners are computed per segment and not shared, giving 4 (n - 1) vertices.
  for (std::size_t k = 1; k < n; ++k) {
    glm::vec3 tail_minus, tail_plus, head_minus, head_plus;
    glm::vec4 tail_color, head_color;
    corners(k - 1, tail_minus, tail_plus, tail_color);
    corners(k, head_minus, head_plus, head_color);
    const std::uint32_t i = b.vertex(tail_minus, {strip_u, strip_v_bottom}, tail_color);
    b.vertex(tail_plus, {strip_u, strip_v_top}, tail_color);
    b.vertex(head_plus, {strip_u, strip_v_top}, head_color);
    b.vertex(head_minus, {strip_u, strip_v_bottom}, head_color);
    b.quad_indices(i);
  }
  return b;
}

// Compares representations, not values: 0 and -0 differ here although == calls them equal. The
// size check comes first so that memcmp stays within both arrays, and the empty check keeps a null
// data() away from it.
template <class T>
bool same_bytes(const std::vector<T>& x, const std::vector<T>& y) {
  return x.size() == y.size() && (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(T)) == 0);
}

// Bent trails, where each point's tangent depends on which neighbours it is taken from, written
// both into the buffers and into a slice, equal their formula bit for bit.
TEST(VfxStripQuads, RibbonPointsTakeTheirTangentFromTheirNeighbours) {
  struct Case {
    const char* name;
    std::vector<TrailPoint> points;
  };
  const Case cases[] = {
      {"two points", {{{0, 0, 0}, 0.1f}, {{1, 0.5f, -0.3f}, 0.0f}}},
      {"three, bent", {{{0, 0, 0}, 0.4f}, {{1, 0.2f, 0}, 0.2f}, {{1.3f, 1.1f, 0.4f}, 0.0f}}},
      {"a repeated point",
       {{{0, 0, 0}, 0.3f}, {{0, 0, 0}, 0.2f}, {{0.5f, 0.1f, 0}, 0.1f}, {{0.6f, 0.9f, 0.2f}, 0}}},
      {"a spiral of forty",
       [] {
         std::vector<TrailPoint> spiral;
         // Ages fall from 0.9 at the tail to 0.12 at the head, within the lifetime of 1, so no
         // point is fully faded. Forty points give 39 quads, or 156 vertices.
         for (int k = 0; k < 40; ++k) {
           const float a = 0.37f * static_cast<float>(k);
           spiral.push_back({{std::cos(a) * (1.0f + 0.05f * k), 0.1f * k, std::sin(a)}, 0.9f - 0.02f * k});
         }
         return spiral;
       }()},
  };
  const glm::vec3 camera{0.4f, 3.0f, 6.0f};
  for (const Case& c : cases) {
    // Takes the colours and the lifetime from the helper; points and width are replaced just
    // below.
    Trail trail = trail_of({});
    trail.points.assign(c.points.begin(), c.points.end());
    trail.width = 0.3f;
    const VfxMeshBuffers want = ribbon_by_formula(trail, camera);
    VfxMeshBuffers appended;
    push_trail_ribbon(appended, trail, camera);
    VfxMeshBuffers sliced;
    // A slice writes into existing elements, so the buffers must have their final size first. The
    // formula's result supplies it.
    sliced.positions.resize(want.positions.size());
    sliced.uvs.resize(want.positions.size());
    sliced.colors.resize(want.positions.size());
    sliced.indices.resize(want.indices.size());
    // Starting at vertex 0 and index 0 makes the slice's indices comparable with the appended
    // ones.
    VfxMeshSlice slice = VfxMeshSlice::at(sliced, 0, 0);
    push_trail_ribbon(slice, trail, camera);
    for (const VfxMeshBuffers* got : {&appended, &sliced}) {
      const char* how = got == &appended ? "appended" : "sliced";
      EXPECT_TRUE(same_bytes(want.positions, got->positions)) << c.name << ", " << how;
      EXPECT_TRUE(same_bytes(want.uvs, got->uvs)) << c.name << ", " << how;
      EXPECT_TRUE(same_bytes(want.colors, got->colors)) << c.name << ", " << how;
      EXPECT_EQ(want.indices, got->indices) << c.name << ", " << how;
    }
  }
}

TEST(VfxStripQuads, BeamIsACameraFacingQuadOfItsWidth) {
  VfxMeshBuffers b;
  const VfxBeam beam{{2, 2, 2, 1}, {0, 0, 0}, {4, 0, 0}, 0.5f};
  push_beam_quad(b, beam, {2, 0, 5});
  ASSERT_EQ(b.positions.size(), 4u);
  EXPECT_NEAR(glm::distance(b.positions[0], b.positions[1]), 0.5f, 1e-6f);
  // Vertices 1 and 2 lie on the same long edge, so their distance is the beam's length.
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
