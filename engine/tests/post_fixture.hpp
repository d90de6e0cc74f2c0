#pragma once
// Scenes for the post-processing tests: unlit shapes on a black background, seen head-on.
#include "render/gl/gl_renderer.hpp"
#include "render/gl/post_chain.hpp"
#include "render_fixture.hpp"

#include <glm/gtc/matrix_transform.hpp>

namespace render_test {

class PostFixture : public RenderFixture {
 protected:
  // A camera at z = 5 looking down -Z at the XY plane, on black.
  Frame flat_frame() {
    Frame f = basic_frame({0, 0, 5}, {0, 0, 0});
    f.camera.clear_color = Color::linear(0, 0, 0);
    return f;
  }

  DrawItem square(Color color, glm::vec3 at, float half = 0.5f, float angle = 0.0f) {
    const glm::mat4 world = glm::rotate(glm::translate(glm::mat4(1.0f), at), angle, glm::vec3(0, 0, 1));
    return {assets.meshes.add(quad_mesh(half)), material(color, true), world};
  }

  glm::uvec2 pixel_of(const Frame& f, glm::vec3 world, glm::uvec2 size) {
    const glm::vec2 p = *world_to_viewport(f.camera, glm::vec2(size), world);
    return {static_cast<std::uint32_t>(p.x), static_cast<std::uint32_t>(p.y)};
  }

  // Neighbouring pixel pairs (across and down) that jump almost the whole way from the
  // darkest to the brightest: the stair steps anti-aliasing should soften.
  static int hard_edges(const Pixels& p) {
    float lo = 255.0f, hi = 0.0f;
    for (std::uint32_t y = 0; y < p.height; ++y)
      for (std::uint32_t x = 0; x < p.width; ++x) {
        lo = std::min(lo, p.luma(x, y));
        hi = std::max(hi, p.luma(x, y));
      }
    const float jump = 0.8f * (hi - lo);
    int n = 0;
    for (std::uint32_t y = 0; y + 1 < p.height; ++y)
      for (std::uint32_t x = 0; x + 1 < p.width; ++x) {
        if (std::abs(p.luma(x, y) - p.luma(x + 1, y)) > jump) ++n;
        if (std::abs(p.luma(x, y) - p.luma(x, y + 1)) > jump) ++n;
      }
    return n;
  }

  // Sum of absolute channel differences.
  static long difference(const Pixels& a, const Pixels& b) {
    long d = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) d += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
    return d;
  }

  std::size_t post_textures() { return renderer->backend().post().texture_count(); }
};

}  // namespace render_test
