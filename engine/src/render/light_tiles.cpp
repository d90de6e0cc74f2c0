#include "render/light_tiles.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace engine::render {

namespace {

// The side planes of each tile column (or row) through the eye, in view space: a point p is
// inside the column when dot(lo, p) >= 0 and dot(hi, p) >= 0. `scale` and `shift` are the
// projection's terms for this axis (ndc = scale * x / -z - shift), so jittered projections work.
struct TileSlab {
  glm::vec2 lo, hi;  // (axis, z) normals, unit length
};

void tile_slabs(std::uint32_t tiles, std::uint32_t pixels, float scale, float shift,
                std::vector<TileSlab>& out) {
  out.resize(tiles);
  auto ratio = [&](std::uint32_t px) {  // x / -z of the pixel boundary
    const float ndc = static_cast<float>(px) / static_cast<float>(pixels) * 2.0f - 1.0f;
    return (ndc + shift) / scale;
  };
  for (std::uint32_t t = 0; t < tiles; ++t) {
    const float a = ratio(t * light_tile_size), b = ratio(std::min((t + 1) * light_tile_size, pixels));
    out[t] = {glm::normalize(glm::vec2(1.0f, a)), glm::normalize(glm::vec2(-1.0f, -b))};
  }
}

bool sphere_in_slab(const TileSlab& s, glm::vec2 centre, float r) {
  return glm::dot(s.lo, centre) >= -r && glm::dot(s.hi, centre) >= -r;
}

}  // namespace

void build_light_tiles(const glm::mat4& view, const glm::mat4& projection, float near, std::uint32_t width,
                       std::uint32_t height, std::span<const LightSphere> lights, LightTiles& out) {
  out.tiles_x = (width + light_tile_size - 1) / light_tile_size;
  out.tiles_y = (height + light_tile_size - 1) / light_tile_size;
  const std::size_t tiles = std::size_t{out.tiles_x} * out.tiles_y;
  // The screen rectangle of a sphere is loose (most of all near the camera); each tile in it
  // is tested against the sphere as well.
  // Kept between frames, as the frame's other scratch lists are.
  thread_local std::vector<TileSlab> columns, rows;
  tile_slabs(out.tiles_x, width, projection[0][0], projection[2][0], columns);
  tile_slabs(out.tiles_y, height, projection[1][1], projection[2][1], rows);
  thread_local std::vector<std::uint32_t> counts;
  counts.assign(tiles, 0);
  // Each tile a light touches, light after light: the lists are filled from these without
  // testing a tile twice.
  struct Touch {
    std::uint32_t tile, light;
  };
  thread_local std::vector<Touch> touched;
  touched.clear();
  for (std::size_t i = 0; i < lights.size(); ++i) {
    const glm::vec3 c = glm::vec3(view * glm::vec4(lights[i].position, 1.0f));
    const float r = lights[i].range;
    if (c.z - r > -near) continue;  // wholly behind the camera
    float x0 = 0.0f, y0 = 0.0f, x1 = static_cast<float>(width), y1 = static_cast<float>(height);
    if (c.z + r < -near) {
      glm::vec2 lo(1e30f), hi(-1e30f);
      for (int k = 0; k < 8; ++k) {
        const glm::vec3 corner = c + glm::vec3(k & 1 ? r : -r, k & 2 ? r : -r, k & 4 ? r : -r);
        const glm::vec4 clip = projection * glm::vec4(corner, 1.0f);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        lo = glm::min(lo, ndc);
        hi = glm::max(hi, ndc);
      }
      x0 = (lo.x * 0.5f + 0.5f) * static_cast<float>(width);
      x1 = (hi.x * 0.5f + 0.5f) * static_cast<float>(width);
      y0 = (lo.y * 0.5f + 0.5f) * static_cast<float>(height);
      y1 = (hi.y * 0.5f + 0.5f) * static_cast<float>(height);
      if (x1 < 0.0f || y1 < 0.0f || x0 >= static_cast<float>(width) || y0 >= static_cast<float>(height))
        continue;
    }
    auto tile = [](float p, std::uint32_t n) {
      return std::min<std::uint32_t>(static_cast<std::uint32_t>(std::max(p, 0.0f)) / light_tile_size, n - 1);
    };
    const std::uint32_t tx0 = tile(x0, out.tiles_x), ty0 = tile(y0, out.tiles_y);
    const std::uint32_t tx1 = tile(x1, out.tiles_x), ty1 = tile(y1, out.tiles_y);
    for (std::uint32_t y = ty0; y <= ty1; ++y) {
      if (!sphere_in_slab(rows[y], {c.y, c.z}, r)) continue;
      for (std::uint32_t x = tx0; x <= tx1; ++x) {
        if (!sphere_in_slab(columns[x], {c.x, c.z}, r)) continue;
        const std::uint32_t t = y * out.tiles_x + x;
        ++counts[t];
        touched.push_back({t, static_cast<std::uint32_t>(i)});
      }
    }
  }
  out.data.assign(tiles * 2, 0);
  std::uint32_t offset = static_cast<std::uint32_t>(tiles * 2);
  for (std::size_t t = 0; t < tiles; ++t) {
    out.data[t * 2] = offset;
    offset += counts[t];
  }
  out.data.resize(offset);
  for (const Touch& touch : touched) {
    const std::uint32_t t = touch.tile;
    out.data[out.data[t * 2] + out.data[t * 2 + 1]++] = touch.light;
  }
}

}  // namespace engine::render
