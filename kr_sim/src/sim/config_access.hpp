#pragma once
// Internal: how the simulation reads the configuration's tagged values. Kept in one place so
// the rest of the simulation names the variants one way.
#include <cmath>
#include <span>
#include <variant>

#include "kr_sim/config/game_config.hpp"

namespace kr_sim::sim::cfg {

template <typename T>
const T* first_special(std::span<const config::Special> specials) {
  for (const auto& s : specials) {
    if (const T* p = std::get_if<T>(&s.value)) return p;
  }
  return nullptr;
}

template <typename T>
bool has_special(std::span<const config::Special> specials) {
  return first_special<T>(specials) != nullptr;
}

// Rust-style f32 max/min: a NaN operand yields the other one, so a bad value never spreads.
inline float fmax(float a, float b) { return std::fmax(a, b); }
inline float fmin(float a, float b) { return std::fmin(a, b); }
inline float clamp(float v, float lo, float hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

}  // namespace kr_sim::sim::cfg
