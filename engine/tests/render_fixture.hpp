/*
 * Tests build a Frame from basic_frame, the mesh builders and material handles, then pass it to
 * draw, which renders it, records the statistics and returns the bytes. The asset stores and the
 * render target live as long as the fixture, so several draws in one test share them. GoogleTest
 * makes a new fixture for each test, so nothing carries over between tests.
 */
#pragma once
// A small offscreen scene for render tests: a context, a renderer, shapes and pixel access.
#include "engine/render/renderer.hpp"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace render_test {

using namespace engine::render;

// Corners are not shared between faces, since each face needs its own normal: 24 vertices and 36
// indices.
inline Mesh cube_mesh(float half = 0.5f) {
  Mesh m;
  const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const glm::vec3& n : normals) {
    // The helper axis must not be parallel to the normal, or the cross product below would be
    // zero; the Y faces therefore use X.
    const glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    const glm::vec3 v = glm::cross(n, u);
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const glm::vec2& c : corners) {
      // For n = (0, 0, 1), u is +Y and v is -X, so corner (-1, -1) with half 0.5 lands at (0.5,
      // -0.5, 0.5).
      m.positions.push_back((n + u * c.x + v * c.y) * half);
      m.normals.push_back(n);
      m.uv0.push_back(c * 0.5f + 0.5f);
    }
    // Counter-clockwise seen from outside: (u, v, n) is right-handed.
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  return m;
}

// A square in the XZ plane facing +Y.
inline Mesh plane_mesh(float half) {
  Mesh m;
  // Starts on the +Z side so that the triangles wind counter-clockwise seen from above.
  m.positions = {{-half, 0, half}, {half, 0, half}, {half, 0, -half}, {-half, 0, -half}};
  m.normals.assign(4, {0, 1, 0});
  m.uv0 = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  m.indices = {0, 1, 2, 0, 2, 3};
  return m;
}

// A square in the XY plane facing +Z.
inline Mesh quad_mesh(float half) {
  Mesh m;
  m.positions = {{-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}};
  m.normals.assign(4, {0, 0, 1});
  m.uv0 = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  m.indices = {0, 1, 2, 0, 2, 3};
  return m;
}

// Gives the camera's placement in the world, the inverse of a view matrix. The view must not run
// straight along Y, which is the up vector.
inline glm::mat4 look_at(glm::vec3 eye, glm::vec3 target) {
  return glm::inverse(glm::lookAt(eye, target, glm::vec3(0, 1, 0)));
}

struct Pixels {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  glm::ivec4 at(std::uint32_t x, std::uint32_t y) const {
    // Row by row, four bytes a pixel: (80, 45) at width 160 starts at byte 29120. Coordinates must
    // lie inside the image.
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }
  // Weighs the stored bytes as they are, so the result runs from 0 to 255 and is not linear light.
  float luma(std::uint32_t x, std::uint32_t y) const {
    const glm::ivec4 p = at(x, y);
    return 0.2126f * p.r + 0.7152f * p.g + 0.0722f * p.b;
  }
};

class RenderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    context = GpuContext::create_offscreen(error);
    // CI has Mesa: a missing context is a failure, never a skip.
    ASSERT_TRUE(context) << "no offscreen GPU context: " << error;
    renderer = Renderer::create(*context, error);
    ASSERT_TRUE(renderer) << "renderer: " << error;
  }

  Frame basic_frame(glm::vec3 eye = {0, 3, 6}, glm::vec3 target = {0, 0, 0}) {
    Frame f;
    f.camera.world = look_at(eye, target);
    f.ambient.brightness = 500.0f;
    return f;
  }

  Handle<StandardMaterial> material(Color base, bool unlit = false) {
    StandardMaterial m;
    m.base_color = base;
    m.unlit = unlit;
    return assets.materials.add(m);
  }

  // Renders into a fresh target and reads it back; writes a PNG when OV_RENDER_TEST_PNG names a folder.
  Pixels draw(Frame frame, std::uint32_t width = 160, std::uint32_t height = 90, const char* png = nullptr) {
    // The target is reused while the size stays the same and replaced when it changes.
    if (!target || target_size != glm::uvec2(width, height)) {
      if (target) assets.images.remove(target->id());
      target = assets.images.add(Image::target(width, height));
      target_size = {width, height};
    }
    // The frame is a copy, so the caller's frame keeps its own target and can be drawn again.
    frame.target = target;
    last_stats = renderer->render(assets, frame);
    Pixels p{width, height, renderer->read_pixels(*target)};
    // An ASSERT cannot be used here because the function returns a value.
    EXPECT_EQ(p.rgba.size(), std::size_t{width} * height * 4);
    if (const char* dir = std::getenv("OV_RENDER_TEST_PNG"); dir && png) {
      std::filesystem::create_directories(dir);
      write_png(std::string(dir) + "/" + png + ".png", width, height, p.rgba);
    }
    return p;
  }

  // Members are destroyed in reverse order, so the renderer goes before the context it was created
  // on.
  std::unique_ptr<GpuContext> context;
  std::unique_ptr<Renderer> renderer;
  RenderAssets assets;
  std::optional<Handle<Image>> target;
  glm::uvec2 target_size{0};
  FrameStats last_stats;
};

}  // namespace render_test
