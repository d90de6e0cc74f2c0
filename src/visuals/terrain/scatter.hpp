#pragma once
// The small painted features of the ground: random discs, cellular noise, pebbles and stones,
// and the record of the surface at one point that every painter returns.
#include <cstdint>

#include <glm/vec3.hpp>

namespace kestrune::visuals::terrain {

// The ground at one world point: linear colour (not clamped), a unitless relief from which the
// normal map is derived, and the glow mask.
struct TerrainSample {
  glm::vec3 color{0.0f};
  float relief = 0.0f;
  float glow = 0.0f;
};

struct DiscHit {
  bool hit = false;
  float center_distance = 0.0f;
  float disc_radius = 0.0f;
  float pick = 0.0f;  // 0..1, chooses the disc's colour variant
};

struct CellSample {
  float nearest = 0.0f;
  float second = 0.0f;
  float cell_value = 0.0f;  // random number of the nearest feature point's cell
};

// Sparse random discs, at most one per cell of side `cell`; `cell` and `density` are positive.
DiscHit scatter_discs(float x, float z, float cell, float density, float radius_min, float radius_max,
                      std::uint32_t seed);

// Cellular noise with one jittered feature point per cell.
CellSample cell_noise(float x, float z, float cell, std::uint32_t seed);

// Two layers of pebbles of colour `stone`, as many as `amount` says; nothing at 0.01 or less.
void scatter_pebbles(glm::vec3& color, float& relief, float x, float z, glm::vec3 stone, float amount);

// One layer of larger rimmed stones.
void scatter_stones(glm::vec3& color, float& relief, float x, float z, glm::vec3 stone, float cell,
                    float density, float radius_min, float radius_max, std::uint32_t seed);

}  // namespace kestrune::visuals::terrain
