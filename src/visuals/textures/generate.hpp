#pragma once
// Painted textures: a pattern evaluated over a square grid into an sRGB colour image and, for
// relief, a linear normal map from the pattern's heights. Deterministic, byte for byte.
#include "visuals/textures/patterns.hpp"

#include "engine/render/image.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace kestrune::visuals::textures {

inline constexpr std::uint32_t texture_size = 256;

struct TextureSet {
  engine::render::Image color;
  engine::render::Image normal;
};

// The tangent-space normals of a wrapping size x size height field, as (n * 0.5 + 0.5) colours.
std::vector<glm::vec3> normals_from_heights(std::span<const float> heights, std::uint32_t size,
                                            float strength);

engine::render::Image generate_texture(Pattern pattern, glm::vec3 cloth = glm::vec3(1.0f),
                                       std::uint32_t size = texture_size);
TextureSet generate_texture_set(Pattern pattern, float normal_strength, std::uint32_t size = texture_size);

TextureSet marble_texture_set();
engine::render::Image bump_normal_map();
TextureSet dark_stone_texture_set();
TextureSet lava_texture_set();
engine::render::Image banded_texture();
// `cloth` is an sRGB colour in 0..1.
engine::render::Image banner_texture(glm::vec3 cloth);
engine::render::Image veined_texture();
engine::render::Image vortex_texture();
engine::render::Image rune_texture();
engine::render::Image frost_texture();

}  // namespace kestrune::visuals::textures
