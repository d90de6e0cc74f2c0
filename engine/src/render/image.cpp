/*
 * Builds, measures and checks images whose 4-byte texels lie in one buffer, layer after layer,
 * each with its mip levels from largest to smallest. offset() finds a level by summing
 * level_size(), and validate() holds the buffer to the same sum, so a new layout or texel size has
 * to change them together.
 */
#include "engine/render/image.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace engine::render {

Image Image::solid(std::uint32_t width, std::uint32_t height, Color color, ImageFormat format) {
  Image img;
  img.width = width;
  img.height = height;
  img.format = format;
  const std::array<float, 4> c = format == ImageFormat::Rgba8Srgb
                                     ? color.to_srgba()
                                     : std::array<float, 4>{color.r, color.g, color.b, color.a};
  std::array<std::uint8_t, 4> px{};
  // Clamping first keeps values outside 0 to 1 from wrapping in the byte; 0.5 rounds to 128.
  for (int i = 0; i < 4; ++i)
    px[i] = static_cast<std::uint8_t>(std::lround(std::clamp(c[i], 0.0f, 1.0f) * 255.0f));
  img.data.resize(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < img.data.size(); i += 4) std::copy(px.begin(), px.end(), img.data.begin() + i);
  return img;
}

Image Image::target(std::uint32_t width, std::uint32_t height) {
  Image img;
  img.width = width;
  img.height = height;
  img.render_target = true;
  img.sampler.address_u = AddressMode::ClampToEdge;
  img.sampler.address_v = AddressMode::ClampToEdge;
  return img;
}

std::size_t Image::level_size(std::uint32_t level) const {
  // A side stops at 1 while the other still halves: 8x2 at level 2 is 2x1, 8 bytes.
  const std::size_t w = std::max<std::uint32_t>(width >> level, 1);
  const std::size_t h = std::max<std::uint32_t>(height >> level, 1);
  return w * h * 4;
}

// For 4x4 with 3 levels a layer takes 64 + 16 + 4 = 84 bytes, so layer 1, level 1 starts at 84 +
// 64 = 148.
std::size_t Image::offset(std::uint32_t layer, std::uint32_t level) const {
  std::size_t per_layer = 0;
  for (std::uint32_t l = 0; l < mip_levels; ++l) per_layer += level_size(l);
  std::size_t off = per_layer * layer;
  for (std::uint32_t l = 0; l < level; ++l) off += level_size(l);
  return off;
}

std::size_t Image::expected_size() const { return offset(layers, 0); }

std::optional<std::string> Image::validate() const {
  if (width == 0 || height == 0) return fmt::format("image has an empty size {}x{}", width, height);
  if (layers == 0) return std::string("image has no layers");
  if (dimension == ImageDimension::D2 && layers != 1) return fmt::format("2-D image has {} layers", layers);
  // The zero-size check above must come first, as log2(0) is not finite. 256x100 allows 9 levels.
  const std::uint32_t max_levels =
      1 + static_cast<std::uint32_t>(std::floor(std::log2(std::max(width, height))));
  if (mip_levels == 0 || mip_levels > max_levels)
    return fmt::format("image {}x{} cannot have {} mip levels", width, height, mip_levels);
  if (render_target && data.empty()) return std::nullopt;
  if (data.size() != expected_size())
    return fmt::format("image {}x{}x{} with {} levels needs {} bytes, has {}", width, height, layers,
                       mip_levels, expected_size(), data.size());
  return std::nullopt;
}

// Drops the texels, so an image that is not a render target fails validate() until data is filled
// again.
void Image::resize(std::uint32_t new_width, std::uint32_t new_height) {
  width = new_width;
  height = new_height;
  mip_levels = 1;
  data.clear();
}

}  // namespace engine::render
