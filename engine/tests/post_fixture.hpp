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

  std::size_t post_textures() { return renderer->backend().post().texture_count(); }
};

}  // namespace render_test
