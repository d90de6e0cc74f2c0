/*
 * Turns single particles into quads through push_particle_quad and compares the resulting
 * positions, texture points and indices with values worked out by hand. The particle builder and
 * the push helper feed most tests, so a case sets just the fields it is about, while the camera
 * axes stay fixed. Billboards and stretched quads are measured by the distances between their
 * corners. Ground quads are pushed with a terrain, where they become grids or rings that take
 * their heights from it, and without one, where they stay flat. The colour ramp is also tested on
 * its own.
 */
#include "visuals/vfx/mod/particle_quad.hpp"

#include "road_grid_fixture.hpp"
#include "visuals/terrain/height.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace kestrune::visuals::vfx;
using kestrune::visuals::terrain::TerrainShape;

// The camera axes are unit length and square to each other, so corner distances in the tests equal
// quad sizes. Their cross product is +Z, the side on which the camera point lies.
constexpr glm::vec3 right{1, 0, 0};
constexpr glm::vec3 up{0, 1, 0};
constexpr glm::vec3 camera{0, 0, 10};

// A lifetime of 1 makes age the fraction of life already spent, and the all-white ramp keeps the
// colour out of tests about shape.
VfxParticle particle(ParticleKind kind, float size, float end_size, float age) {
  VfxParticle p;
  p.kind = kind;
  p.size = size;
  p.end_size = end_size;
  p.age = age;
  p.lifetime = 1.0f;
  p.ramp = ColorRamp{glm::vec4(1), glm::vec4(1), glm::vec4(1), 0.5f};
  return p;
}

// Comparing the bit patterns is stricter than comparing floats: it tells -0 from +0, which ==
// treats as equal.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Without a terrain the writer gets a null ground pointer. The look-up is local to this call, so
// each push starts with a fresh one and nothing carries over between cases.
VfxMeshBuffers push(const VfxParticle& p, const TerrainShape* terrain = nullptr) {
  VfxMeshBuffers b;
  kestrune::visuals::terrain::HeightLookup ground;
  if (terrain) ground.assign(*terrain);
  push_particle_quad(b, p, right, up, camera, terrain ? &ground : nullptr);
  return b;
}

// Growth follows 1 - (1 - t)^2: from 1 to 3 at half life the factor is 0.75, so the width is 1 + 2
// * 0.75 = 2.5. Shrinking from 3 to 1 is linear and gives 3 - 2 * 0.5 = 2.
TEST(VfxParticleQuad, GrowingQuadsEaseOutAndShrinkingOnesAreLinear) {
  struct Case {
    float size, end_size, age, width;
  };
  const Case cases[] = {{1, 3, 0.0f, 1.0f}, {1, 3, 0.5f, 2.5f}, {3, 1, 0.5f, 2.0f}, {1, 3, 1.0f, 3.0f}};
  for (const Case& c : cases) {
    const VfxMeshBuffers b = push(particle(ParticleKind::Billboard, c.size, c.end_size, c.age));
    // The fatal check ends the test before the corners below are indexed in an empty buffer.
    ASSERT_EQ(b.positions.size(), 4u);
    EXPECT_NEAR(glm::distance(b.positions[0], b.positions[1]), c.width, 1e-5f) << c.size << " at " << c.age;
    EXPECT_NEAR(glm::distance(b.positions[1], b.positions[2]), c.width, 1e-5f);
  }
}

TEST(VfxParticleQuad, RampBlendsAroundItsMiddleStop) {
  const glm::vec4 s{1, 0, 0, 1}, m{0, 1, 0, 1}, e{0, 0, 1, 0};
  struct Case {
    float middle_at, t;
    glm::vec4 expected;
  };
  // With the middle stop at 0.5, t = 0.25 is halfway from start to middle and t = 0.75 halfway
  // from middle to end. Stops at 0 and 1 leave one of the two halves with no length, and the blend
  // must still be finite there.
  const Case cases[] = {
      {0.5f, 0.25f, {0.5f, 0.5f, 0, 1}},
      {0.5f, 0.75f, {0, 0.5f, 0.5f, 0.5f}},
      {0.0f, 0.5f, {0, 0.5f, 0.5f, 0.5f}},  // a plain blend from middle to end
      {1.0f, 0.5f, {0.5f, 0.5f, 0, 1}},     // a plain blend from start to middle
  };
  for (const Case& c : cases) {
    const glm::vec4 got = ramp_color(ColorRamp{s, m, e, c.middle_at}, c.t);
    EXPECT_NEAR(glm::distance(got, c.expected), 0.0f, 1e-5f) << c.middle_at << " at " << c.t;
  }
}

TEST(VfxParticleQuad, NearlyTransparentOrUndefinedParticlesAddNothing) {
  VfxParticle faint = particle(ParticleKind::Billboard, 1, 1, 0);
  // At age 0 the colour is the ramp's start, so its alpha alone decides. The pair 0.002 and 0.003
  // encloses the cut-off without fixing its exact value.
  faint.ramp.start.a = 0.002f;
  EXPECT_TRUE(push(faint).positions.empty());
  faint.ramp.start.a = 0.003f;
  EXPECT_EQ(push(faint).positions.size(), 4u);
  VfxParticle undefined = particle(ParticleKind::Billboard, 1, 1, 0);
  undefined.lifetime = 0.0f;  // 0 / 0
  EXPECT_TRUE(push(undefined).positions.empty());
  undefined.lifetime = 1.0f;
  // The middle stop has no weight at age 0, yet 0 * NaN is still NaN and spoils the blend. A NaN
  // alpha fails every ordered comparison, so a writer that merely skips alphas below a limit would
  // let it through.
  undefined.ramp.middle = glm::vec4(std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(push(undefined).positions.empty());
}

// A quad of size 2 around (1, 2, 3) reaches 1 to each side, from (0, 1, 3) to (2, 3, 3). Cell 7 is
// 1 * 5 + 2 in an atlas five cells wide, so it spans u 0.4 to 0.6 and v 0.2 to 0.4, less an inset
// of 1/2560 on each edge.
TEST(VfxParticleQuad, BillboardCornersAndUvsFollowTheCell) {
  VfxParticle p = particle(ParticleKind::Billboard, 2, 2, 0);
  p.position = {1, 2, 3};
  p.cell = 7;  // column 2, row 1
  const VfxMeshBuffers b = push(p);
  EXPECT_EQ(b.positions[0], glm::vec3(0, 1, 3));
  EXPECT_EQ(b.positions[2], glm::vec3(2, 3, 3));
  EXPECT_NEAR(b.uvs[0].x, 0.4f + 1.0f / 2560, 1e-6f);
  EXPECT_NEAR(b.uvs[0].y, 0.2f + 1.0f / 2560, 1e-6f);
  EXPECT_NEAR(b.uvs[2].x, 0.59960938f, 1e-6f);
  EXPECT_NEAR(b.uvs[2].y, 0.39960938f, 1e-6f);
  // The two triangles share the diagonal from corner 0 to corner 2.
  EXPECT_EQ(b.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
  // The normals point along up and not at the camera.
  for (const glm::vec3& n : b.normals) EXPECT_EQ(n, up);
}

TEST(VfxParticleQuad, StretchedQuadsLieAlongTheirMotion) {
  // At rest: along the camera's right, `size` long and half as wide.
  VfxParticle rest = particle(ParticleKind::Stretched, 1, 1, 0);
  VfxMeshBuffers b = push(rest);
  EXPECT_NEAR(glm::distance(b.positions[0], b.positions[1]), 1.0f, 1e-5f);
  EXPECT_NEAR(glm::dot(glm::normalize(b.positions[1] - b.positions[0]), right), 1.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(b.positions[1], b.positions[2]), 0.5f, 1e-5f);
  // Moving up at speed 4 with stretch 0.5: 1 + 2 long.
  VfxParticle moving = rest;
  moving.velocity = {0, 4, 0};
  moving.stretch = 0.5f;
  b = push(moving);
  EXPECT_NEAR(glm::distance(b.positions[0], b.positions[1]), 3.0f, 1e-5f);
  EXPECT_NEAR(glm::dot(glm::normalize(b.positions[1] - b.positions[0]), up), 1.0f, 1e-5f);
}

// Open play ground of 100 x 100 cells around the origin: flat at the play height.
TerrainShape open_field() {
  // Each mask holds one entry per cell, so its length has to stay width times depth if the size
  // changes.
  TerrainShape shape;
  shape.width = shape.depth = 100;
  shape.half_width = shape.half_depth = 50.0f;
  shape.path_mask.assign(100 * 100, 0);
  shape.blocked_mask.assign(100 * 100, 0);
  return shape;
}

// Checks how finely a ground quad is divided and at which height it lies. A quad that follows the
// terrain ignores its own height and sits 0.04 above the ground, while a flat one keeps the
// particle's y.
TEST(VfxParticleQuad, GroundQuadsFollowTheTerrainNearIt) {
  const TerrainShape terrain = open_field();
  const float lifted = kestrune::visuals::terrain::play_height + 0.04f;
  struct Case {
    float size;
    float height;
    std::uint8_t cell;
    bool with_terrain;
    std::size_t vertices;
    std::size_t triangles;
    bool follows;
  };
  // A grid of n x n squares has (n + 1)^2 vertices, so size 1 with n = 5 gives 36 vertices and 50
  // triangles. A ring has four vertices per angle and repeats the first angle: 48 steps give 49 *
  // 4 vertices and 48 * 3 * 2 triangles.
  const Case cases[] = {
      {1.0f, 0.3f, 0, true, 6 * 6, 5 * 5 * 2, true},       // a 5 x 5 grid
      {10.0f, 0.3f, 0, true, 15 * 15, 14 * 14 * 2, true},  // capped at 14 x 14
      {0.1f, 0.3f, 0, true, 2 * 2, 2, true},               // at least one square
      {2.0f, 0.3f, ring_cell, true, 49 * 4, 48 * 3 * 2, true},
      {40.0f, 0.3f, ring_cell, true, 257 * 4, 256 * 3 * 2, true},
      {1.0f, 0.8f, 0, true, 4, 2, false},  // hovering: a flat quad
      {1.0f, 0.3f, 0, false, 4, 2, false},
      {1.0f, 0.3f, ring_cell, false, 4, 2, false},
  };
  for (const Case& c : cases) {
    VfxParticle p = particle(ParticleKind::Ground, c.size, c.size, 0);
    p.position = {2, c.height, -1};
    p.cell = c.cell;
    const VfxMeshBuffers b = push(p, c.with_terrain ? &terrain : nullptr);
    EXPECT_EQ(b.positions.size(), c.vertices) << c.size << " cell " << int(c.cell);
    EXPECT_EQ(b.indices.size(), c.triangles * 3) << c.size << " cell " << int(c.cell);
    for (const glm::vec3& v : b.positions) ASSERT_FLOAT_EQ(v.y, c.follows ? lifted : c.height);
    for (std::uint32_t i : b.indices) ASSERT_LT(i, b.positions.size());
  }
}

// The first and last vertices are opposite corners of the grid, at -0.5 and 0.5 for size 1, and
// they carry the opposite corners of cell 0, from 1/2560 to 0.2 - 1/2560.
TEST(VfxParticleQuad, GroundGridSpansTheQuadAndItsCell) {
  const TerrainShape terrain = open_field();
  VfxParticle p = particle(ParticleKind::Ground, 1, 1, 0);
  p.position = {0, 0.3f, 0};
  p.cell = 0;
  const VfxMeshBuffers b = push(p, &terrain);
  EXPECT_NEAR(b.positions.front().x, -0.5f, 1e-6f);
  EXPECT_NEAR(b.positions.front().z, -0.5f, 1e-6f);
  EXPECT_NEAR(b.positions.back().x, 0.5f, 1e-6f);
  EXPECT_NEAR(b.positions.back().z, 0.5f, 1e-6f);
  EXPECT_NEAR(b.uvs.front().x, 1.0f / 2560, 1e-6f);
  EXPECT_NEAR(b.uvs.back().y, 0.19960938f, 1e-6f);
}

TEST(VfxParticleQuad, GroundRingMapsItsRadiiOntoTheRingCell) {
  const TerrainShape terrain = open_field();
  VfxParticle p = particle(ParticleKind::Ground, 2, 2, 0);
  p.cell = ring_cell;
  const VfxMeshBuffers b = push(p, &terrain);
  // At the first angle the four radii 0.72, 0.9, 0.96 and 1.0 of the half size lie along +X.
  const float radii[4] = {0.72f, 0.9f, 0.96f, 1.0f};
  for (int j = 0; j < 4; ++j) {
    EXPECT_NEAR(b.positions[j].x, radii[j], 1e-5f);
    // Radii from -1 to 1 map across the cell's width, so radius 1 lands on the right edge:
    // 0.40039063 + 0.19921875 = 0.59960938. At the first angle z is 0, which puts v halfway down
    // the cell.
    EXPECT_NEAR(b.uvs[j].x, 0.40039063f + (radii[j] + 1.0f) * 0.19921875f * 0.5f, 1e-6f);
    EXPECT_NEAR(b.uvs[j].y, 0.6003907f + 0.19921875f * 0.5f, 1e-6f);
  }
  // The last angle repeats the first for the texture seam.
  EXPECT_NEAR(glm::distance(b.positions[48 * 4], b.positions[0]), 0.0f, 1e-5f);
}

// Ground grids over fields, a road three rows wide and sunken cells: each vertex stands where
// the ground is at its own point, whether one look-up served the whole grid or not, and at the
// place and texture point that the grid's own formula gives it, to the bit, however the writer
// shares work between rows and columns.
TEST(VfxParticleQuad, GroundGridVerticesStandOnTheGroundAtTheirOwnPoints) {
  const TerrainShape terrain = kestrune::visuals::terrain::build_terrain_shape(kestrune::tests::road_grid(), 2);
  struct Case {
    const char* what;
    glm::vec2 at;
    float height, size, rotation;
  };
  const Case cases[] = {
      {"in one field cell", {-9.0f, -9.0f}, 0.3f, 1.0f, 0.0f},
      {"over four field cells, turned", {-8.0f, -8.0f}, 0.3f, 2.5f, 0.7f},
      {"on the road's middle row", {-4.0f, -1.0f}, 0.18f, 1.2f, 0.3f},
      {"across the road's edge", {-4.0f, -4.0f}, 0.25f, 1.5f, 0.0f},
      {"from the road's middle row to near its far side", {-4.0f, 0.5f}, 0.2f, 2.6f, 0.0f},
      {"on the field beside the road, turned", {-9.0f, -5.0f}, 0.3f, 1.9f, 0.785f},
      {"beside a sunken block", {1.6f, 6.0f}, 0.3f, 1.5f, 0.0f},
      {"half off the rectangle", {11.5f, -9.0f}, 0.3f, 2.0f, 0.2f},
      {"a large pool", {-6.0f, 0.0f}, 0.2f, 3.0f, 1.1f},
  };
  for (const Case& c : cases) {
    VfxParticle p = particle(ParticleKind::Ground, c.size, c.size, 0);
    p.position = {c.at.x, c.height, c.at.y};
    p.rotation = c.rotation;
    p.cell = 9;
    const VfxMeshBuffers b = push(p, &terrain);
    // More than four vertices proves that the case took the grid path and not the flat quad.
    ASSERT_GT(b.positions.size(), 4u) << c.what;
    for (const glm::vec3& v : b.positions) {
      // The ground counts as at least 0.16 high, so a vertex over a sunken cell stays at 0.2
      // instead of dropping into it.
      const float ground = std::max(kestrune::visuals::terrain::terrain_height(terrain, v.x, v.z), 0.16f) + 0.04f;
      ASSERT_EQ(v.y, ground) << c.what << " at " << v.x << ", " << v.z;
    }
    // The squares per side come from the vertex count: 36 vertices give 6 - 1 = 5. The next check
    // rejects a count that is not a perfect square.
    const auto n = static_cast<std::uint32_t>(std::lround(std::sqrt(static_cast<double>(b.positions.size())))) - 1;
    ASSERT_EQ((n + 1) * (n + 1), b.positions.size()) << c.what;
    const float h = c.size / 2.0f;
    // Half-length edge vectors, turned about the vertical axis. The expressions below repeat the
    // writer's arithmetic, and regrouping them can change the last bit and fail the test.
    const glm::vec3 U = glm::vec3(std::cos(c.rotation), 0.0f, std::sin(c.rotation)) * h;
    const glm::vec3 V = glm::vec3(-std::sin(c.rotation), 0.0f, std::cos(c.rotation)) * h;
    const CellRect r = atlas_cell_rect(p.cell);
    for (std::uint32_t e = 0; e <= n; ++e) {
      for (std::uint32_t f = 0; f <= n; ++f) {
        const float F = static_cast<float>(f) / static_cast<float>(n);
        const float E = static_cast<float>(e) / static_cast<float>(n);
        const glm::vec3 want = p.position + U * (2.0f * F - 1.0f) + V * (2.0f * E - 1.0f);
        const glm::vec2 want_uv{r.left + F * (r.right - r.left), r.top + E * (r.bottom - r.top)};
        // Vertices are stored row by row: with n = 5, row 1 and column 2 is vertex 8.
        const std::size_t k = e * (n + 1) + f;
        ASSERT_EQ(bits(b.positions[k].x), bits(want.x)) << c.what << ", vertex " << k;
        ASSERT_EQ(bits(b.positions[k].z), bits(want.z)) << c.what << ", vertex " << k;
        ASSERT_EQ(bits(b.uvs[k].x), bits(want_uv.x)) << c.what << ", vertex " << k;
        ASSERT_EQ(bits(b.uvs[k].y), bits(want_uv.y)) << c.what << ", vertex " << k;
      }
    }
  }
}

}  // namespace
