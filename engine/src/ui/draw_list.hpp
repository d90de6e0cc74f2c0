#pragma once
// Internal: the UI of one frame as instances of the one UI shader, in drawing order, cut into
// batches wherever the texture changes. Built on the CPU; the GL side only uploads and draws.
#include "engine/ui/painter.hpp"
#include "engine/ui/tree.hpp"
#include "ui/gradient.hpp"
#include "ui/text_images.hpp"

#include <glm/vec4.hpp>

#include <array>
#include <functional>
#include <vector>

namespace engine::text {
class GlyphAtlas;
}

namespace engine::ui {

enum class InstanceKind : std::uint32_t {
  Box = 0,
  LinearGradient = 1,
  RadialGradient = 2,
  Shadow = 3,
  Image = 4,
  Glyph = 5
};

// One quad; the layout must match the vertex attributes of the UI shader.
struct UiInstance {
  glm::vec4 rect;    // x, y, width, height in target pixels
  glm::vec4 radii;   // top-left, top-right, bottom-right, bottom-left
  glm::vec4 border;  // left, right, top, bottom widths
  glm::vec4 clip;    // x0, y0, x1, y1
  glm::vec4 color;   // linear, straight alpha: fill, tint, text or shadow colour
  glm::vec4 extra;   // texture rectangle (uv), gradient geometry, or shadow offset, spread and deviation
  glm::vec4 border_left, border_right, border_top, border_bottom;  // border colours, linear
  glm::vec4 params;                                                // kind, ramp row
};

// What a batch samples: nothing, a glyph atlas, an image, the default white image, a render
// target or the images of whole texts.
struct UiTexture {
  enum class Kind : std::uint8_t { None, Atlas, Image, White, Target, Texts };
  Kind kind = Kind::None;
  text::GlyphAtlas* atlas = nullptr;
  const render::Image* image = nullptr;
  assets::AssetId image_id;
  render::Handle<render::Image> target;
  const TextImageCache* texts = nullptr;
  friend bool operator==(const UiTexture&, const UiTexture&) = default;
};

// A run of instances drawn in one call, with the textures they sample bound side by side.
inline constexpr int batch_textures = 8;

struct UiBatch {
  std::array<UiTexture, batch_textures> textures;
  int texture_count = 0;
  std::uint32_t first = 0;
  std::uint32_t count = 0;
};

// What one node added to the last frame's list, copied again while nothing of it changes.
struct KeptNode {
  std::uint64_t frame = 0;     // the build that wrote it; only the one just before is kept
  std::uint64_t revision = 0;  // the node's, or 0 when what it drew cannot be kept
  std::uint32_t first = 0, count = 0;        // its instances
  std::uint32_t first_run = 0, run_count = 0;  // the text images they show
  const render::Image* image = nullptr;      // what the image lookup gave
  bool image_shown = false;
  bool textured = false;  // some instance samples a texture, so its slot is found again
  std::uint64_t ramp_resets = 0;  // ramp rows and text images it used may have moved since these
  std::uint64_t text_epoch = 0;
};

struct UiDrawList {
  std::vector<UiInstance> instances;
  std::vector<UiTexture> textures;  // what each instance samples, to cut batches again
  std::vector<UiBatch> batches;
  RampCache ramps;          // kept from frame to frame
  TextImageCache texts;     // likewise
  bool whole_texts = true;  // off: every glyph its own quad, the picture the images must match
  // Off: every node is drawn anew each frame, the reference a kept list must equal.
  bool keep = true;

  // The last frame's lists and each node's part of them.
  std::uint64_t frame = 0;
  std::size_t copied_nodes = 0;  // in the last build
  std::vector<KeptNode> kept;
  std::vector<UiInstance> kept_instances;
  std::vector<UiTexture> kept_textures;
  std::vector<std::uint32_t> runs, kept_runs;  // text image entries, by node
  glm::vec2 kept_viewport{-1};
  float kept_scale = -1;

  void clear() {
    instances.clear();
    textures.clear();
    batches.clear();
    runs.clear();
    copied_nodes = 0;
  }
};

// Fills `out` with the shown nodes of the tree, bottom to top, for a target of `viewport` pixels.
// Nodes whose revision, image and caches are as they were are copied from the last frame's list.
void build_draw_list(const UiTree& tree, const ImageLookup& images, glm::vec2 viewport, UiDrawList& out);

}  // namespace engine::ui
