#pragma once
// The optional photo layers of a theme's ground: ground, road and rock, each with a colour, a
// normal and an ambient-occlusion/roughness/metalness map.
#include <array>
#include <filesystem>
#include <optional>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/render/image.hpp"

namespace kestrune::visuals::terrain {

struct TerrainLayerSpec {
  std::array<std::string_view, 3> names;  // ground, road, rock
  std::array<glm::vec3, 3> tints;
  std::array<float, 3> tiling{5.0f, 3.0f, 4.0f};
};

// The three maps stacked as arrays of three layers (ground, road, rock).
struct TerrainLayers {
  engine::render::Image color;   // sRGB
  engine::render::Image normal;  // linear
  engine::render::Image arm;     // linear
};

// The layer names and tints of a theme id (compared exactly; others get the default row).
TerrainLayerSpec terrain_layers_for_theme(std::string_view theme);

// The theme's nine files below the asset root's textures, or none at the first missing, unreadable
// or differently sized one (no later file is read). Reads synchronously; says nothing.
std::optional<TerrainLayers> load_terrain_layers(const std::filesystem::path& asset_root,
                                                 std::string_view theme);

}  // namespace kestrune::visuals::terrain
