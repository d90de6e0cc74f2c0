/*
 * Computes ground height from the level's shape alone, keeping no state between calls.
 * terrain_height starts at the play height and sums separate terms for roads, hills, blocked cells
 * and the outer edge, with blocked_sink and path_end_flattening scaling two of them. Inside the
 * play rectangle the hill and edge terms are zero.
 */
#include "visuals/terrain/height.hpp"

#include <algorithm>
#include <cmath>

#include "visuals/terrain/surface_noise.hpp"

namespace kestrune::visuals::terrain {

namespace {

// How deep blocked cells sink, by relief: none, basins, chasms.
constexpr float relief_depth[] = {0.0f, 0.55f, 9.0f};

}  // namespace

float blocked_sink(const TerrainShape& shape) {
  return shape.blocked_relief < 3 ? relief_depth[shape.blocked_relief] : 0.0f;
}

float distance_outside(const TerrainShape& shape, float x, float z) {
  const float ox = std::max(std::abs(x) - shape.half_width, 0.0f);
  const float oz = std::max(std::abs(z) - shape.half_depth, 0.0f);
  return std::sqrt(ox * ox + oz * oz);
}

float path_end_flattening(const TerrainShape& shape, float x, float z) {
  float factor = 1.0f;
  for (const auto& p : shape.path_ends) {
    const float dx = x - p.x;
    const float dz = z - p.z;
    // At 4 units from an end this gives (4 - 2) * 0.25 = 0.5; without path ends the factor stays
    // 1.
    factor = std::min(factor, std::clamp((std::sqrt(dx * dx + dz * dz) - 2.0f) * 0.25f, 0.0f, 1.0f));
  }
  return factor;
}

float terrain_height(const TerrainShape& shape, float x, float z) {
  const float road = mask_distance(shape, (x + shape.half_width) / shape.cell_size,
                                   (z + shape.half_depth) / shape.cell_size);
  const float ox = std::max(std::abs(x) - shape.half_width, 0.0f);
  const float oz = std::max(std::abs(z) - shape.half_depth, 0.0f);
  const float q = ox * ox + oz * oz;
  const float out = std::sqrt(q);
  float hills = 0.0f;
  if (q != 0.0f) {
    const float n = (0.5f * noise1(x * 0.12f, z * 0.12f, 7) + 0.25f * noise1(x * 0.24f, z * 0.24f, 138) +
                     0.125f * noise1(x * 0.48f, z * 0.48f, 269)) /
                    0.875f;
    // 9 * 0.55 as the 32-bit product gives it, one step above 4.95f.
    const float ramp = std::min(out / 4.9500003f, 1.0f);
    // The squared ramp lets hills rise from the border without a crease: 2.475 units out, ramp is
    // 0.5 and a quarter of the height applies.
    hills = (n * 0.9f + 0.35f) * ramp * ramp;
    if (!shape.path_ends.empty()) hills *= path_end_flattening(shape, x, z);
  }
  const float e = std::clamp((out - 7.5f) / 1.2f, 0.0f, 1.0f);
  const float sink = blocked_sink(shape);
  const float b = sink != 0.0f ? blocked_depth(shape, x, z) : 0.0f;
  // HeightLookup repeats this sum for road shoulders without the hill, edge and sink terms and
  // promises identical bits, so changes must be matched there.
  return play_height - road_shoulder_drop(road) + 1.6f * hills - sink * b - 3.0f * e * e;
}

}  // namespace kestrune::visuals::terrain
