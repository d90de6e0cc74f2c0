#pragma once
// Draws a UI tree with OpenGL: the draw list is built on the CPU, then handed to the GPU in one
// pass batched by texture. This face serves offscreen drawing (benchmarks, tools); the UI plugin
// draws over the renderer's frame by itself.
#include "engine/ui/tree.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine::render {
class Renderer;
}

namespace engine::ui {

// Finds a loaded image for a handle; null when it has not loaded.
using ImageLookup = std::function<const render::Image*(const assets::Handle<render::Image>&)>;

class UiPainter {
 public:
  // Needs a current OpenGL 4.5 context for its whole life; null with a message without one.
  static std::unique_ptr<UiPainter> create(std::string& error);
  ~UiPainter();

  // Builds the draw list of the tree's shown nodes for a target of `size` pixels.
  void prepare(const UiTree& tree, const ImageLookup& images, glm::uvec2 size);
  // Draws the prepared list into the painter's own offscreen image of that size, cleared first.
  void draw_offscreen(glm::uvec2 size, Color clear);
  // Waits for the GPU and returns the offscreen image as RGBA8 sRGB bytes, rows from the top.
  std::vector<std::uint8_t> read_offscreen();
  // Waits for the GPU to finish what was handed over.
  void finish();

  std::size_t instances() const;
  std::size_t batches() const;
  std::uint32_t draw_calls() const;

  struct Impl;
  explicit UiPainter(std::unique_ptr<Impl> impl);

 private:
  std::unique_ptr<Impl> impl_;
};

// Draws `tree` over every frame of `renderer`, after tone mapping, until the returned id is passed
// to detach_from_renderer. The tree and the lookup must outlive the attachment.
std::uint32_t attach_to_renderer(render::Renderer& renderer, const UiTree& tree, ImageLookup images);
void detach_from_renderer(render::Renderer& renderer, std::uint32_t id);

}  // namespace engine::ui
