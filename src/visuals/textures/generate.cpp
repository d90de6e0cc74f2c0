#include "visuals/textures/generate.hpp"

#include "visuals/textures/pixels.hpp"
#include "visuals/textures/rows.hpp"

#include <glm/geometric.hpp>

#include <algorithm>

namespace kestrune::visuals::textures {
namespace {

struct Painted {
  std::vector<glm::vec3> colors;
  std::vector<float> heights;
};

Painted paint(Pattern pattern, glm::vec3 cloth, std::uint32_t size) {
  Painted out;
  const std::size_t count = std::size_t{size} * size;
  out.colors.resize(count);
  out.heights.resize(count);
  // A pattern costs a dozen noise samples a pixel.
  for_row_bands(size, std::size_t{size} * 12, [&](std::uint32_t first, std::uint32_t end) {
    RowNoise noise(size);
    for (std::uint32_t y = first; y < end; ++y) {
      const std::size_t row = std::size_t{y} * size;
      sample_pattern_row(pattern, cloth, y, noise, std::span(out.colors).subspan(row, size),
                         std::span(out.heights).subspan(row, size));
    }
  });
  return out;
}

engine::render::Image colour_image(std::span<const glm::vec3> colors, std::uint32_t size) {
  return image_from_pixels(size, size, pixels_to_rgba8(colors), true);
}

engine::render::Image normal_image(std::span<const float> heights, std::uint32_t size, float strength) {
  return image_from_pixels(size, size, pixels_to_rgba8(normals_from_heights(heights, size, strength)), false);
}

}  // namespace

std::vector<glm::vec3> normals_from_heights(std::span<const float> heights, std::uint32_t size, float k) {
  std::vector<glm::vec3> out(heights.size());
  for_row_bands(size, size, [&](std::uint32_t first, std::uint32_t end) {
    for (std::uint32_t y = first; y < end; ++y) {
      const std::size_t up = std::size_t{y == 0 ? size - 1 : y - 1} * size;
      const std::size_t down = std::size_t{y + 1 == size ? 0 : y + 1} * size;
      const std::size_t row = std::size_t{y} * size;
      for (std::uint32_t x = 0; x < size; ++x) {
        const std::uint32_t left = x == 0 ? size - 1 : x - 1, right = x + 1 == size ? 0 : x + 1;
        const glm::vec3 n = glm::normalize(glm::vec3(-k * (heights[row + right] - heights[row + left]),
                                                     -k * (heights[down + x] - heights[up + x]), 1.0f));
        out[row + x] = n * 0.5f + 0.5f;
      }
    }
  });
  return out;
}

engine::render::Image generate_texture(Pattern pattern, glm::vec3 cloth, std::uint32_t size) {
  return colour_image(paint(pattern, cloth, size).colors, size);
}

TextureSet generate_texture_set(Pattern pattern, float normal_strength, std::uint32_t size) {
  const Painted painted = paint(pattern, glm::vec3(1.0f), size);
  return {colour_image(painted.colors, size), normal_image(painted.heights, size, normal_strength)};
}

TextureSet marble_texture_set() { return generate_texture_set(Pattern::Marble, 0.5f); }
engine::render::Image bump_normal_map() {
  // The flat grey colour is painted too but only the relief is wanted.
  const Painted painted = paint(Pattern::SoftBumps, glm::vec3(1.0f), texture_size);
  return normal_image(painted.heights, texture_size, 1.4f);
}
TextureSet dark_stone_texture_set() { return generate_texture_set(Pattern::DarkStone, 2.5f); }
TextureSet lava_texture_set() { return generate_texture_set(Pattern::Lava, 2.4f); }
engine::render::Image banded_texture() { return generate_texture(Pattern::Banded); }
engine::render::Image banner_texture(glm::vec3 cloth) { return generate_texture(Pattern::Banner, cloth); }
engine::render::Image veined_texture() { return generate_texture(Pattern::RidgedVeins); }
engine::render::Image vortex_texture() { return generate_texture(Pattern::Vortex); }
engine::render::Image rune_texture() { return generate_texture(Pattern::Runes); }
engine::render::Image frost_texture() { return generate_texture(Pattern::Frost); }

}  // namespace kestrune::visuals::textures
