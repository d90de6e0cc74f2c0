#pragma once
// Internal: gradients baked into colour ramps on the CPU (stop positions, hints and the
// interpolation space all resolved here), and their geometry for the shader.
#include "engine/ui/style.hpp"

#include <glm/common.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine::ui {

inline constexpr int ramp_width = 256;
using Ramp = std::array<glm::vec4, ramp_width>;  // linear RGBA, alpha not premultiplied

// Samples the stops at ramp_width evenly spaced points from 0 to 1 of the gradient line.
void bake_ramp(std::span<const ColorStop> stops, InterpolationSpace space, Ramp& out);

// The colour at t (0..1) of the stops, for tests and for single samples.
glm::vec4 sample_stops(std::span<const ColorStop> stops, InterpolationSpace space, float t);

// For a linear gradient: the direction and the length of the gradient line through a box.
glm::vec4 linear_geometry(float angle, glm::vec2 size);
// For a radial gradient: centre and radii in pixels from the box's top-left.
glm::vec4 radial_geometry(const RadialGradient& gradient, glm::vec2 size);

// Baked ramps kept across frames: the same stops get the same row, so a frame bakes only new ones.
class RampCache {
 public:
  // The row of these stops, baked on first use.
  int row(std::span<const ColorStop> stops, InterpolationSpace space);
  const std::vector<Ramp>& rows() const { return rows_; }
  // Grows whenever rows are added; goes back to 0 when the cache starts over.
  std::uint64_t epoch() const { return epoch_; }
  // Counts the starts over: rows handed out before one name other stops now.
  std::uint64_t resets() const { return resets_; }
  void clear();

 private:
  std::unordered_map<std::string, int> index_;
  std::vector<Ramp> rows_;
  std::uint64_t epoch_ = 0;
  std::uint64_t resets_ = 0;
};

using render::linear_to_oklab;
using render::oklab_to_linear;

}  // namespace engine::ui
