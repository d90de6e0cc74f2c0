#pragma once
// CPU-side images: 8-bit RGBA, 2-D or 2-D arrays, with an optional caller-given mip chain.
#include "engine/render/color.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine::render {

enum class ImageFormat : std::uint8_t { Rgba8Srgb, Rgba8Unorm };
enum class ImageDimension : std::uint8_t { D2, D2Array };
enum class AddressMode : std::uint8_t { Repeat, MirrorRepeat, ClampToEdge };
enum class FilterMode : std::uint8_t { Nearest, Linear };

struct SamplerSettings {
  AddressMode address_u = AddressMode::Repeat;
  AddressMode address_v = AddressMode::Repeat;
  AddressMode address_w = AddressMode::ClampToEdge;
  FilterMode mag_filter = FilterMode::Linear;
  FilterMode min_filter = FilterMode::Linear;
  FilterMode mip_filter = FilterMode::Linear;
  float lod_min = 0.0f;
  float lod_max = 32.0f;
  // 1 = off.
  std::uint16_t anisotropy = 1;

  friend bool operator==(const SamplerSettings&, const SamplerSettings&) = default;
};

struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // Array layers; 1 for a plain 2-D image.
  std::uint32_t layers = 1;
  ImageFormat format = ImageFormat::Rgba8Srgb;
  ImageDimension dimension = ImageDimension::D2;
  // Levels in `data`, counting level 0.
  std::uint32_t mip_levels = 1;
  // Layer after layer, each with all its levels from level 0 down, rows from the top.
  std::vector<std::uint8_t> data;
  SamplerSettings sampler;
  // Build the remaining levels on the GPU when `mip_levels` is 1.
  bool generate_mips = false;
  // When false the renderer drops `data` once the image is uploaded.
  bool keep_cpu_copy = true;
  // Usable as a colour target (the renderer may draw into it). Data may be empty then.
  bool render_target = false;

  // A 2-D image of one colour (sRGB bytes of `color`), one level.
  static Image solid(std::uint32_t width, std::uint32_t height, Color color,
                     ImageFormat format = ImageFormat::Rgba8Srgb);
  // An empty render target of the given size (sRGB RGBA8).
  static Image target(std::uint32_t width, std::uint32_t height);

  // Byte size of one level of one layer.
  std::size_t level_size(std::uint32_t level) const;
  // Byte offset of (layer, level) in `data`.
  std::size_t offset(std::uint32_t layer, std::uint32_t level) const;
  // The size `data` must have for the dimensions and level count.
  std::size_t expected_size() const;
  // A message naming the first inconsistency, or none. Render targets may have no data.
  std::optional<std::string> validate() const;
  // Changes the size of a render target (its data stays empty).
  void resize(std::uint32_t new_width, std::uint32_t new_height);
};

}  // namespace engine::render
