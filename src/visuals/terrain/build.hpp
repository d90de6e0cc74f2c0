#pragma once
// Everything a level's terrain entity needs, built in one call on the background task: the baked
// surface images, the mesh over the play rectangle and its margin, and the optional photo layers.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/render/image.hpp"
#include "engine/render/mesh.hpp"
#include "engine/tasks/task_pool.hpp"
#include "visuals/mod/palette.hpp"
#include "visuals/terrain/layers.hpp"
#include "visuals/terrain/shape.hpp"

namespace kestrune::visuals::terrain {

struct EnvironmentResult {
  engine::render::Mesh mesh;
  engine::render::Image color;
  engine::render::Image normal;
  std::optional<engine::render::Image> glow;
  std::optional<TerrainLayers> layers;
  TerrainLayerSpec layer_spec;
};

// Vertex steps along each axis at most; a larger map gets a coarser step.
inline constexpr std::uint32_t max_mesh_steps = 2048;

// Bakes the surface (moving `progress` to at most 980), builds the mesh with every vertex at
// terrain_height, loads the photo layers below `asset_root` and stores 1000. Empty only when
// `cancel` fires (checked per row and between steps). `bake_threads` 0: the usable cores.
std::optional<EnvironmentResult> build_terrain(const TerrainShape& shape, const ThemePalette& palette,
                                               std::string_view theme, std::atomic<std::uint32_t>& progress,
                                               const std::filesystem::path& asset_root,
                                               const engine::tasks::CancelToken& cancel = {},
                                               std::size_t bake_threads = 0);

// The terrain mesh alone: six steps per cell over the play rectangle and 9 units beyond.
std::optional<engine::render::Mesh> build_terrain_mesh(const TerrainShape& shape,
                                                       const engine::tasks::CancelToken& cancel = {});

// A duration in the largest of s, ms, µs, ns that keeps it at least 1, without trailing zeros.
std::string format_elapsed(std::uint64_t nanoseconds);

}  // namespace kestrune::visuals::terrain
