#pragma once
// Screen tiles with the point lights that may touch them, so each fragment loops over a few
// lights instead of all of them. Built on the CPU each frame; no GL here.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace engine::render {

inline constexpr std::uint32_t light_tile_size = 16;  // pixels

struct LightSphere {
  glm::vec3 position;
  float range;
};

struct LightTiles {
  std::uint32_t tiles_x = 0, tiles_y = 0;
  // (offset, count) per tile, rows from the bottom of the image, then the light indices.
  std::vector<std::uint32_t> data;
};

// Tiles covering `width` x `height`; a light is listed in every tile whose side planes its
// sphere reaches, within the sphere's screen rectangle (the whole screen when it crosses the
// near plane).
void build_light_tiles(const glm::mat4& view, const glm::mat4& projection, float near, std::uint32_t width,
                       std::uint32_t height, std::span<const LightSphere> lights, LightTiles& out);

}  // namespace engine::render
