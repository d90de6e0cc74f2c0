/*
 * Runs the stages of a terrain build in sequence: the texture bake, the mesh, then the photo
 * layers, gathered into one result. Bake and mesh each return empty on cancellation, which ends
 * the build at once. The mesh takes its margin from the bake's constant and spreads its texture
 * coordinates over that rectangle, so changing the extent on one side alone would shift the images
 * against the ground.
 */
#include "visuals/terrain/build.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "engine/log.hpp"
#include "engine/mesh/ops.hpp"
#include "engine/mesh/tangents.hpp"
#include "visuals/terrain/bake/bake.hpp"
#include "visuals/terrain/height.hpp"

namespace kestrune::visuals::terrain {
namespace {

constexpr const char* log_target = "kestrune::visuals::terrain";

// ceil(extent / step) as an unsigned count; negative or NaN give 0.
std::uint32_t steps_over(float extent, float step) {
  const float n = std::ceil(extent / step);
  if (!(n > 0.0f)) return 0;
  // Converting a float this large to 32 bits is undefined, so it saturates; the infinite quotient
  // of a positive extent and a zero step ends here too.
  if (n >= 4294967296.0f) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(n);
}

}  // namespace

std::string format_elapsed(std::uint64_t ns) {
  struct Unit {
    std::uint64_t size;
    int digits;
    const char* name;
  };
  const Unit units[] = {{1000000000, 9, "s"}, {1000000, 6, "ms"}, {1000, 3, "µs"}};
  for (const Unit& u : units) {
    if (ns < u.size) continue;
    // The remainder is zero-padded to the unit's width before trailing zeros go: 1050 ns leaves
    // 50, padded to "050" and trimmed to "05", giving 1.05µs. Without the padding it would read
    // 1.5µs.
    std::string fraction = fmt::format("{:0{}}", ns % u.size, u.digits);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    return fmt::format("{}{}{}{}", ns / u.size, fraction.empty() ? "" : ".", fraction, u.name);
  }
  return fmt::format("{}ns", ns);
}

std::optional<engine::render::Mesh> build_terrain_mesh(const TerrainShape& shape,
                                                       const engine::tasks::CancelToken& cancel) {
  const float ox = -bake::terrain_margin - shape.half_width;
  const float oz = -bake::terrain_margin - shape.half_depth;
  const float ex = 2.0f * (shape.half_width + bake::terrain_margin);
  const float ez = 2.0f * (shape.half_depth + bake::terrain_margin);
  float step = shape.cell_size / 6.0f;
  // Memory grows with the square of the steps: a huge map gets a coarser mesh, as its bake does.
  const float widest = std::max(ex, ez);
  if (steps_over(widest, step) > max_mesh_steps) {
    step = widest / static_cast<float>(max_mesh_steps);
    engine::log::get(log_target)
        ->warn("Terrain of {:.0f} x {:.0f} units: mesh step widened to {}", ex, ez, step);
  }
  // The cap is applied again because the widened step is rounded, and its ceiling could come out
  // one above the limit. At the limit the count is 2049 * 2049 = 4198401, well within 32 bits.
  const std::uint32_t nx = std::min(steps_over(ex, step), max_mesh_steps);
  const std::uint32_t nz = std::min(steps_over(ez, step), max_mesh_steps);
  const std::uint32_t count = (nx + 1) * (nz + 1);

  engine::render::Mesh mesh;
  mesh.positions.reserve(count);
  mesh.uv0.reserve(count);
  for (std::uint32_t t = 0; t <= nz; ++t) {
    if (cancel.is_cancelled()) return std::nullopt;
    const float z = static_cast<float>(t) * step + oz;
    for (std::uint32_t i = 0; i <= nx; ++i) {
      const float x = static_cast<float>(i) * step + ox;
      mesh.positions.emplace_back(x, terrain_height(shape, x, z), z);
      // Since the step count is rounded up, the last row or column can lie up to a step past the
      // extent, with a coordinate slightly above 1.
      mesh.uv0.emplace_back((x - ox) / ex, (z - oz) / ez);
    }
  }
  mesh.indices.reserve(std::size_t{nx} * nz * 6);
  for (std::uint32_t k = 0; k < nz; ++k) {
    for (std::uint32_t l = 0; l < nx; ++l) {
      const std::uint32_t v = l + k * (nx + 1);
      const std::uint32_t w = v + (nx + 1);
      // Vertices are stored row by row along x, so w is v's neighbour one step further in z. With
      // nx = 2 the first cell gives 0, 3, 1 and 1, 3, 4; this winding makes both triangles face
      // up.
      mesh.indices.insert(mesh.indices.end(), {v, w, v + 1, v + 1, w, w + 1});
    }
  }
  if (cancel.is_cancelled()) return std::nullopt;
  engine::mesh::compute_angle_weighted_normals(mesh);
  // A tangent failure is only logged, and the mesh is still returned, so empty keeps meaning
  // cancelled.
  if (const auto error = engine::mesh::generate_tangents(mesh)) {
    engine::log::get(log_target)->warn("Terrain tangents: {}", *error);
  }
  return mesh;
}

std::optional<EnvironmentResult> build_terrain(const TerrainShape& shape, const ThemePalette& palette,
                                               std::string_view theme, std::atomic<std::uint32_t>& progress,
                                               const std::filesystem::path& asset_root,
                                               const engine::tasks::CancelToken& cancel,
                                               std::size_t bake_threads) {
  const auto start = std::chrono::steady_clock::now();
  auto baked = bake::bake_terrain_textures(shape, palette, theme, progress, cancel, bake_threads);
  if (!baked) return std::nullopt;
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
  engine::log::get(log_target)
      ->debug("terrain textures baked in {}", format_elapsed(static_cast<std::uint64_t>(elapsed.count())));

  auto mesh = build_terrain_mesh(shape, cancel);
  if (!mesh) return std::nullopt;

  EnvironmentResult result;
  result.mesh = std::move(*mesh);
  result.color = std::move(baked->color);
  result.normal = std::move(baked->normal);
  result.glow = std::move(baked->glow);
  result.layers = load_terrain_layers(asset_root, theme);
  if (!result.layers) {
    engine::log::get(log_target)->warn("Terrain textures for {} not found; using the baked ground", theme);
  }
  result.layer_spec = terrain_layers_for_theme(theme);
  // Catches a cancellation during the layer load, so a cancelled build never reports 1000.
  if (cancel.is_cancelled()) return std::nullopt;
  progress.store(1000);
  return result;
}

}  // namespace kestrune::visuals::terrain
