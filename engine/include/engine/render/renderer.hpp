#pragma once
// The renderer: uploads changed assets and draws a Frame into an image or the surface.
#include "engine/render/frame.hpp"
#include "engine/render/gpu_context.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::render {

namespace gl {
class GlRenderer;
}

struct RendererSettings {
  // Texels per side of each shadow cascade: 1024, 2048 or 4096.
  std::uint32_t shadow_map_size = 2048;
  // Lays down the depth of opaque surfaces before shading them (a software rasteriser then
  // shades each pixel once).
  bool depth_prepass = true;
  // Keeps each cascade's depth of the casters that did not move and draws it again only when the
  // cascade or one of them changes; the moving casters are drawn over a copy each frame.
  bool shadow_cache = true;
  // Drops from each screen tile the point lights that cannot reach the depth the prepass laid
  // down there, so a pixel loops over the lights near its surface only (needs the prepass).
  bool light_depth_culling = true;
};

class Renderer {
 public:
  // Needs `context` current on this thread for the renderer's whole life. Null with a message
  // when the context lacks what the renderer needs.
  static std::unique_ptr<Renderer> create(GpuContext& context, std::string& error);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  void set_settings(const RendererSettings& settings);
  const RendererSettings& settings() const;

  // Uploads what changed in `assets` (dropping CPU copies where asked) and draws the frame.
  // Bad draws (stale handles, invalid meshes) are logged once and skipped.
  FrameStats render(const RenderStores& stores, const Frame& frame);
  FrameStats render(RenderAssets& assets, const Frame& frame) { return render(assets.stores(), frame); }

  // Waits until the GPU has finished every frame issued so far (benchmarks).
  void finish();

  // RGBA8 sRGB bytes of a render-target image, rows from the top; empty when it is unknown
  // or was never drawn.
  std::vector<std::uint8_t> read_pixels(const Handle<Image>& image);

  // The OpenGL side, for engine code in render/gl only.
  gl::GlRenderer& backend() { return *impl_; }

  // Use create().
  explicit Renderer(std::unique_ptr<gl::GlRenderer> impl);

 private:
  std::unique_ptr<gl::GlRenderer> impl_;
};

// Writes RGBA8 bytes (rows from the top) as a PNG. False with a log message on failure.
bool write_png(const std::string& path, std::uint32_t width, std::uint32_t height,
               const std::vector<std::uint8_t>& rgba);

}  // namespace engine::render
