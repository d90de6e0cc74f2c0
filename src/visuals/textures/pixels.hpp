#pragma once
// Pixel values into GPU-ready images: 8-bit RGBA conversion, the full mip chain (normal maps
// renormalised level by level), single images with the repeating sampler and texture arrays.
#include "engine/render/image.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kestrune::visuals::textures {

// One decoded level-0 layer: RGBA8 rows from the top.
struct TextureLayer {
  std::vector<std::uint8_t> bytes;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct MipChain {
  // Level 0 and every smaller level down to 1 x 1, one after the other.
  std::vector<std::uint8_t> bytes;
  std::uint32_t levels = 1;
};

// Colours stored unchanged (no transfer), clamped and rounded to bytes, alpha 255.
std::vector<std::uint8_t> pixels_to_rgba8(std::span<const glm::vec3> pixels);

// The whole mip chain of a w x h RGBA8 level 0 (`level0` must hold w * h * 4 bytes). Each level
// averages 2 x 2 pixels of the one above, edges clamped; a normal map's vectors are renormalised.
MipChain encode_pixels(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> level0,
                       bool normal_map);

// For writers of level 0 in place (the painters): a chain of w x h with room for every level,
// then its levels below 0 made as encode_pixels makes them.
MipChain allocate_mip_chain(std::uint32_t width, std::uint32_t height);
void make_mip_levels(MipChain& chain, std::uint32_t width, std::uint32_t height, bool normal_map);
// pixels_to_rgba8 of one span into `out` (4 bytes a pixel).
void pixels_to_rgba8(std::span<const glm::vec3> pixels, std::span<std::uint8_t> out);
// The image of a finished chain, as image_from_pixels makes it.
engine::render::Image image_from_chain(std::uint32_t width, std::uint32_t height, MipChain chain, bool srgb);

// A 2-D image with its full mip chain, repeating sampler and anisotropy 8; sRGB for colours,
// linear otherwise (and then treated as a normal map).
engine::render::Image image_from_pixels(std::uint32_t width, std::uint32_t height,
                                        std::span<const std::uint8_t> level0, bool srgb);

// Equal-sized layers as one 2-D array image with anisotropy 16; none for no layers or layers
// of different sizes. Linear arrays are renormalised as vectors.
std::optional<engine::render::Image> stack_texture_layers(std::span<const TextureLayer> layers, bool srgb);

}  // namespace kestrune::visuals::textures
