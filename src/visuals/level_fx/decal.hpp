#pragma once
// The ground decal of a terrain modifier: mud, cracked ice or roots painted over the path cells it
// lists and a one-cell margin around them, on a thin surface that follows the ground.
#include <cstdint>
#include <span>

#include "engine/render/image.hpp"
#include "engine/render/mesh.hpp"
#include "kr_sim/config/common.hpp"
#include "map/map_grid.hpp"
#include "visuals/terrain/shape.hpp"

namespace kestrune::visuals::level_fx {

enum class TerrainDecalStyle : std::uint8_t { Bog = 0, Ice = 1, Roots = 2 };

struct TerrainDecal {
  engine::render::Mesh mesh;
  engine::render::Image color_image;      // sRGB, alpha the coverage
  engine::render::Image normal_image;     // linear
  engine::render::Image roughness_image;  // linear, roughness in green
};

// The normalised sum of `octaves` octaves of ground noise, each doubling the point and adding 131
// to the seed.
float layered_noise(float x, float z, std::uint32_t seed, std::uint32_t octaves);

// The decal over `cells` (order and repeats do not matter). Texels only cover path cells; the
// footprint is clamped to the grid and its one-cell margin, outside of which nothing is painted.
TerrainDecal level_fx_mesh(const map::MapGrid& grid, const terrain::TerrainShape& shape,
                           std::span<const kr_sim::config::Cell> cells, TerrainDecalStyle style);

}  // namespace kestrune::visuals::level_fx
