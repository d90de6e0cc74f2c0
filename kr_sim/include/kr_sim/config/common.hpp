#pragma once
// Value types shared by the configuration records.
#include <compare>
#include <cstddef>
#include <functional>
#include <map>
#include <string>

namespace kr_sim::config {

// A grid cell, written in config.json as [column, row].
struct Cell {
  std::size_t col = 0;
  std::size_t row = 0;
  auto operator<=>(const Cell&) const = default;
};

// A map of string to float ordered by the byte order of its keys; find() takes string_view.
using FloatMap = std::map<std::string, float, std::less<>>;

}  // namespace kr_sim::config
