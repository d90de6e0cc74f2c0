/*
 * Builds small decoration meshes and measures the result: bounds, vertex counts and per-vertex
 * colours. The first tests cover the shared steps, tinting a moved copy of a primitive and merging
 * parts into one mesh. The later ones cover whole pieces. Merged parts keep their order, so a test
 * can find a part by its place in the vertex list, and the first and last vertices belong to the
 * first and last parts.
 */
#include "visuals/decor/pieces.hpp"

#include "config/hex_color.hpp"
#include "visuals/mod/color_ops.hpp"

#include "engine/mesh/shapes.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <set>

namespace {

using namespace kestrune::visuals::decor;
using engine::render::Aabb;

const Color stone = Color::srgb(0.5f, 0.48f, 0.45f);

// A vector stands in for the colour because it has the ordering a set needs. Floats are compared
// exactly, so two shades count as one only when all four channels are identical.
std::set<std::vector<float>> distinct_colors(const Mesh& m) {
  std::set<std::vector<float>> out;
  for (const glm::vec4& c : m.colors) out.insert({c.r, c.g, c.b, c.a});
  return out;
}

TEST(TintedCopy, MovesThePartAndPaintsEveryVertexTheLinearTint) {
  const Color tint = Color::srgb(0.2f, 0.4f, 0.6f, 1.0f);
  const Mesh m = tinted_box({0.5f, 1.0f, 0.25f}, tint, Transform{{1, 2, 3}, glm::angleAxis(1.5707964f, glm::vec3(0, 1, 0)), {2, 1, 1}});
  const Aabb box = m.bounds();
  // Scaled along x to a half extent of 1, then turned a quarter about y: the long side runs along z.
  EXPECT_NEAR(box.min.x, 1.0f - 0.25f, 1e-5f);
  EXPECT_NEAR(box.max.z, 3.0f + 1.0f, 1e-5f);
  // The box takes half extents, so about a centre at y = 2 a half height of 1 puts the bottom at
  // 1.
  EXPECT_NEAR(box.min.y, 1.0f, 1e-5f);
  // The loop below would pass on an empty colour list, so the count is checked first.
  ASSERT_EQ(m.colors.size(), m.vertex_count());
  for (const glm::vec4& c : m.colors) EXPECT_EQ(c, tint.to_vec4());
  // A copy replaces any colours it had.
  const Mesh again = tinted_copy(m, Color::white(), Transform{});
  for (const glm::vec4& c : again.colors) EXPECT_EQ(c, glm::vec4(1));
  // An identity transform must give back the same floats, hence the exact comparison.
  EXPECT_EQ(again.positions, m.positions);
}

TEST(TintedCopy, CylinderTakesTheFullHeight) {
  // The height passed in is the whole height, unlike the half extents of tinted_box.
  const Mesh m = tinted_cylinder(0.2f, 0.015f, 9, stone, Transform{});
  EXPECT_NEAR(m.bounds().max.y - m.bounds().min.y, 0.015f, 1e-6f);
}

TEST(MergeDecorParts, OnePartComesBackUnchanged) {
  const Mesh part = tinted_cone(0.3f, 1.0f, 5, stone, Transform{});
  // With a single part there is nothing to offset or convert, so indices and colours must match
  // exactly too.
  const Mesh merged = merge_decor_parts({part});
  EXPECT_EQ(merged.positions, part.positions);
  EXPECT_EQ(merged.indices, part.indices);
  EXPECT_EQ(merged.colors, part.colors);
}

TEST(MergeDecorPartsDeath, NeedsPartsThatShareAttributes) {
  EXPECT_DEATH(merge_decor_parts({}), "at least one mesh part");
  // A bare primitive has no colours: it was not tinted.
  EXPECT_DEATH(merge_decor_parts({tinted_box(glm::vec3(1), stone, Transform{}), engine::mesh::box(glm::vec3(1))}),
               "decoration parts must share attributes");
}

TEST(PebbleClusterMesh, ThreeFlatColouredStonesSummingTheirVertices) {
  const Mesh m = pebble_cluster_mesh(stone);
  // Merging welds no vertices, so the total is three times that of one unsubdivided icosphere.
  EXPECT_EQ(m.vertex_count(), 3u * engine::mesh::icosphere(1.0f, 0)->vertex_count());
  const auto colors = distinct_colors(m);
  EXPECT_EQ(colors.size(), 3u);
  // The first stone has the plain colour and the last a lighter one; the middle stone's shade is
  // covered by the count of three distinct colours.
  EXPECT_EQ(m.colors.front(), stone.to_vec4());
  EXPECT_EQ(m.colors.back(), kestrune::visuals::lighter(stone, 0.04f).to_vec4());
  EXPECT_LT(m.bounds().max.y, 0.1f);
}

TEST(ReedClumpMesh, NineStemsAndThreeHeads) {
  const Color stem = Color::srgb(0.4f, 0.5f, 0.25f);
  const Color head = Color::srgb(0.35f, 0.22f, 0.12f);
  const Mesh m = reed_clump_mesh(stem, head);
  // Vertex counts depend on the segment arguments and not on size, so unit primitives with the
  // same segments give the counts of a stem and a head.
  const std::size_t cone = engine::mesh::cone(1.0f, 1.0f, 3).vertex_count();
  const std::size_t capsule = engine::mesh::capsule(1.0f, 1.0f, 1, 5, 4).vertex_count();
  ASSERT_EQ(m.vertex_count(), 9 * cone + 3 * capsule);
  const std::set<float> allowed = {0.7f, 0.745f, 0.79f, 0.835f, 0.88f};
  // Walks the merged vertex list part by part: a cone for each stem, followed by a capsule when
  // the stem number is a multiple of 3 (0, 3 and 6).
  std::size_t at = 0;
  for (int i = 0; i < 9; ++i) {
    // The stem's base centre is on the ground; its tip is `h` along its axis.
    const float theta = 2.4f * static_cast<float>(i);
    const float rho = 0.08f + 0.05f * static_cast<float>(i % 3);
    // Stem 4, for example, stands at radius 0.08 + 0.05 * 1 = 0.13 and angle 9.6 radians.
    const glm::vec3 foot{rho * std::cos(theta), 0.0f, rho * std::sin(theta)};
    float reach = 0.0f;
    // The tip is the vertex farthest from the foot. A distance doesn't change when the stem leans,
    // so the height can be read without knowing the tilt.
    for (std::size_t v = at; v < at + cone; ++v) reach = std::max(reach, glm::length(m.positions[v] - foot));
    bool found = false;
    for (float h : allowed) found = found || std::abs(reach - h) < 1e-4f;
    EXPECT_TRUE(found) << i << " " << reach;
    at += cone;
    if (i % 3 == 0) {
      // The index has just moved past the cone, so it points at the head's first vertex.
      EXPECT_EQ(m.colors[at], head.to_vec4()) << i;
      at += capsule;
    }
  }
}

TEST(SpikeObeliskMesh, ASpikeOnTwoStepsUpToThree) {
  const Mesh m = spike_obelisk_mesh(stone);
  EXPECT_NEAR(m.bounds().max.y, 3.0f, 1e-5f);
  EXPECT_NEAR(m.bounds().min.y, 0.0f, 1e-5f);
  EXPECT_NEAR(m.bounds().max.x, 0.45f, 1e-5f);
  EXPECT_EQ(distinct_colors(m).size(), 3u);
}

TEST(LilyPadsMesh, FourThinPadsShadedByTheirPlace) {
  const Color leaf = kestrune::config::parse_hex_color("#3F6B34");
  const Mesh m = lily_pads_mesh(leaf);
  // The pads are 0.015 thick and centred on y = 0, so half of that lies on either side.
  EXPECT_NEAR(m.bounds().max.y, 0.0075f, 1e-6f);
  EXPECT_NEAR(m.bounds().min.y, -0.0075f, 1e-6f);
  EXPECT_EQ(distinct_colors(m).size(), 4u);
  // The last pad's amount is negative: darker than the leaf colour.
  EXPECT_LT(m.colors.back().g, leaf.g);
  EXPECT_GT(m.colors.front().g, m.colors.back().g);
}

TEST(WhitePieces, SpiresAndMushroomsArePureWhite) {
  for (const Mesh& m : {spire_cluster_mesh(), mushroom_cluster_mesh()}) {
    for (const glm::vec4& c : m.colors) EXPECT_EQ(c, glm::vec4(1));
  }
  EXPECT_NEAR(mushroom_cluster_mesh().bounds().min.y, 0.0f, 1e-6f);
  // The tallest spire reaches 0.572 above and below its centre: its foot is sunk in the ground.
  EXPECT_NEAR(spire_cluster_mesh().bounds().max.y, 0.45f + 0.22f * 2.6f, 1e-5f);
  // 0.45 - 0.572 = -0.122, so the spire reaches below y = 0.
  EXPECT_NEAR(spire_cluster_mesh().bounds().min.y, 0.45f - 0.22f * 2.6f, 1e-5f);
}

TEST(CryptMesh, AChapelWithItsDoorAndCrossAtTheFront) {
  const Mesh m = crypt_mesh();
  const Aabb box = m.bounds();
  EXPECT_NEAR(box.min.y, 0.0f, 1e-6f);
  EXPECT_NEAR(box.max.y, 2.27f, 1e-5f);
  EXPECT_NEAR(box.max.z, 1.05f, 1e-5f);
  const auto colors = distinct_colors(m);
  EXPECT_EQ(colors.size(), 4u);
  const Color door = Color::srgb(0.05f, 0.05f, 0.06f);
  // The door colour is looked up with the channels the set holds, alpha included.
  EXPECT_TRUE(colors.count({door.r, door.g, door.b, 1.0f}));
}

TEST(DecorPieces, BuildTheSameEveryTime) {
  const Color a = Color::srgb(0.4f, 0.5f, 0.25f);
  const Color b = Color::srgb(0.35f, 0.22f, 0.12f);
  const std::pair<Mesh, Mesh> twice[] = {
      {spire_cluster_mesh(), spire_cluster_mesh()},       {reed_clump_mesh(a, b), reed_clump_mesh(a, b)},
      {spike_obelisk_mesh(a), spike_obelisk_mesh(a)},     {pebble_cluster_mesh(a), pebble_cluster_mesh(a)},
      {lily_pads_mesh(a), lily_pads_mesh(a)},             {mushroom_cluster_mesh(), mushroom_cluster_mesh()},
      {crypt_mesh(), crypt_mesh()},
  };
  for (const auto& [first, second] : twice) {
    // validate returns a value only when it finds a problem.
    EXPECT_FALSE(first.validate().has_value());
    EXPECT_EQ(first.positions, second.positions);
    EXPECT_EQ(first.colors, second.colors);
    EXPECT_EQ(first.indices, second.indices);
  }
}

}  // namespace
