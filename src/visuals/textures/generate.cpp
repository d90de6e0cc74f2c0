/*
 * Paints a pattern row by row into the top level of a mip chain while keeping its heights, then
 * derives a normal map from those heights. Rows are handled in bands, and each band works in its
 * own row buffer and writes only its own rows. The normal pass reads rows above and below, so it
 * can start only once painting has filled the whole height field. The named textures at the end
 * are presets over these two passes.
 */
#include "visuals/textures/generate.hpp"

#include "visuals/textures/pixels.hpp"
#include "visuals/textures/rows.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace kestrune::visuals::textures {
namespace {

// Row y of normals_from_heights: normalize(dx, dy, 1) * 0.5 + 0.5 with glm's operations in
// glm's order, spelt out so the inner columns vectorise.
void normal_row(std::span<const float> heights, std::uint32_t size, std::uint32_t y, float k,
                std::span<glm::vec3> out) {
  // The first and last rows take each other as neighbours, so the relief tiles without a seam;
  // columns do the same in `wrapped`.
  const float* up = heights.data() + std::size_t{y == 0 ? size - 1 : y - 1} * size;
  const float* down = heights.data() + std::size_t{y + 1 == size ? 0 : y + 1} * size;
  const float* row = heights.data() + std::size_t{y} * size;
  // Negated because a surface that rises to the right has a normal leaning left.
  const float nk = -k;
  auto normal = [](float dx, float dy) {
    // The reciprocal is also the normal's z. With k = 2.5 and a height step of 0.3, dx is -0.75,
    // the reciprocal 0.8 and the colour (0.2, 0.5, 0.9); flat ground gives (0.5, 0.5, 1).
    const float reciprocal = 1.0f / std::sqrt((dx * dx + dy * dy) + 1.0f);
    return glm::vec3(dx * reciprocal * 0.5f + 0.5f, dy * reciprocal * 0.5f + 0.5f, reciprocal * 0.5f + 0.5f);
  };
  auto wrapped = [&](std::uint32_t x) {
    const std::uint32_t left = x == 0 ? size - 1 : x - 1, right = x + 1 == size ? 0 : x + 1;
    return normal(nk * (row[right] - row[left]), nk * (down[x] - up[x]));
  };
  out[0] = wrapped(0);
  // Only the two end columns wrap, so they are done apart and this loop has no branch.
  for (std::size_t x = 1; x + 1 < size; ++x)
    out[x] = normal(nk * (row[x + 1] - row[x - 1]), nk * (down[x] - up[x]));
  if (size > 1) out[size - 1] = wrapped(size - 1);
}

// Level 0 is at the start of the chain with four bytes a pixel. The span points into the chain's
// own bytes, so it must not outlive them or a resize.
std::span<std::uint8_t> level0_row(MipChain& chain, std::uint32_t size, std::uint32_t y) {
  return std::span(chain.bytes).subspan(std::size_t{y} * size * 4, std::size_t{size} * 4);
}

// Paints the pattern straight into level 0 of a colour chain; the heights are kept for the
// normal map. Nothing larger than a row is held in floats besides them.
MipChain paint(Pattern pattern, glm::vec3 cloth, std::uint32_t size, std::vector<float>& heights) {
  MipChain colors = allocate_mip_chain(size, size);
  // Sized before the bands start, because each of them writes through spans into this vector.
  heights.resize(std::size_t{size} * size);
  // A pattern costs a dozen noise samples a pixel.
  for_row_bands(size, std::size_t{size} * 12, [&](std::uint32_t first, std::uint32_t end) {
    // Made per band, since the noise object changes as it samples and must not be shared.
    RowNoise noise(size);
    std::vector<glm::vec3> row(size);
    for (std::uint32_t y = first; y < end; ++y) {
      sample_pattern_row(pattern, cloth, y, noise, row,
                         std::span(heights).subspan(std::size_t{y} * size, size));
      pixels_to_rgba8(row, level0_row(colors, size, y));
    }
  });
  // The smaller levels are made from level 0, so every row has to be in place first.
  make_mip_levels(colors, size, size, false);
  return colors;
}

engine::render::Image normal_image(std::span<const float> heights, std::uint32_t size, float strength) {
  MipChain normals = allocate_mip_chain(size, size);
  for_row_bands(size, size, [&](std::uint32_t first, std::uint32_t end) {
    std::vector<glm::vec3> row(size);
    for (std::uint32_t y = first; y < end; ++y) {
      normal_row(heights, size, y, strength, row);
      pixels_to_rgba8(row, level0_row(normals, size, y));
    }
  });
  // Both flags, here and in the next call, are the opposite of those used for colours.
  make_mip_levels(normals, size, size, true);
  return image_from_chain(size, size, std::move(normals), false);
}

}  // namespace

// `heights` must hold size * size values; a band also reads the rows next to its own, which is why
// results go to a separate vector.
std::vector<glm::vec3> normals_from_heights(std::span<const float> heights, std::uint32_t size, float k) {
  std::vector<glm::vec3> out(heights.size());
  for_row_bands(size, size, [&](std::uint32_t first, std::uint32_t end) {
    for (std::uint32_t y = first; y < end; ++y)
      normal_row(heights, size, y, k, std::span(out).subspan(std::size_t{y} * size, size));
  });
  return out;
}

// The heights are only scratch space here and are dropped on return.
engine::render::Image generate_texture(Pattern pattern, glm::vec3 cloth, std::uint32_t size) {
  std::vector<float> heights;
  return image_from_chain(size, size, paint(pattern, cloth, size, heights), true);
}

TextureSet generate_texture_set(Pattern pattern, float normal_strength, std::uint32_t size) {
  std::vector<float> heights;
  // A statement of its own, so that the heights are filled before normal_image reads them.
  MipChain colors = paint(pattern, glm::vec3(1.0f), size, heights);
  return {image_from_chain(size, size, std::move(colors), true),
          normal_image(heights, size, normal_strength)};
}

// The strength multiplies height differences before normalising: a step of 0.3 tilts by 0.15 at
// 0.5 but by 0.75 at 2.5.
TextureSet marble_texture_set() { return generate_texture_set(Pattern::Marble, 0.5f); }
engine::render::Image bump_normal_map() {
  // The flat grey colour is painted too but only the relief is wanted.
  std::vector<float> heights;
  paint(Pattern::SoftBumps, glm::vec3(1.0f), texture_size, heights);
  return normal_image(heights, texture_size, 1.4f);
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
