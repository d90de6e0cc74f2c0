/*
 * Checks the map grid: how paths and blocked cells mark it, where a tower may be built, and how
 * positions along a path are found. Grids come from make, which passes its arguments to
 * Grid::build. Cells are addressed by x and z, while paths are stored as points in a plane centred
 * on the grid, with the distance travelled at each waypoint beside them. Sampling turns such a
 * distance into a position, and the nearest-point search goes the other way.
 */
#include "kr_sim/grid/grid.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using kr_sim::grid::Cell;
using kr_sim::grid::CellKind;
using kr_sim::grid::Grid;
using kr_sim::grid::GridSource;

Grid make(std::size_t w, std::size_t d, float size, const std::vector<std::vector<Cell>>& paths,
          const std::vector<Cell>& blocked = {}, const std::vector<Cell>& shrines = {}) {
  return Grid::build(GridSource{w, d, size, paths, blocked, shrines});
}

TEST(Grid, MarksRectanglesBetweenWaypointsAndEnds) {
  // The two waypoints differ in both axes, so the whole 3 by 2 rectangle between them becomes
  // path. The blocked cell (9, 9) lies outside the 6 by 5 grid and must be ignored.
  const Grid g = make(6, 5, 1.0f, {{{1, 1}, {3, 2}}}, {{2, 1}, {9, 9}});
  for (std::size_t x = 1; x <= 3; ++x) {
    for (std::size_t z = 1; z <= 2; ++z) {
      CellKind want = CellKind::Path;
      if (x == 1 && z == 1) want = CellKind::PathStart;
      if (x == 3 && z == 2) want = CellKind::PathEnd;
      EXPECT_EQ(g.kind({x, z}), want) << x << "," << z;  // the blocked (2, 1) is overwritten
    }
  }
  EXPECT_EQ(g.kind({0, 0}), CellKind::Free);
  EXPECT_EQ(g.kind({4, 1}), CellKind::Free);
}

TEST(Grid, OnePointPathEndsAsEndAndLaterPathsOverwrite) {
  // Cell (0, 4) ends the first path and starts the third, and the later mark stays. On the
  // one-point path start and end fall on the same cell, and the end wins.
  const Grid g = make(5, 5, 1.0f, {{{0, 0}, {0, 4}}, {{2, 2}}, {{0, 4}, {4, 4}}});
  EXPECT_EQ(g.kind({2, 2}), CellKind::PathEnd);
  EXPECT_EQ(g.kind({0, 4}), CellKind::PathStart);
  EXPECT_EQ(g.paths.size(), 3u);
  EXPECT_EQ(g.path_lengths[1], std::vector<float>{0.0f});
}

TEST(Grid, CellCentresFollowTheCentredFormula) {
  const Grid g = make(10, 8, 2.0f, {{{0, 0}, {9, 0}}});
  // Width 10 and cell size 2 give x = (0 - 5 + 0.5) * 2 = -9, and depth 8 gives z = (0 - 4 + 0.5)
  // * 2 = -7.
  EXPECT_EQ(g.cell_center({0, 0}), (kr_sim::grid::Vec2{-9.0f, -7.0f}));
  EXPECT_EQ(g.main_path.front(), (kr_sim::grid::Vec2{-9.0f, -7.0f}));
  EXPECT_FLOAT_EQ(g.main_path_lengths.back(), 18.0f);
}

TEST(Grid, CanBuildChecksBoundsKindOccupiedAndBlocked) {
  // can_build and free_cells answer different questions, so neither can stand in for the other.
  // The shrine at (2, 2) can be built on but is not listed as free; the occupied (1, 1) is listed
  // but cannot be built on.
  Grid g = make(4, 4, 1.0f, {{{0, 0}, {3, 0}}}, {{1, 3}}, {{2, 2}});
  g.occupied.insert({1, 1});
  g.blocked_cells.insert({2, 1});
  struct Case {
    Cell cell;
    bool ok;
  };
  const Case cases[] = {{{0, 0}, false}, {{1, 0}, false}, {{1, 3}, false}, {{1, 1}, false}, {{2, 1}, false},
                        {{4, 1}, false}, {{1, 4}, false}, {{2, 2}, true},  {{3, 3}, true}};
  for (const Case& c : cases) EXPECT_EQ(g.can_build(c.cell), c.ok) << c.cell.x << "," << c.cell.z;

  const auto free = g.free_cells();
  auto has = [&](Cell c) { return std::find(free.begin(), free.end(), c) != free.end(); };
  EXPECT_TRUE(has({1, 1}));   // a tower's cell is listed
  EXPECT_FALSE(has({2, 2}));  // shrine
  EXPECT_FALSE(has({2, 1}));  // blocked at run time
  EXPECT_FALSE(has({1, 3}));  // blocked by the map
  EXPECT_FALSE(has({0, 0}));  // path
  EXPECT_TRUE(std::is_sorted(free.begin(), free.end()));
}

TEST(Grid, SampleClampsAndPicksTheSegmentEndingAtTheDistance) {
  // Points (0.5,0.5) (3.5,0.5) (3.5,2.5) relative to a centred 4x3 grid of size 1.
  const Grid g = make(4, 3, 1.0f, {{{0, 0}, {3, 0}, {3, 2}}});
  const auto& p = g.paths[0];
  auto before = g.sample(0, -5.0f);
  EXPECT_EQ(before.position, p[0]);
  EXPECT_EQ(before.next_waypoint, 1u);
  // The lengths at the waypoints are 0, 3 and 5. Distance 3 belongs to the segment that ends
  // there, so the direction is still +x and the next waypoint is the corner itself.
  auto at_corner = g.sample(0, 3.0f);
  EXPECT_EQ(at_corner.position, p[1]);
  EXPECT_EQ(at_corner.next_waypoint, 1u);
  EXPECT_EQ(at_corner.direction, (kr_sim::grid::Vec2{1.0f, 0.0f}));
  auto beyond = g.sample(0, 99.0f);
  EXPECT_EQ(beyond.position, p[2]);
  EXPECT_EQ(beyond.next_waypoint, 2u);
  EXPECT_EQ(beyond.direction, (kr_sim::grid::Vec2{0.0f, 1.0f}));
  auto mid = g.sample(0, 4.0f);
  EXPECT_FLOAT_EQ(mid.position.z, p[1].z + 1.0f);
}

// The segment search must pick what a walk from the start picks: the first segment whose end
// reaches the distance, also on repeated points and exactly at waypoints.
TEST(Grid, SampleFindsTheSegmentAWalkFromTheStartFinds) {
  const Grid g = make(12, 12, 1.0f, {{{0, 0}, {5, 0}, {5, 0}, {5, 4}, {2, 4}, {2, 4}, {2, 9}, {11, 9}}});
  const auto& l = g.path_lengths[0];
  // Steps of 0.125 are exact in binary, so the loop below lands on the waypoints without drift.
  // The neighbours made by nextafter test the smallest step to either side of each one.
  std::vector<float> distances = {-1.0f, 0.0f, std::nanf(""), 1e9f};
  for (float d = -0.5f; d < l.back() + 1.0f; d += 0.125f) distances.push_back(d);
  for (float end : l) distances.insert(distances.end(), {end, std::nextafter(end, 0.0f), std::nextafter(end, 1e9f)});
  for (float d : distances) {
    float at = std::clamp(d, 0.0f, l.back());
    // std::clamp hands NaN back unchanged, as its comparisons are false; the sample treats such a
    // distance as the start.
    if (std::isnan(at)) at = 0.0f;
    std::size_t walk = l.size() - 2;
    for (std::size_t i = 0; i + 1 < l.size(); ++i) {
      // With lengths 0, 5, 5, 9 and so on, distance 5 picks the first segment, and anything just
      // above it skips the empty second one and picks the third.
      if (at <= l[i + 1]) {
        walk = i;
        break;
      }
    }
    EXPECT_EQ(g.sample(0, d).next_waypoint, walk + 1) << d;
  }
}

TEST(Grid, SampleOfDegeneratePaths) {
  const Grid g = make(4, 4, 1.0f, {{}, {{1, 1}}, {{2, 2}, {2, 2}}});
  EXPECT_EQ(g.sample(0, 1.0f).position, (kr_sim::grid::Vec2{0.0f, 0.0f}));
  EXPECT_EQ(g.sample(0, 1.0f).next_waypoint, 0u);
  EXPECT_EQ(g.sample(1, 1.0f).position, g.cell_center({1, 1}));
  // The only point has index 0, so this waypoint is one past the end: check it against the path's
  // size before using it as an index.
  EXPECT_EQ(g.sample(1, 1.0f).next_waypoint, 1u);
  // Zero-length segment: direction falls back to +x; path index past the end clamps.
  EXPECT_EQ(g.sample(7, 0.0f).direction, (kr_sim::grid::Vec2{1.0f, 0.0f}));
  EXPECT_EQ(g.path_length(0), 0.0f);
}

TEST(Grid, NearestPathPointKeepsTheEarlierPathOnTies) {
  // Two parallel paths at z = -1.5 and z = 1.5 around a point on z = 0.
  const Grid g = make(4, 4, 1.0f, {{{0, 0}, {3, 0}}, {{0, 3}, {3, 3}}});
  const auto tie = g.nearest_path_point(0.0f, 0.0f);
  EXPECT_EQ(tie.path, 0u);
  EXPECT_FLOAT_EQ(tie.distance, 1.5f);
  EXPECT_EQ(tie.point, (kr_sim::grid::Vec2{0.0f, -1.5f}));
  // The distance is measured along the path, not from the query point. Here the nearest point is
  // the far end of the second path, 3 along it, although the query lies about 110 away.
  const auto far = g.nearest_path_point(100.0f, 50.0f);
  EXPECT_EQ(far.path, 1u);
  EXPECT_FLOAT_EQ(far.distance, 3.0f);

  // One point makes no segment to search, so the result stays at path 0 and distance 0.
  const Grid none = make(4, 4, 1.0f, {{{1, 1}}});
  const auto n = none.nearest_path_point(3.0f, 3.0f);
  EXPECT_EQ(n.path, 0u);
  EXPECT_EQ(n.distance, 0.0f);
}

TEST(Grid, AbsurdSizeIsCutAndFarWaypointsCostNothing) {
  const std::size_t huge = std::size_t{1} << 40;
  // Marking has to be clipped to the grid, or the path would take 2^40 steps. The last cell kept
  // is plain Path, because the end mark lies outside.
  const Grid g = make(huge, huge, 1.0f, {{{0, 0}, {huge - 1, 0}}});
  EXPECT_EQ(g.width, Grid::max_side);
  EXPECT_EQ(g.depth, Grid::max_side);
  EXPECT_EQ(g.kind({Grid::max_side - 1, 0}), CellKind::Path);
}

}  // namespace
