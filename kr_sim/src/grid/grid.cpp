/*
 * Turns map source data into a grid of cell kinds plus world-space paths, and answers placement
 * and path queries on it. build() paints the cells and stores, for each path, its points and the
 * running length up to each waypoint. sample() uses those lengths to turn a distance into a
 * position, and nearest_path_point() goes the other way. The queries count on build() having left
 * at least one path, even one without points.
 */
#include "kr_sim/grid/grid.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kr_sim::grid {
namespace {

float length(Vec2 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// The map is centred on the origin, and 0.5 moves from a cell's corner to its middle. With a width
// of 10 and a size of 2, cell 0 lies at x = 1 - 10 = -9 and cell 9 at 19 - 10 = 9.
Vec2 world_point(Cell c, std::size_t width, std::size_t depth, float size) {
  return {(static_cast<float>(c.x) + 0.5f) * size - static_cast<float>(width) * size / 2.0f,
          (static_cast<float>(c.z) + 0.5f) * size - static_cast<float>(depth) * size / 2.0f};
}

}  // namespace

Grid Grid::build(const GridSource& source) {
  Grid g;
  g.width = std::min(source.width, max_side);
  g.depth = std::min(source.depth, max_side);
  g.cell_size = source.cell_size;
  g.cells.assign(g.width, std::vector<CellKind>(g.depth, CellKind::Free));

  // The passes overwrite one another in this order: a path runs over blocked cells, and path ends
  // over path cells.
  for (const Cell& c : source.blocked) {
    if (g.in_bounds(c)) g.cells[c.x][c.z] = CellKind::Blocked;
  }
  for (const auto& path : source.paths) {
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
      const Cell a = path[i];
      const Cell b = path[i + 1];
      // Clip the rectangle to the grid first so a far-away waypoint costs nothing.
      const std::size_t x0 = std::min(a.x, b.x);
      const std::size_t z0 = std::min(a.z, b.z);
      const std::size_t x1 = std::max(a.x, b.x);
      const std::size_t z1 = std::max(a.z, b.z);
      // Past this check width and depth are at least 1, so the subtractions in the loops below
      // cannot wrap around.
      if (x0 >= g.width || z0 >= g.depth) continue;
      for (std::size_t x = x0; x <= std::min(x1, g.width - 1); ++x) {
        for (std::size_t z = z0; z <= std::min(z1, g.depth - 1); ++z) g.cells[x][z] = CellKind::Path;
      }
    }
  }
  for (const auto& path : source.paths) {
    if (path.empty()) continue;
    if (g.in_bounds(path.front())) g.cells[path.front().x][path.front().z] = CellKind::PathStart;
    // Written second, so a path of a single cell ends up as PathEnd.
    if (g.in_bounds(path.back())) g.cells[path.back().x][path.back().z] = CellKind::PathEnd;
  }
  for (const auto& path : source.paths) {
    std::vector<Vec2> points;
    std::vector<float> lengths;
    points.reserve(path.size());
    lengths.reserve(path.size());
    for (const Cell& c : path) {
      const Vec2 p = world_point(c, g.width, g.depth, g.cell_size);
      if (points.empty()) {
        lengths.push_back(0.0f);
      } else {
        const Vec2 q = points.back();
        lengths.push_back(lengths.back() + length({p.x - q.x, p.z - q.z}));
      }
      points.push_back(p);
    }
    g.paths.push_back(std::move(points));
    g.path_lengths.push_back(std::move(lengths));
  }
  if (g.paths.empty()) {
    // A map always has its main path; keep the invariant even for an empty source.
    g.paths.emplace_back();
    g.path_lengths.emplace_back();
  }
  g.main_path = g.paths.front();
  g.main_path_lengths = g.path_lengths.front();
  g.shrine_cells.insert(source.shrines.begin(), source.shrines.end());
  return g;
}

bool Grid::can_build(Cell cell) const {
  if (cell.x >= width) return false;
  if (cell.z >= depth) return false;
  if (kind(cell) != CellKind::Free) return false;
  if (occupied.contains(cell)) return false;
  return !blocked_cells.contains(cell);
}

// Unlike can_build(), this looks at neither the cell kind nor occupied; free_cells() adds the kind
// test itself and still lists occupied cells.
bool Grid::cell_free(Cell cell) const {
  return !shrine_cells.contains(cell) && !blocked_cells.contains(cell);
}

std::vector<Cell> Grid::free_cells() const {
  std::vector<Cell> out;
  for (std::size_t x = 0; x < width; ++x) {
    for (std::size_t z = 0; z < depth; ++z) {
      const Cell c{x, z};
      if (cells[x][z] == CellKind::Free && cell_free(c)) out.push_back(c);
    }
  }
  return out;
}

Vec2 Grid::cell_center(Cell cell) const { return world_point(cell, width, depth, cell_size); }

float Grid::path_length(std::size_t path) const {
  const auto& lengths = path_lengths[std::min(path, path_lengths.size() - 1)];
  return lengths.empty() ? 0.0f : lengths.back();
}

PathSample Grid::sample(std::size_t path, float d) const {
  const std::size_t index = std::min(path, paths.size() - 1);
  const auto& p = paths[index];
  const auto& l = path_lengths[index];
  const std::size_t n = p.size();
  if (n == 0) return {{0.0f, 0.0f}, {1.0f, 0.0f}, 0};
  if (n == 1) return {p[0], {1.0f, 0.0f}, 1};

  d = std::clamp(d, 0.0f, l[n - 1]);
  // clamp passes NaN through, since both its comparisons are false.
  if (std::isnan(d)) d = 0.0f;
  // The first segment whose end reaches d; lengths only grow along the path.
  const auto end = std::lower_bound(l.begin() + 1, l.begin() + static_cast<std::ptrdiff_t>(n), d);
  // The search starts at l[1], so g cannot drop below 0. With lengths 0, 4, 10, d = 7 finds index
  // 2, giving g = 1 and t = 3 / 6 = 0.5; d = 4 finds index 1, the end of segment 0.
  const std::size_t g = end == l.begin() + static_cast<std::ptrdiff_t>(n)
                            ? n - 2
                            : static_cast<std::size_t>(end - l.begin()) - 1;

  const float t = (d - l[g]) / std::max(l[g + 1] - l[g], 0.000001f);
  const Vec2 seg{p[g + 1].x - p[g].x, p[g + 1].z - p[g].z};
  PathSample s;
  s.position = {p[g].x + seg.x * t, p[g].z + seg.z * t};
  s.next_waypoint = g + 1;
  const float recip = 1.0f / length(seg);
  // Two equal waypoints make a zero-length segment whose reciprocal is infinite, so a fixed
  // direction stands in.
  if (std::isfinite(recip) && recip > 0.0f) {
    s.direction = {seg.x * recip, seg.z * recip};
  } else {
    s.direction = {1.0f, 0.0f};
  }
  return s;
}

PathPoint Grid::nearest_path_point(float x, float z) const {
  PathPoint best;
  float best_d2 = std::numeric_limits<float>::max();
  for (std::size_t pi = 0; pi < paths.size(); ++pi) {
    const auto& p = paths[pi];
    for (std::size_t s = 0; s + 1 < p.size(); ++s) {
      const Vec2 a = p[s];
      const Vec2 u{p[s + 1].x - a.x, p[s + 1].z - a.z};
      const float uu = u.x * u.x + u.z * u.z;
      // Projects the point onto the segment's line. From (0, 0) to (4, 0), the point (1, 3) gives
      // t = 4 / 16 = 0.25 and the nearest point (1, 0).
      float t = ((x - a.x) * u.x + (z - a.z) * u.z) / std::max(uu, 0.000001f);
      t = std::clamp(t, 0.0f, 1.0f);
      const Vec2 c{a.x + u.x * t, a.z + u.z * t};
      const float dx = x - c.x;
      const float dz = z - c.z;
      const float d2 = dx * dx + dz * dz;
      // Strictly less, so on a tie the earlier path and segment win. Without any segment, best
      // stays as constructed.
      if (d2 < best_d2) {
        best_d2 = d2;
        best = {pi, path_lengths[pi][s] + length(u) * t, c};
      }
    }
  }
  return best;
}

}  // namespace kr_sim::grid
