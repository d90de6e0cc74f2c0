/*
 * Tests the pieces that larger scenery is put together from: lumpy_blob and chipped_block append
 * geometry to a FloraMesh, and stone_weathering recolours one that flat_shaded has split into
 * separate faces. Lumps and chips vary with the seed, so most checks set limits on distance,
 * direction or brightness, while the unjittered block is compared with exact corners. The
 * weathering tests build the same slab twice and compare the two.
 */
#include "visuals/flora/shapes.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace {

using namespace kestrune::visuals::flora;

// The quaternion constructor takes w first, so this is no rotation.
const glm::quat identity{1, 0, 0, 0};

TEST(LumpyBlob, UsesTheFinerSphereFromRadiusOneHalf) {
  struct Case {
    glm::vec3 radii;
    std::uint32_t vertices;
    std::size_t triangles;
  };
  // A single radius of exactly 0.5 is enough for the finer sphere: the second case has 92 points,
  // while a largest radius of 0.49 stays at 42.
  const Case cases[] = {{{0.49f, 0.3f, 0.2f}, 42, 80}, {{0.1f, 0.5f, 0.1f}, 92, 180}, {{1.0f, 1.0f, 1.0f}, 92, 180}};
  for (const Case& c : cases) {
    FloraMesh m;
    m.vertex({}, {}, {});  // a vertex already there: the blob's indices start after it
    lumpy_blob(m, {0, 1, 0}, c.radii, {0, 0, 0}, {1, 1, 1}, {0.1f, 0.2f, 0.1f}, {0.4f, 0.6f, 0.3f}, 3);
    EXPECT_EQ(m.vertex_count(), c.vertices + 1) << c.radii.x;
    EXPECT_EQ(m.indices.size(), 3 * c.triangles);
    EXPECT_EQ(*std::min_element(m.indices.begin(), m.indices.end()), 1u);
  }
}

TEST(LumpyBlob, SwellsWithinItsRadiiFacesOutwardsAndStaysFiniteAtTheClusterCentre) {
  FloraMesh m;
  const glm::vec3 centre{0.5f, 1.0f, -0.2f};
  const glm::vec3 radii{0.6f, 0.4f, 0.5f};
  // Cluster centre on the blob centre: no vertex sits on it, but the cluster offset is tiny.
  lumpy_blob(m, centre, radii, centre, {1, 1, 1}, {0.1f, 0.1f, 0.1f}, {0.9f, 0.9f, 0.9f}, 11);
  for (std::uint32_t v = 0; v < m.vertex_count(); ++v) {
    // Dividing by the radii turns the ellipsoid into a unit sphere, so one pair of limits serves
    // each direction. A vertex 0.66 out along x, where the radius is 0.6, has length 1.1.
    const glm::vec3 d = (m.positions[v] - centre) / radii;
    EXPECT_GE(glm::length(d), 0.78f - 1e-4f);
    EXPECT_LE(glm::length(d), 1.2f + 1e-4f);
    EXPECT_TRUE(std::isfinite(m.colors[v].x) && std::isfinite(m.normals[v].y));
  }
  std::size_t outward = 0;
  for (std::size_t t = 0; t < m.indices.size(); t += 3) {
    const glm::vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
    // The cross product is the normal given by the winding. A positive dot product with the
    // direction from the blob's centre to the face's centroid means that the face looks outwards.
    if (glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f - centre) > 0.0f) ++outward;
  }
  EXPECT_EQ(outward, m.indices.size() / 3);
}

TEST(LumpyBlob, IsLighterOnTopThanUnderneath) {
  FloraMesh m;
  lumpy_blob(m, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, {0.2f, 0.2f, 0.2f}, {0.8f, 0.8f, 0.8f}, 4);
  float top = 0.0f, bottom = 0.0f;
  for (std::uint32_t v = 0; v < m.vertex_count(); ++v) {
    if (m.positions[v].y > 0.6f) top = std::max(top, m.colors[v].x);
    if (m.positions[v].y < -0.6f) bottom = std::max(bottom, m.colors[v].x);
  }
  // Compares the brightest point of each cap, so even the lightest spot underneath must stay below
  // half of the top.
  EXPECT_GT(top, 2.0f * bottom);
}

TEST(ChippedBlock, WithoutJitterIsAnExactBoxWithOutwardFaces) {
  FloraMesh m;
  chipped_block(m, {1, 2, 3}, {2.0f, 0.4f, 1.0f}, identity, 0.0f, 9);
  ASSERT_EQ(m.vertex_count(), 8u);
  ASSERT_EQ(m.indices.size(), 36u);
  for (std::uint32_t i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of the index select the +x, +y and +z sides. Corner 5, binary 101, is
    // therefore {2.0, 1.8, 3.5}.
    const glm::vec3 expected{(i & 1) ? 2.0f : 0.0f, (i & 2) ? 2.2f : 1.8f, (i & 4) ? 3.5f : 2.5f};
    EXPECT_NEAR(glm::length(m.positions[i] - expected), 0.0f, 1e-6f) << i;
  }
  for (std::size_t t = 0; t < 36; t += 3) {
    const glm::vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
    const glm::vec3 n = glm::cross(b - a, c - a);
    EXPECT_GT(glm::dot(n, (a + b + c) / 3.0f - glm::vec3(1, 2, 3)), 0.0f) << t;
  }
}

TEST(ChippedBlock, JitterOnlyPullsCornersInwardsByAtMostHalfOfIt) {
  const glm::quat turn = glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 2, 0.5f)));
  for (std::uint32_t seed : {0u, 1u, 77u, 4000000000u}) {
    FloraMesh m;
    chipped_block(m, {0, 0, 0}, {1.0f, 1.0f, 1.0f}, turn, 0.2f, seed);
    float moved = 0.0f;
    for (std::uint32_t i = 0; i < 8; ++i) {
      // Undoing the turn gives coordinates along the box's own axes. No centre has to be
      // subtracted, as the block sits at the origin.
      const glm::vec3 local = glm::inverse(turn) * m.positions[i];
      const glm::vec3 sign{(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f};
      for (int a = 0; a < 3; ++a) {
        // The sign folds each corner onto the positive side. A coordinate of -0.43 on a negative
        // side is a pull of 0.07, within half of the 0.2 jitter.
        const float pull = 0.5f - local[a] * sign[a];
        EXPECT_GE(pull, -1e-5f);
        EXPECT_LE(pull, 0.1f + 1e-5f);
        moved = std::max(moved, pull);
      }
    }
    EXPECT_GT(moved, 0.01f) << seed;
  }
}

// Spans y from 0 to 0.8 before chipping, so faces fall on both sides of the 0.3 ground limit: an
// unchipped side has triangles with centroids near 0.27 and 0.53. The fixed seed makes repeated
// calls comparable.
FloraMesh flat_slab() {
  FloraMesh m;
  chipped_block(m, {0, 0.4f, 0}, {1.0f, 0.8f, 1.0f}, identity, 0.1f, 3);
  return std::move(m).flat_shaded();
}

TEST(StoneWeathering, RecoloursWholeFacesAndLeavesGeometry) {
  FloraMesh before = flat_slab();
  FloraMesh after = flat_slab();
  stone_weathering(after, {0.5f, 0.45f, 0.4f}, std::nullopt, 7);
  EXPECT_EQ(after.positions, before.positions);
  EXPECT_EQ(after.normals, before.normals);
  for (std::size_t v = 0; v < after.colors.size(); v += 3) {
    EXPECT_EQ(after.colors[v], after.colors[v + 1]);
    EXPECT_EQ(after.colors[v], after.colors[v + 2]);
    EXPECT_NE(after.colors[v], before.colors[v]);
  }
}

TEST(StoneWeathering, GroundCreepsOnlyUpFacesBelowThreeTenths) {
  FloraMesh plain = flat_slab();
  FloraMesh crept = flat_slab();
  // Both slabs are weathered with the same seed, which leaves the ground colour as the only
  // difference between them.
  stone_weathering(plain, {0.5f, 0.45f, 0.4f}, std::nullopt, 7);
  stone_weathering(crept, {0.5f, 0.45f, 0.4f}, glm::vec3(0.1f, 0.6f, 0.1f), 7);
  std::size_t changed = 0;
  for (std::size_t v = 0; v < plain.colors.size(); v += 3) {
    const float centroid_y = (plain.positions[v].y + plain.positions[v + 1].y + plain.positions[v + 2].y) / 3.0f;
    if (centroid_y >= 0.3f) {
      // From 0.3 upwards the colours must match exactly. Below it a face may stay unchanged, so
      // changes are only counted.
      EXPECT_EQ(crept.colors[v], plain.colors[v]) << centroid_y;
    } else if (crept.colors[v] != plain.colors[v]) {
      ++changed;
    }
  }
  EXPECT_GT(changed, 0u);
}

// A lone vertex forms no face, so it must keep its 0.25 grey although the stone colour passed in
// is white.
TEST(StoneWeathering, IgnoresMeshesOfFewerThanThreeVertices) {
  FloraMesh m;
  m.vertex({}, {}, {0.25f, 0.25f, 0.25f});
  stone_weathering(m, {1, 1, 1}, std::nullopt, 1);
  EXPECT_EQ(m.colors[0], glm::vec3(0.25f));
}

}  // namespace
