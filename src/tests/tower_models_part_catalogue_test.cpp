/*
 * Measures the procedurally built tower meshes: vertex and index counts, extents, normals, colours
 * and the places of their separate solids. Tests that need one part fetch it by name through
 * build(), which runs the matching recipe. Where a part holds several solids, pieces_of() splits
 * it so that each board, band or bar can be measured alone. The last three tests call the obelisk,
 * crystal and shard generators directly. Expected sizes are literals kept here, so a deliberate
 * change to a mesh's proportions needs the same change in these numbers.
 */
#include "visuals/tower_models/part_catalogue.hpp"

#include "visuals/tower_models/custom_meshes.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace kestrune::visuals::tower_models;
using engine::render::Mesh;

// An unknown name records a failure and returns an empty mesh instead of stopping the test.
// Callers that go on to index vertices should therefore assert the count first.
Mesh build(std::string_view name) {
  for (const PartRecipe& r : part_recipes()) {
    if (r.name == name) return r.build();
  }
  ADD_FAILURE() << "no part " << name;
  return {};
}

// The closed pieces of a mesh: vertices at one position are welded, faces joined through them.
struct Piece {
  glm::vec3 centroid{0.0f};
  glm::vec3 min{1e9f}, max{-1e9f};
  std::vector<glm::vec3> points;
};

// Union-find over vertex indices: equal positions are joined first, then the corners of each
// triangle, and every vertex is finally filed under its root. The result is ordered by root index,
// not by place in space, so callers that care about left and right must sort or know the build
// order.
std::vector<Piece> pieces_of(const Mesh& m) {
  std::vector<std::size_t> parent(m.positions.size());
  std::iota(parent.begin(), parent.end(), std::size_t{0});
  // Each step points i at its grandparent and moves there, which shortens the chain for later
  // look-ups. Roots are the entries that are their own parent.
  auto find = [&](std::size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  auto join = [&](std::size_t a, std::size_t b) { parent[find(a)] = find(b); };
  std::map<std::tuple<long, long, long>, std::size_t> welded;
  for (std::size_t i = 0; i < m.positions.size(); ++i) {
    // Scaling by 1e5 and rounding makes a grid of 0.00001 units, so x = 0.3 becomes 30000. Hard
    // edges repeat a position with different normals, and without this weld each flat face of a
    // box would count as its own piece. Two solids that share a corner position also become one
    // piece.
    const glm::vec3 p = m.positions[i] * 1e5f;
    const auto key = std::make_tuple(std::lround(p.x), std::lround(p.y), std::lround(p.z));
    // When the key is already present, emplace leaves the old entry alone, so the first vertex
    // seen at a position represents it and later ones join that one.
    if (auto [at, fresh] = welded.emplace(key, i); !fresh) join(i, at->second);
  }
  // Written as t + 2 < size because size - 2 would wrap round on an empty, unsigned count.
  for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    join(m.indices[t], m.indices[t + 1]);
    join(m.indices[t], m.indices[t + 2]);
  }
  std::map<std::size_t, Piece> by_root;
  for (std::size_t i = 0; i < m.positions.size(); ++i) {
    Piece& piece = by_root[find(i)];
    // Repeated positions are kept, so the centroid is the mean of the mesh's vertices, not of its
    // volume. It is the true middle only for pieces whose vertices are spread symmetrically.
    piece.points.push_back(m.positions[i]);
    piece.min = glm::min(piece.min, m.positions[i]);
    piece.max = glm::max(piece.max, m.positions[i]);
  }
  std::vector<Piece> out;
  for (auto& [root, piece] : by_root) {
    for (const glm::vec3& p : piece.points) piece.centroid += p;
    piece.centroid /= static_cast<float>(piece.points.size());
    out.push_back(std::move(piece));
  }
  return out;
}

// The face normal of triangle t from its winding.
glm::vec3 wound_normal(const Mesh& m, std::size_t t) {
  const glm::vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
  // A triangle without area has a zero cross product, which normalises to NaN and fails the
  // caller's greater-than check.
  return glm::normalize(glm::cross(b - a, c - a));
}

TEST(PartCatalogue, HoldsTheSeventySixNamesInRegistrationOrderOnce) {
  const std::vector<std::string> expected = {
      "palisade_wood", "palisade_iron", "xbow_wood", "xbow_iron", "xbow_string", "bal_wood", "bal_iron",
      "bal_string", "plinth", "corner_block", "corner_cap", "trim_ring", "merlon", "banner", "emblem",
      "banner_bar", "banner_pole", "finial", "wood_body", "iron_band", "swivel", "scope", "shield_plate",
      "obelisk2", "spire2", "fluted_column", "monolith2", "icicle", "rune_plate", "arb_tower", "hoarding",
      "door", "mortar_body", "cat_frame", "cat_frame_iron", "stone_block", "cat_platform", "cat_upright",
      "cat_axle", "cat_arm", "cat_bucket", "cat_ball", "cat_weight", "cat_wheel", "hex_base", "obelisk",
      "gem_crystal", "gem_shard", "gem_cluster", "orb_core", "mortar_drum", "mortar_barrel", "vat", "pipe",
      "tank", "proj_vial", "lens_column", "lens_ring", "lens", "mirror", "monolith", "runestone",
      "orb_shell", "spire", "rune_band", "prong", "orb_ring", "keep_body", "tall_body", "roof_platform",
      "quiver", "proj_bolt", "proj_stone", "proj_shard", "proj_orb", "proj_spear"};
  std::vector<std::string> names;
  for (const PartRecipe& r : part_recipes()) names.emplace_back(r.name);
  // Comparing the vectors checks order as well as content, so a new part must be entered here at
  // the same position as in the recipe list.
  EXPECT_EQ(names, expected);
  // The set drops repeats, so a smaller size means a duplicate. build() returns the first match,
  // which would leave a second part of the same name unreachable.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
}

TEST(PartCatalogue, EveryPartIsAValidMeshAndTheSameOnEveryBuild) {
  for (const PartRecipe& r : part_recipes()) {
    // Building twice and comparing exactly catches unseeded randomness or state carried over from
    // one build to the next.
    const Mesh a = r.build(), b = r.build();
    // validate() yields a message only when something is wrong, hence the expectation of a false
    // value.
    EXPECT_FALSE(a.validate()) << r.name << ": " << a.validate().value_or("");
    EXPECT_FALSE(a.indices.empty()) << r.name;
    EXPECT_EQ(a.positions, b.positions) << r.name;
    EXPECT_EQ(a.colors, b.colors) << r.name;
  }
}

TEST(PartCatalogue, BannerIsAGridWithANotchedHemAndAStillTopEdge) {
  const Mesh m = build("banner");
  // 117 is 13 rows of 9 vertices, with column j of row i at index 9 * i + j. The 12 by 8 cells
  // between them give 96 quads, or 192 triangles.
  ASSERT_EQ(m.positions.size(), 117u);
  EXPECT_EQ(m.indices.size(), 192u * 3u);
  EXPECT_EQ(m.normals.size(), 117u);
  EXPECT_TRUE(m.colors.empty());
  for (int j = 0; j <= 8; ++j) EXPECT_EQ(m.positions[j].x, 0.0f) << "top edge, column " << j;
  // Row 12 is the hem. Its edge hangs at -0.52 and its middle column, 4, ends 0.11 higher at
  // -0.41, which forms the notch.
  const float edge = m.positions[9 * 12 + 0].y, middle = m.positions[9 * 12 + 4].y;
  EXPECT_NEAR(edge, -0.52f, 1e-6f);
  EXPECT_NEAR(middle - edge, 0.11f, 1e-6f);
  EXPECT_NEAR(m.positions[8].z - m.positions[0].z, 0.3f, 1e-6f);
}

TEST(PartCatalogue, EmblemFacesWoundAlongTheirNormalsWithTheBackPictureMirrored) {
  const Mesh m = build("emblem");
  ASSERT_EQ(m.positions.size(), 8u);
  ASSERT_EQ(m.indices.size(), 12u);
  for (std::size_t t = 0; t < m.indices.size(); t += 3) {
    const glm::vec3 n = m.normals[m.indices[t]];
    // Compares the winding with the stored normal of the triangle's first corner. A cosine above
    // 0.99 allows about 8 degrees, while reversed winding gives a value near -1.
    EXPECT_GT(glm::dot(wound_normal(m, t), n), 0.99f) << "triangle " << t / 3 << " faces away from its normal";
  }
  // The same corner of the picture sits at the same place seen from either side.
  for (int i = 0; i < 4; ++i) {
    // Vertex 4 + i lies behind vertex i, so its u runs the other way: 0.25 in front needs 0.75
    // behind.
    EXPECT_EQ(m.uv0[4 + i].x, 1.0f - m.uv0[i].x);
    EXPECT_EQ(m.uv0[4 + i].y, m.uv0[i].y);
    EXPECT_EQ(m.positions[4 + i].z, -m.positions[i].z);
  }
}

TEST(PartCatalogue, HoardingHasTwentyFourBoardsWithGapsEveryFifth) {
  std::set<int> boards;
  for (const Piece& p : pieces_of(build("hoarding"))) {
    const float radius = std::hypot(p.centroid.x, p.centroid.z);
    const float height = p.max.y - p.min.y;
    // Picks out the boards by radius, height and a lower edge clear of the ground; every other
    // piece of the part is skipped.
    if (std::abs(radius - 0.62f) > 0.01f || height > 0.15f || p.min.y < 0.015f) continue;
    const float theta = std::atan2(p.centroid.z, p.centroid.x);
    // Turns the angle into one of 30 slots of 12 degrees, where slot k is centred at k + 0.5. A
    // board at 30 degrees gives 2.5 - 0.5 = 2, and one at -6 degrees becomes 354 and gives 29. An
    // angle just below 360 can round to 30, which the modulo brings back to 0.
    const int k = static_cast<int>(std::lround((theta < 0 ? theta + 6.2831853f : theta) / 6.2831853f * 30.0f - 0.5f));
    boards.insert(k % 30);
  }
  // Six of the 30 slots are gaps, which leaves 24. The set counts occupied slots, so two pieces in
  // one slot count once.
  EXPECT_EQ(boards.size(), 24u);
  for (int gap : {2, 7, 12, 17, 22, 27}) EXPECT_FALSE(boards.count(gap)) << "board at gap " << gap;
}

TEST(PartCatalogue, PalisadeIronIsSevenBandsAtTheStakes) {
  const Mesh m = build("palisade_iron");
  const auto pieces = pieces_of(m);
  ASSERT_EQ(pieces.size(), 7u);
  EXPECT_EQ(m.positions.size(), 7u * 96u) << "bevelled boxes only";
  // There is no sort here, so this also relies on the bands being added to the mesh from left to
  // right.
  for (std::size_t i = 0; i < 7; ++i) EXPECT_NEAR(pieces[i].centroid.x, -0.9f + 0.3f * static_cast<float>(i), 1e-4f);
}

TEST(PartCatalogue, PalisadeStakeTipsFollowTheirHeightsAndTheRailsSpanTheWall) {
  const Mesh m = build("palisade_wood");
  const float tips[7] = {1.046f, 1.2855f, 1.161f, 1.046f, 1.2855f, 1.161f, 1.046f};
  for (int i = 0; i < 7; ++i) {
    const float x = -0.9f + 0.3f * static_cast<float>(i);
    float top = -1.0f;
    for (const glm::vec3& p : m.positions) {
      // The stakes stand 0.3 apart, so a window of 0.1 either side of one never reaches its
      // neighbours. Taking the maximum ignores whatever lies lower in the window.
      if (std::abs(p.x - x) < 0.1f) top = std::max(top, p.y);
    }
    EXPECT_NEAR(top, tips[i], 1e-3f) << "stake " << i;
  }
  float min_x = 1e9f, max_x = -1e9f;
  for (const glm::vec3& p : m.positions) min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x);
  EXPECT_NEAR(min_x, -1.01f, 0.02f);
  EXPECT_NEAR(max_x, 1.01f, 0.02f);
}

// Each half of a bow string: a bar whose middle is halfway from the limb tip to the nock and
// whose length runs the whole way.
struct StringCase {
  const char* part;
  // Given for the positive x side; the test negates x for the other limb.
  glm::vec3 tip;
  glm::vec3 nock;
};

TEST(PartCatalogue, BowStringsAreTwoBarsFromTheTipsToTheNock) {
  const StringCase cases[] = {{"xbow_string", {0.48f, 0.16f, 0.29f}, {0.0f, 0.18f, 0.12f}},
                              {"bal_string", {0.67f, 0.03f, 0.25f}, {0.0f, 0.08f, -0.05f}}};
  for (const StringCase& c : cases) {
    auto pieces = pieces_of(build(c.part));
    ASSERT_EQ(pieces.size(), 2u) << c.part;
    // Puts the bar on the negative x side first, so that the index matches side in the loop below.
    std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.centroid.x < b.centroid.x; });
    for (int side = 0; side < 2; ++side) {
      const glm::vec3 tip{side == 0 ? -c.tip.x : c.tip.x, c.tip.y, c.tip.z};
      const Piece& bar = pieces[side];
      EXPECT_LT(glm::distance(bar.centroid, (tip + c.nock) / 2.0f), 1e-4f) << c.part << " side " << side;
      const glm::vec3 d = glm::normalize(c.nock - tip);
      float lo = 1e9f, hi = -1e9f;
      // Projects each vertex on the line from tip to nock, measured from the tip. A bar that runs
      // the whole way spans 0 to the full distance, about 0.51 for xbow_string; one that is too
      // short or points elsewhere misses an end.
      for (const glm::vec3& p : bar.points) lo = std::min(lo, glm::dot(p - tip, d)), hi = std::max(hi, glm::dot(p - tip, d));
      EXPECT_NEAR(lo, 0.0f, 1e-4f) << c.part;
      EXPECT_NEAR(hi, glm::distance(tip, c.nock), 1e-4f) << c.part;
    }
  }
}

TEST(PartCatalogue, OnlyThePalisadeWoodOfTheBowPartsIsColoured) {
  for (const PartRecipe& r : bow_part_recipes()) {
    if (r.name == "palisade_wood") continue;
    // Naming a data member of the temporary keeps the whole mesh alive for the loop. A mesh with
    // no colours passes too, so absent and white both count as uncoloured.
    for (const glm::vec4& c : r.build().colors) ASSERT_EQ(c, glm::vec4(1.0f)) << r.name;
  }
  bool tinted = false;
  for (const glm::vec4& c : build("palisade_wood").colors) tinted |= c != glm::vec4(1.0f);
  EXPECT_TRUE(tinted);
}

TEST(PartCatalogue, StoneProjectileIsAFacetedBoulderOfBoundedRadius) {
  const Mesh m = build("proj_stone");
  // Flat shading needs corners that are not shared, so that each triangle can hold its own normal.
  ASSERT_EQ(m.positions.size(), m.indices.size()) << "one vertex per triangle corner";
  float lo = 1e9f, hi = 0.0f;
  for (const glm::vec3& p : m.positions) lo = std::min(lo, glm::length(p)), hi = std::max(hi, glm::length(p));
  // The noise scales a base radius of 0.18 by 0.72 to 1.22, so vertices lie between 0.1296 and
  // 0.2196 from the centre.
  EXPECT_GE(lo, 0.72f * 0.18f - 1e-5f);
  EXPECT_LE(hi, 1.22f * 0.18f + 1e-5f);
  EXPECT_GT(hi - lo, 0.02f) << "the noise moves the surface";
  for (std::size_t t = 0; t < m.indices.size(); t += 3) {
    ASSERT_EQ(m.normals[t], m.normals[t + 1]);
    ASSERT_EQ(m.normals[t], m.normals[t + 2]);
  }
}

TEST(ObeliskMesh, TierAnchorsAndASquareCapAlignedWithTheTopTier) {
  const ObeliskMesh o = obelisk_mesh(engine::render::Color::srgb(0.6f, 0.6f, 0.6f));
  const float heights[3] = {0.49f, 1.08f, 1.47f}, halves[3] = {0.38f, 0.30f, 0.25f};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(o.anchors[k].point.y, heights[k], 1e-6f);
    EXPECT_NEAR(o.anchors[k].half_width, halves[k], 1e-6f);
  }
  // The cap's base stands on the top slab, whose own top face reaches out to 0.238.
  int base = 0, corners = 0;
  for (const glm::vec3& p : o.mesh.positions) {
    // Keeps vertices at the cap's base height but leaves out the slab's rim at 0.238, which would
    // otherwise be counted as part of the base.
    if (std::abs(p.y - 1.52f) > 1e-4f || std::max(std::abs(p.x), std::abs(p.z)) > 0.23f) continue;
    ++base;
    // A corner must be at 0.2 on both axes at once. A pyramid turned by 45 degrees would have its
    // corners on the axes and add nothing.
    corners += std::abs(std::abs(p.x) - 0.2f) < 1e-4f && std::abs(std::abs(p.z) - 0.2f) < 1e-4f;
  }
  EXPECT_GT(base, 0);
  EXPECT_GE(corners, 4) << "the pyramid's corners sit over the top tier's corners";
  float top = 0.0f;
  for (const glm::vec3& p : o.mesh.positions) top = std::max(top, p.y);
  EXPECT_NEAR(top, 1.72f, 1e-5f);
}

TEST(CrystalMesh, AxisLengthDoesNotMatterAndTheSeedFixesTheJitter) {
  kestrune::visuals::meshgen::MeshBuilder unit(0.5f), long_axis(0.5f), other(0.5f);
  crystal_mesh(unit, {0.1f, 0.2f, 0.3f}, {0.6f, 1.0f, 0.2f}, 0.05f, 0.1f, 0.06f, 4);
  // The same direction, 7.5 times as long. Positions are compared with a tolerance because
  // normalising the longer vector can round differently.
  crystal_mesh(long_axis, {0.1f, 0.2f, 0.3f}, glm::vec3(0.6f, 1.0f, 0.2f) * 7.5f, 0.05f, 0.1f, 0.06f, 4);
  crystal_mesh(other, {0.1f, 0.2f, 0.3f}, {0.6f, 1.0f, 0.2f}, 0.05f, 0.1f, 0.06f, 5);
  ASSERT_EQ(unit.positions.size(), long_axis.positions.size());
  for (std::size_t i = 0; i < unit.positions.size(); ++i) {
    EXPECT_LT(glm::distance(unit.positions[i], long_axis.positions[i]), 1e-5f);
  }
  EXPECT_NE(unit.positions, other.positions);
  // Six sides of two triangles plus twelve point faces make 24 triangles, or 72 indices.
  EXPECT_EQ(unit.indices.size(), (6u * 2u + 12u) * 3u) << "six sides and twelve point faces";
}

TEST(ShardMesh, TwoTrianglesPerSideWidestAQuarterUp) {
  for (std::uint32_t sides : {4u, 5u}) {
    kestrune::visuals::meshgen::MeshBuilder b(0.5f);
    // With the axis along z, hypot(x, y) is the distance from the axis and z is the height, which
    // the loop below depends on.
    shard_mesh(b, {0, 0, 0}, {0, 0, 1}, 0.1f, sides);
    EXPECT_EQ(b.indices.size(), 2u * sides * 3u);
    float widest_z = 0.0f, widest = 0.0f;
    for (const glm::vec3& p : b.positions) {
      if (std::hypot(p.x, p.y) > widest) widest = std::hypot(p.x, p.y), widest_z = p.z;
    }
    EXPECT_NEAR(widest, 0.1f, 1e-6f);
    EXPECT_NEAR(widest_z, 0.25f, 1e-6f);
  }
}

}  // namespace
