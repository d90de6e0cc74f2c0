#include "visuals/decor/layered_rock.hpp"

#include "flora_mesh_checks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using kestrune::visuals::decor::layered_rock_mesh;
using engine::render::Mesh;

TEST(LayeredRockMesh, SixLayersStackFromBelowTheGroundToTheCap) {
  for (std::uint32_t seed : {0u, 1u, 2u, 3u, 10u, 4000000000u}) {
    const Mesh m = layered_rock_mesh(seed);
    // Each layer: 14 x 2 side triangles and 14 on the cap.
    EXPECT_EQ(m.indices.size(), 3u * 6u * 42u);
    const engine::render::Aabb box = m.bounds();
    EXPECT_NEAR(box.min.y, -0.1f, 1e-6f);
    EXPECT_GE(box.max.y, 1.46f);
    EXPECT_LE(box.max.y, 2.30f);
    EXPECT_LE(std::max(box.max.x, -box.min.x), 1.12f + 1e-5f);
    EXPECT_LE(std::max(box.max.z, -box.min.z), 1.12f * 0.82f + 1e-5f);
  }
}

TEST(LayeredRockMesh, UpperLayersNarrowLeavingLedges) {
  const Mesh m = layered_rock_mesh(2);
  // Vertices of a layer's bottom ring are the first of its 42 triangles; measure the
  // widest point of each 42-triangle band.
  float previous = 10.0f;
  for (int a = 0; a < 6; ++a) {
    float widest = 0.0f;
    for (std::size_t v = 126u * a; v < 126u * (a + 1); ++v) widest = std::max(widest, std::abs(m.positions[v].x));
    EXPECT_LT(widest, previous) << a;
    EXPECT_LE(widest, (1.0f - 0.09f * a) * 1.12f + 1e-5f) << a;
    previous = widest;
  }
}

TEST(LayeredRockMesh, SameSeedSameStackOthersDiffer) {
  flora_checks::expect_deterministic("layered rock", layered_rock_mesh);
  EXPECT_NE(layered_rock_mesh(1).positions, layered_rock_mesh(3).positions);
  EXPECT_NE(layered_rock_mesh(2).positions, layered_rock_mesh(3).positions);
}

}  // namespace
