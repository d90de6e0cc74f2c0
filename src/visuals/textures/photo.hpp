#pragma once
// Photo texture sets: optional JPEG colour and normal maps below assets/textures, read straight
// from disk when a model or material is built. A missing set is painted from its procedural
// stand-in with one warning, so the game looks complete either way.
#include "visuals/textures/generate.hpp"
#include "visuals/textures/patterns.hpp"
#include "visuals/textures/pixels.hpp"

#include "engine/render/image.hpp"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestrune::visuals::textures {

// One photo set "<dir>/<name>_diff.jpg" and "<dir>/<name>_nor.jpg" with its painted stand-in.
struct PhotoSet {
  std::string_view dir;
  std::string_view name;
  Pattern fallback;
  float normal_strength;
};

inline constexpr PhotoSet roof_tiles_set{"tower", "roof_tiles_14", Pattern::RoofTiles, 2.2f};
inline constexpr PhotoSet rough_wood_set{"tower", "rough_wood", Pattern::WoodGrain, 1.6f};
inline constexpr PhotoSet castle_wall_set{"tower", "castle_wall_varriation", Pattern::CrackedWall, 2.2f};
inline constexpr PhotoSet weathered_planks_set{"tower", "weathered_planks", Pattern::WeatheredPlanks, 2.0f};
inline constexpr PhotoSet stone_brick_set{"tower", "stone_brick_wall_001", Pattern::Bricks, 3.0f};

// The texture root below an asset root.
std::filesystem::path texture_root(const std::filesystem::path& asset_root);

// One RGBA8 JPEG below the texture root ("/" separators) as level-0 bytes; none when the file is
// missing, unreadable, undecodable or not a colour image. Says nothing.
std::optional<TextureLayer> texture_path(const std::filesystem::path& asset_root, std::string_view relative,
                                         bool srgb);

// The same as an image with its mip chain and repeating sampler (linear ones as normal maps).
std::optional<engine::render::Image> load_jpg(const std::filesystem::path& asset_root,
                                              std::string_view relative, bool srgb);

// Both maps of a set from disk, or both painted when either is missing (one warning per call).
TextureSet load_texture_set(const std::filesystem::path& asset_root, const PhotoSet& set);

// Every layer read in order and stacked into one array; none when any is missing or sizes differ.
std::optional<engine::render::Image> collect_terrain_layers(const std::filesystem::path& asset_root,
                                                            std::span<const std::string> relative_paths,
                                                            bool srgb);

}  // namespace kestrune::visuals::textures
