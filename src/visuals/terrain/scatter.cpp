/*
 * Turns a world point into small ground features by hashing grid cells, so nothing is stored and
 * the same point and seed give the same result. scatter_discs and cell_noise visit the point's
 * cell and its eight neighbours, drawing random numbers from a cell hash mixed with a key per
 * purpose. The painters blend a disc hit into the colour and relief passed by reference, so the
 * order of their calls decides what lies on top.
 */
#include "visuals/terrain/scatter.hpp"

#include <cmath>
#include <limits>

#include "visuals/terrain/surface_noise.hpp"

namespace kestrune::visuals::terrain {
namespace {

struct CellKey {
  std::int32_t i, j;
};

// Floor, not truncation, keeps cells the same size across zero: with cell 0.09, x = -0.05 falls in
// cell -1, not 0.
CellKey cell_of(float x, float z, float cell) {
  return {textures::detail::saturate_i32(std::floor(x / cell)),
          textures::detail::saturate_i32(std::floor(z / cell))};
}

std::uint32_t cell_hash(std::int32_t i, std::int32_t j) {
  return (static_cast<std::uint32_t>(i) * 0x8DA6B343u) ^ (static_cast<std::uint32_t>(j) * 0xD8163841u);
}

// A seed uses up the words seed + k, so seeds need to be at least 4 apart for independent discs:
// 31 and 37 take 31 to 34 and 37 to 40.
std::uint32_t seed_word(std::uint32_t seed, std::uint32_t k) { return (seed + k) * 0xCB1AB31Fu; }

float cell_random(std::uint32_t h, std::uint32_t key) {
  const std::uint32_t t = h ^ key;
  const std::uint32_t t1 = (t ^ (t >> 13)) * 0x5BD1E995u;
  // The shifted part has only 17 bits, so the xor stays below 2^24 and the result lies in 0..1,
  // both ends included.
  return static_cast<float>((t1 & 0xFFFFFFu) ^ (t1 >> 15)) / 16777215.0f;
}

float distance(float ax, float az, float bx, float bz) {
  const float dx = ax - bx;
  const float dz = az - bz;
  return std::sqrt(dx * dx + dz * dz);
}

// The neighbouring cell index, wrapping as the 32-bit cell hash does.
std::int32_t step(std::int32_t i, std::int32_t d) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(i) + static_cast<std::uint32_t>(d));
}

}  // namespace

// A centre stays within its own cell, so the nine cells find every disc covering the point only
// while radius_max is at most `cell`.
DiscHit scatter_discs(float x, float z, float cell, float density, float radius_min, float radius_max,
                      std::uint32_t seed) {
  const CellKey c = cell_of(x, z, cell);
  const std::uint32_t k0 = seed_word(seed, 0), k1 = seed_word(seed, 1), k2 = seed_word(seed, 2),
                      k3 = seed_word(seed, 3);
  DiscHit taken;
  for (std::int32_t di = -1; di <= 1; ++di) {
    for (std::int32_t dj = -1; dj <= 1; ++dj) {
      const std::int32_t i = step(c.i, di), j = step(c.j, dj);
      const std::uint32_t h = cell_hash(i, j);
      const float p = cell_random(h, k0);
      if (!(p <= density)) continue;
      const float radius = radius_min + cell_random(h, k3) * (radius_max - radius_min);
      const float cx = (static_cast<float>(i) + cell_random(h, k1)) * cell;
      const float cz = (static_cast<float>(j) + cell_random(h, k2)) * cell;
      const float d = distance(x, z, cx, cz);
      if (!(d < radius)) continue;
      if (taken.hit && !(d < taken.disc_radius)) continue;
      // Surviving cells have p in 0..density, so the division stretches p back to 0..1: at density
      // 0.22, p = 0.11 gives a pick of 0.5.
      taken = {true, d, radius, p / density};
    }
  }
  return taken;
}

CellSample cell_noise(float x, float z, float cell, std::uint32_t seed) {
  const CellKey c = cell_of(x, z, cell);
  const std::uint32_t k0 = seed_word(seed, 0), k1 = seed_word(seed, 1), k2 = seed_word(seed, 2);
  CellSample s{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), 0.0f};
  for (std::int32_t di = -1; di <= 1; ++di) {
    for (std::int32_t dj = -1; dj <= 1; ++dj) {
      const std::int32_t i = step(c.i, di), j = step(c.j, dj);
      const std::uint32_t h = cell_hash(i, j);
      // Jitter is kept to 0.15..0.85 of the cell, so feature points of side-by-side cells stay at
      // least 0.3 cells apart.
      const float fx = (static_cast<float>(i) + 0.15f + 0.7f * cell_random(h, k0)) * cell;
      const float fz = (static_cast<float>(j) + 0.15f + 0.7f * cell_random(h, k1)) * cell;
      const float d = distance(x, z, fx, fz);
      if (d < s.nearest) {
        // The old nearest must move to second before it is overwritten.
        s.second = s.nearest;
        s.nearest = d;
        s.cell_value = cell_random(h, k2);
      } else if (d < s.second) {
        s.second = d;
      }
    }
  }
  return s;
}

namespace {

void paint_pebble(glm::vec3& color, float& relief, const DiscHit& hit, glm::vec3 stone) {
  const float d = hit.center_distance, r = hit.disc_radius;
  const float q = d / r;
  // Full cover up to 0.75 r, then a smooth fade to nothing at r. A hit needs d < r, so r is above
  // 0 here.
  const float cover = 1.0f - smooth((d - 0.75f * r) / (0.25f * r));
  const glm::vec3 tone = hit.pick >= 0.5f ? desat(stone, 0.6f) : stone;
  // Picks below 0.5 keep the stone's hue and are brighter. At the centre a pick of 0 gives (-0.1 +
  // 0.45 + 0.8) * 1.35 = 1.55, a pick of 0.5 gives 1.25 * 0.9 = 1.125.
  const float k = ((hit.pick - 0.5f) * 0.2f + (1.0f - q) * 0.45f + 0.8f) * (hit.pick < 0.5f ? 1.35f : 0.9f);
  color = lerp(color, tone * k, cover);
  relief = relief + std::max(1.0f - q * q, 0.0f) * cover * 1.4f;
}

}  // namespace

void scatter_pebbles(glm::vec3& color, float& relief, float x, float z, glm::vec3 stone, float amount) {
  if (amount <= 0.01f) return;
  const DiscHit small = scatter_discs(x, z, 0.09f, 0.45f * amount, 0.012f, 0.024f, 31);
  if (small.hit) paint_pebble(color, relief, small, stone);
  const DiscHit large = scatter_discs(x, z, 0.2f, 0.22f * amount, 0.022f, 0.042f, 37);
  if (large.hit) paint_pebble(color, relief, large, stone);
}

void scatter_stones(glm::vec3& color, float& relief, float x, float z, glm::vec3 stone, float cell,
                    float density, float radius_min, float radius_max, std::uint32_t seed) {
  const DiscHit hit = scatter_discs(x, z, cell, density, radius_min, radius_max, seed);
  if (!hit.hit) return;
  const float d = hit.center_distance, r = hit.disc_radius;
  const float q = 1.0f - d / r;
  const float cover = 1.0f - smooth((d - 0.82f * r) / (0.13f * r));
  // The stone's cover ends at 0.95 r while this darkening runs on to r, leaving a dark ring of
  // ground around it: at 0.9 r the factor is 0.825, at r 0.65.
  const float rim = 1.0f - 0.35f * smooth((d - 0.8f * r) / (0.2f * r));
  const float w = (0.85f + 0.3f * q) * (0.7f + 0.4f * hit.pick);
  color = lerp(color * rim, desat(stone, 0.3f) * w, cover);
  relief = relief + (0.8f + 0.4f * q) * cover;
}

}  // namespace kestrune::visuals::terrain
