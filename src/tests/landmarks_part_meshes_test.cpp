/*
 * Checks the pieces of gates and keeps as plain geometry, without a world or a renderer. The
 * functions take sizes, a side or an index and return builders, specs, layouts or colours, which
 * are compared with worked numbers, counts and bounds. Variation comes from hashing an index, so
 * the figures for gate 0 and boulder 0 repeat exactly, and a changed hash or seed shows up here
 * even where the shape still looks right.
 */
#include "visuals/landmarks/part_meshes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "visuals/mod/color_ops.hpp"

namespace kestrune::visuals::landmarks {
namespace {

constexpr float pi = 3.14159265358979f;

void expect_near(glm::vec3 actual, glm::vec3 expected, float tolerance, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// A quaternion and its negation are one rotation.
void expect_rotation(glm::quat actual, glm::quat expected, float tolerance) {
  if (glm::dot(actual, expected) < 0.0f) actual = -actual;
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
  EXPECT_NEAR(actual.w, expected.w, tolerance);
}

TEST(LandmarkParts, CrenelRowsPlaceEveryOtherStation) {
  struct Case {
    float length;
    std::size_t merlons;
  };
  // 0.25 and 0.26 lie on either side of the step from one merlon to two.
  for (const Case& c : {Case{0.2f, 1}, Case{0.25f, 1}, Case{0.26f, 2}, Case{1.9f, 8}}) {
    meshgen::MeshBuilder row(0.3f);
    crenel_row(row, {0.0f, 0.82f, 0.0f}, {c.length, 0.82f, 0.0f}, {0.15f, 0.08f, 0.08f});
    // A bevelled box has 96 vertices, so the longest row, with 8 merlons, has 768.
    EXPECT_EQ(row.vertex_count(), 96 * c.merlons) << c.length;  // one bevelled box each
    const auto low = std::min_element(row.positions.begin(), row.positions.end(),
                                      [](glm::vec3 a, glm::vec3 b) { return a.y < b.y; });
    EXPECT_NEAR(low->y, 0.82f, 1e-5f) << "merlons stand on the line";
  }
}

TEST(LandmarkParts, RoofedTowerMasonryHasAtLeastThreeCoursesOfEight) {
  struct Case {
    float radius, height;
    std::uint32_t courses, stones;
  };
  // The first tower is above both minimums, the second has eight stones but more than three
  // courses, and the third is held at both, with 3 courses of 8.
  for (const Case& c : {Case{0.22f, 1.0f, 12, 13}, Case{0.13f, 0.4f, 5, 8}, Case{0.05f, 0.1f, 3, 8}}) {
    const DrumLayout layout = roofed_tower_layout(c.radius, c.height);
    EXPECT_EQ(layout.courses, c.courses) << c.radius;
    EXPECT_EQ(layout.stones, c.stones) << c.radius;
  }
}

TEST(LandmarkParts, HashAndSaturatingIndex) {
  EXPECT_EQ(sat100(-0.5f), 0u);
  // The product with 100 is cut off, not rounded: 25.7 gives 25. Negative values and NaN give 0
  // and huge ones the largest index, cases in which a plain cast would be undefined.
  EXPECT_EQ(sat100(0.257f), 25u);
  EXPECT_EQ(sat100(1e30f), 4294967295u);
  EXPECT_EQ(sat100(std::nanf("")), 0u);
  for (std::uint32_t n = 0; n < 200; ++n) {
    const float h = landmark_hash(n, 3, 0x72C36B23u);
    EXPECT_GE(h, 0.0f);
    // 1 itself is allowed, so sat100 of a hash may be 100 and not just 99.
    EXPECT_LE(h, 1.0f);
  }
  EXPECT_NE(landmark_hash(0, 0, 1), landmark_hash(0, 1, 1));
}

TEST(LandmarkParts, StoneShades) {
  struct Case {
    float amount;
    std::array<float, 3> srgb;
  };
  for (const Case& c : {Case{0.05f, {0.5094f, 0.5048f, 0.4911f}}, Case{0.08f, {0.4757f, 0.4714f, 0.4585f}},
                        Case{0.1f, {0.4515f, 0.4474f, 0.4350f}}}) {
    const auto s = darker(light_stone(), c.amount).to_srgba();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(s[i], c.srgb[i], 2e-4f) << c.amount;
  }
  // Darkening takes off an amount, not a share: 0.1 leaves light stone grey but brings dark stone
  // down to exactly 0.
  for (const float amount : {0.1f, 0.15f}) {
    const engine::render::Color black = darker(dark_stone(), amount);
    EXPECT_EQ(black.r + black.g + black.b, 0.0f) << amount;
  }
}

TEST(LandmarkParts, FirstGatesDaisCracksAndSpikes) {
  // The first inner flagstone's inner edge at its earlier angle, at its hashed height.
  const float a0 = 2.0f * pi * 0.04f / 9.0f;
  const glm::vec3 corner{0.232f * std::cos(a0), 0.21938f, 0.232f * std::sin(a0)};
  const meshgen::MeshBuilder dais = gate_dais(0);
  // Any vertex may be the match, so the order in which the stones are added is left open.
  EXPECT_TRUE(std::any_of(dais.positions.begin(), dais.positions.end(),
                          [&](glm::vec3 p) { return glm::distance(p, corner) < 2e-5f; }));

  // The list holds six segments per crack, one crack after the other: 5 is the last of the first
  // crack and 6 the first of the second.
  const std::vector<StrutSpec> cracks = gate_crack_struts(0);
  expect_near(cracks[0].from, {0.2278f, 0.226f, 0.103f}, 2e-4f, "first crack start");
  EXPECT_NEAR(std::atan2(cracks[0].from.z, cracks[0].from.x), 0.4248f, 2e-4f);
  expect_near(cracks[5].to, {1.1533f, 0.124f, 0.1617f}, 2e-4f, "end of its sixth segment");
  EXPECT_NEAR(glm::length(glm::vec2(cracks[6].from.x, cracks[6].from.z)), 0.25f, 1e-5f) << "the next crack begins";
  // The width shrinks with the distance of the segment's outer end and would reach 0 at 1.25. An
  // end 1.165 out, like that of the sixth segment, gives about 0.0022.
  EXPECT_NEAR(cracks[0].width, (1.25f - glm::length(glm::vec2(cracks[0].to.x, cracks[0].to.z))) * 0.026f, 1e-6f)
      << "thinning outward";

  const std::vector<SpikeSpec> spikes = gate_spikes(0);
  // Only the second of the seven clusters can fall within 0.6 of the portal's heading, and it
  // always does.
  ASSERT_EQ(spikes.size(), 18u);
  for (const SpikeSpec& spike : spikes) {
    // The portal's heading is pi / 2. The band of 0.6 around it lies well inside the range of
    // atan2, so the difference needs no wrapping.
    const float angle = std::atan2(spike.base.z, spike.base.x);
    EXPECT_GT(std::abs(angle - pi / 2.0f), 0.6f);
  }
  EXPECT_NEAR(spikes[0].height, 0.4973f, 2e-4f);
  expect_near(spikes[0].base, {0.9974f, 0.0f, 0.8646f}, 2e-4f, "first spike");
  expect_rotation(spikes[0].rotation, {0.3733f, -0.2051f, 0.9036f, 0.0461f}, 2e-4f);
}

TEST(LandmarkParts, HornsOfTheFirstGate) {
  struct Case {
    float side;
    std::vector<std::size_t> spurs;
  };
  for (const Case& c : {Case{-1.0f, {2, 3, 4, 5, 7, 8}}, Case{1.0f, {2, 3, 4, 5, 6, 8}}}) {
    std::vector<std::size_t> spurs;
    std::size_t segment = 0;
    // Only the bevel of 0.01 tells a spur from a segment. The counter is already one past the
    // segment a spur belongs to, so a spur after the third segment is noted as 2.
    for (const StrutSpec& s : gate_horn_struts(c.side, 0)) {
      if (s.bevel == 0.01f) spurs.push_back(segment - 1);  // a spur follows its segment
      else ++segment;
    }
    EXPECT_EQ(segment, 9u);
    EXPECT_EQ(spurs, c.spurs) << c.side;
  }
  const StrutSpec first = gate_horn_struts(-1.0f, 0).front();
  expect_near(first.from, {-0.95124f, 0.16006f, -0.0009f}, 2e-4f, "horn start");
  expect_near(first.to, {-0.9261f, 0.56363f, 0.01726f}, 2e-4f, "horn first segment end");
  EXPECT_NEAR(first.width, 0.4083f, 2e-4f);
  EXPECT_NEAR(first.depth, 0.3267f, 2e-4f);
  const auto curve = horn_curve_points(1.0f);
  // Nine segments need ten points, so index 9 is the tip. It has curled in to x = 0.274, while the
  // other horn starts 0.951 from the middle.
  expect_near(curve[9], {0.274f, 1.997f, 0.007f}, 2e-3f, "curled tip");
}

TEST(LandmarkParts, KeepBoulders) {
  const BoulderSpec b = keep_boulder(0);
  expect_near(b.size, {0.28022f, 0.21131f, 0.24248f}, 2e-5f, "size");
  expect_near(b.position, {1.2197f, 0.04f, 0.334f}, 2e-4f, "position");
  expect_rotation(b.rotation, {0.0269f, -0.0882f, 0.9951f, 0.0349f}, 2e-4f);
  std::vector<std::uint32_t> black;
  for (std::uint32_t i = 0; i < 14; ++i) {
    const engine::render::Color c = keep_boulder(i).color;
    if (c.r + c.g + c.b == 0.0f) black.push_back(i);
    EXPECT_LE(c.r, 0.41f * dark_stone().r + 1e-6f) << i;
  }
  // Naming the indices, not just how many there are, makes a changed hash visible.
  EXPECT_EQ(black, (std::vector<std::uint32_t>{1, 6, 7, 8, 9, 11, 12}));
}

TEST(LandmarkParts, PennantAndFlag) {
  const engine::render::Mesh pennant = pennant_banner(0.24f, 0.78f);
  ASSERT_EQ(pennant.positions.size(), 5u);
  // The tip hangs 0.45 of the width below the straight part: 0.78 + 0.108 = 0.888.
  EXPECT_NEAR(pennant.positions[4].y, -(0.78f + 0.45f * 0.24f), 1e-6f);
  EXPECT_EQ(pennant.uv0[4], glm::vec2(0.5f, 1.0f));
  EXPECT_EQ(pennant.uv0[0], glm::vec2(0.0f, 0.0f));
  // The first two triangles fill the rectangle and the third adds the point below its lower edge.
  EXPECT_EQ(pennant.indices, (std::vector<std::uint32_t>{0, 3, 2, 0, 2, 1, 3, 4, 2}));
  EXPECT_TRUE(pennant.colors.empty());
  EXPECT_FALSE(pennant.validate());

  const meshgen::MeshBuilder flag = flag_mesh();
  // The lowest vertex in one column of the flag. Where no vertex has this x the result is 0, which
  // fails the checks below.
  const auto low_at = [&](float x) {
    float low = 0.0f;
    for (const glm::vec3& p : flag.positions)
      if (std::abs(p.x - x) < 1e-5f) low = std::min(low, p.y);
    return low;
  };
  EXPECT_NEAR(low_at(0.0f), -0.4f, 1e-6f);
  EXPECT_NEAR(low_at(0.66f), -0.26f, 1e-5f) << "the tip rises";
  // One column is an eighth of 0.66, so the fourth stands at 0.33, half way along and short of the
  // 70 % mark at 0.462.
  EXPECT_NEAR(low_at(0.0825f * 4.0f), -0.4f, 1e-6f) << "straight up to 70 %";
  for (const glm::vec3& n : flag.normals) EXPECT_NEAR(n.z, 1.0f, 1e-6f);
}

}  // namespace
}  // namespace kestrune::visuals::landmarks
