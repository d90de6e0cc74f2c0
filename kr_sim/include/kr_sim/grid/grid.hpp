#pragma once
// The battlefield of one level: cell kinds, the authored paths as world polylines, and the
// sets of occupied, shrine and run-time blocked cells. Built once per battle.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <unordered_set>
#include <vector>

namespace kr_sim::grid {

// A cell as (column x, row z).
struct Cell {
  std::size_t x = 0;
  std::size_t z = 0;
  friend auto operator<=>(const Cell&, const Cell&) = default;
};

struct CellHash {
  std::size_t operator()(const Cell& c) const noexcept {
    return std::hash<std::size_t>{}(c.x * 0x9E3779B97F4A7C15ull ^ c.z);
  }
};

using CellSet = std::unordered_set<Cell, CellHash>;

// A ground position or direction (x, z).
struct Vec2 {
  float x = 0.0f;
  float z = 0.0f;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

enum class CellKind : std::uint8_t { Free = 0, Path = 1, PathStart = 2, PathEnd = 3, Blocked = 4 };

struct PathSample {
  Vec2 position;
  Vec2 direction;
  std::size_t next_waypoint = 0;
};

struct PathPoint {
  std::size_t path = 0;
  float distance = 0.0f;
  Vec2 point;
};

// What the grid is built from: the map's dimensions and cell lists, paths first the main one.
struct GridSource {
  std::size_t width = 0;
  std::size_t depth = 0;
  float cell_size = 1.0f;
  std::span<const std::vector<Cell>> paths;
  std::span<const Cell> blocked;
  std::span<const Cell> shrines;
};

class Grid {
 public:
  // Largest width or depth kept; a larger map is cut to it so a typo cannot exhaust memory.
  static constexpr std::size_t max_side = 1024;

  Grid() = default;
  static Grid build(const GridSource& source);

  bool can_build(Cell cell) const;
  // Neither a shrine nor blocked at run time; the kind and occupancy are not looked at.
  bool cell_free(Cell cell) const;
  bool in_bounds(Cell cell) const { return cell.x < width && cell.z < depth; }
  CellKind kind(Cell cell) const { return cells[cell.x][cell.z]; }
  // Free cells that are not shrines or blocked, x outer and z inner; towers' cells included.
  std::vector<Cell> free_cells() const;
  Vec2 cell_center(Cell cell) const;

  PathSample sample(std::size_t path, float distance) const;
  PathPoint nearest_path_point(float x, float z) const;
  // Last cumulative length of the path (clamped to the last path), 0 when it has no points.
  float path_length(std::size_t path) const;

  std::vector<std::vector<CellKind>> cells;  // cells[x][z]
  std::vector<Vec2> main_path;
  std::vector<float> main_path_lengths;
  std::vector<std::vector<Vec2>> paths;
  std::vector<std::vector<float>> path_lengths;
  CellSet occupied;
  CellSet shrine_cells;
  CellSet blocked_cells;
  std::size_t width = 0;
  std::size_t depth = 0;
  float cell_size = 1.0f;
};

}  // namespace kr_sim::grid
