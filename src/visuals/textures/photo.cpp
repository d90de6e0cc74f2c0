/*
 * Reads colour and normal photos from disk and turns them into images ready for sampling.
 * texture_path does the reading, checking and decoding for all callers; load_jpg adds mips and a
 * sampler, and collect_terrain_layers stacks several results into an array. Failures travel up as
 * empty optionals, and load_texture_set is where they end, in a warning and a painted set.
 */
#include "visuals/textures/photo.hpp"

#include "engine/assets/formats.hpp"
#include "engine/log.hpp"
#include "files/regular_file.hpp"

#include <fmt/format.h>
#include <stb_image.h>

#include <climits>
#include <variant>
#include <vector>

namespace kestrune::visuals::textures {
namespace {

// A folder or FIFO where a photo should be, or a failing read, is a missing photo.
std::optional<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path) {
  const files::FileRead read = files::read_regular_file(path);
  if (!read.ok()) return std::nullopt;
  return std::vector<std::uint8_t>(read.bytes.begin(), read.bytes.end());
}

}  // namespace

std::filesystem::path texture_root(const std::filesystem::path& asset_root) {
  return asset_root / "assets" / "textures";
}

std::optional<TextureLayer> texture_path(const std::filesystem::path& asset_root, std::string_view relative,
                                         bool srgb) {
  const auto bytes = read_file(texture_root(asset_root) / std::filesystem::path(relative));
  // stb_image takes the length as an int, so a larger file is refused before the cast below.
  if (!bytes || bytes->empty() || bytes->size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  // Only colour files decode to RGBA: a greyscale photo is not a texture of ours.
  int w = 0, h = 0, channels = 0;
  // Reads just the header, so an unsuitable file is turned away before the full decode.
  if (!stbi_info_from_memory(bytes->data(), static_cast<int>(bytes->size()), &w, &h, &channels))
    return std::nullopt;
  if (channels != 3 && channels != 4) return std::nullopt;
  auto decoded = engine::assets::decode_image(*bytes, srgb);
  auto* image = std::get_if<engine::render::Image>(&decoded);
  // get_if gives null when the decode ended in the variant's other alternative. The size is
  // computed in std::size_t, as 32 bits could overflow for large images.
  if (!image || image->width == 0 || image->height == 0 ||
      image->data.size() != std::size_t{image->width} * image->height * 4) {
    return std::nullopt;
  }
  return TextureLayer{std::move(image->data), image->width, image->height};
}

std::optional<engine::render::Image> load_jpg(const std::filesystem::path& asset_root,
                                              std::string_view relative, bool srgb) {
  auto layer = texture_path(asset_root, relative, srgb);
  if (!layer) return std::nullopt;
  return image_from_pixels(layer->width, layer->height, layer->bytes, srgb);
}

TextureSet load_texture_set(const std::filesystem::path& asset_root, const PhotoSet& set) {
  // The colour map is sRGB and the normal map linear; that flag also makes load_jpg renormalise
  // the normals in the mips.
  auto color = load_jpg(asset_root, fmt::format("{}/{}_diff.jpg", set.dir, set.name), true);
  auto normal = load_jpg(asset_root, fmt::format("{}/{}_nor.jpg", set.dir, set.name), false);
  if (color && normal) return {std::move(*color), std::move(*normal)};
  // Both maps come from one source: a lone found file is dropped.
  engine::log::get("kestrune::visuals::textures")
      ->warn("Texture set {}/{} not found; using the procedural one", set.dir, set.name);
  return generate_texture_set(set.fallback, set.normal_strength);
}

std::optional<engine::render::Image> collect_terrain_layers(const std::filesystem::path& asset_root,
                                                            std::span<const std::string> relative_paths,
                                                            bool srgb) {
  std::vector<TextureLayer> layers;
  layers.reserve(relative_paths.size());
  for (const std::string& path : relative_paths) {
    auto layer = texture_path(asset_root, path, srgb);
    // One bad layer gives up the whole stack, since skipping it would shift the index of those
    // after it.
    if (!layer) return std::nullopt;
    layers.push_back(std::move(*layer));
  }
  // Also gives none for an empty list or for layers of different sizes.
  return stack_texture_layers(layers, srgb);
}

}  // namespace kestrune::visuals::textures
