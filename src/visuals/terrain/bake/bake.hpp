#pragma once
// The terrain's look baked once per level into a colour image, a normal map and, for glowing
// themes, a glow mask, over the terrain rectangle, on several threads.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/render/image.hpp"
#include "engine/tasks/task_pool.hpp"
#include "visuals/mod/palette.hpp"
#include "visuals/terrain/sampler.hpp"
#include "visuals/terrain/shape.hpp"

namespace kestrune::visuals::terrain::bake {

// Texels per world unit, and the most along either axis.
inline constexpr float texels_per_unit = 64.0f;
inline constexpr std::uint32_t max_texels = 4096;
// World units of terrain beyond the play rectangle on every side.
inline constexpr float terrain_margin = 9.0f;

// The baked rectangle and its resolution.
struct BakeGrid {
  std::uint32_t width = 0, height = 0;
  float ox = 0, oz = 0, ex = 0, ez = 0;
};
BakeGrid bake_grid(const TerrainShape& shape);

// Rows per chunk for `threads` threads (ceil(H / T)); the last chunk holds what is left.
std::uint32_t rows_per_chunk(std::uint32_t height, std::size_t threads);

struct BakedTerrain {
  engine::render::Image color;                // sRGB
  engine::render::Image normal;               // linear
  std::optional<engine::render::Image> glow;  // only with the palette's glow colour
  glm::vec2 origin{0.0f};
  glm::vec2 extent{0.0f};
};

// The bake on `threads` scoped threads (0: the usable cores), moving `progress` from 0 to below
// 980. Empty when `cancel` fires; it is checked every row.
std::optional<BakedTerrain> bake_terrain_textures(const TerrainShape& shape, const ThemePalette& palette,
                                                  std::string_view theme,
                                                  std::atomic<std::uint32_t>& progress,
                                                  const engine::tasks::CancelToken& cancel = {},
                                                  std::size_t threads = 0);

// One chunk's rows into its slices of the relief (one float a texel) and colour and glow (four
// bytes a texel; an empty glow is skipped) buffers; counts each finished row.
void bake_terrain_rows(std::uint32_t chunk, std::uint32_t rows_per_chunk, const BakeGrid& grid,
                       const TerrainShape& shape, const ThemePalette& palette, const SurfaceStyle& style,
                       std::atomic<std::uint32_t>& rows_done, std::atomic<std::uint32_t>& progress,
                       std::span<float> relief, std::span<std::uint8_t> color, std::span<std::uint8_t> glow,
                       const engine::tasks::CancelToken& cancel);

// A 2-D image with its mip chain, clamped at the edges, anisotropy 16, not kept on the CPU.
engine::render::Image make_baked_image(std::uint32_t width, std::uint32_t height,
                                       std::span<const std::uint8_t> bytes, bool srgb);

}  // namespace kestrune::visuals::terrain::bake
