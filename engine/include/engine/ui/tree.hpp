#pragma once
// The retained UI tree that the UI systems keep in step with the node entities: styles, looks
// and texts in, computed boxes, stacking order and picking out. The game works with the ECS
// components; this is the engine's own machinery, public so benchmarks and tools can drive it.
#include "engine/text/text_layout.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/style.hpp"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine::ui {

// A text's content and how it breaks; changing any of these lays the text out again.
struct TextContent {
  std::string value;
  text::FontId font;
  float size = 20;  // logical pixels
  text::TextAlign align = text::TextAlign::Left;
  bool wrap = true;        // at word boundaries, to the width the layout gives
  bool font_ready = true;  // false while the font is loading: nothing shows and nothing is measured
  friend bool operator==(const TextContent&, const TextContent&) = default;
};

// How a text is painted; changing it never lays anything out again.
struct TextPaint {
  Color color = Color::white();
  std::optional<glm::vec2> shadow_offset;  // logical pixels
  Color shadow_color = Color::transparent();
};

// Everything about a node that only changes how it is drawn or picked.
struct NodeLook {
  BackgroundColor background;
  BackgroundGradient gradient;
  BorderColor border_color;
  BorderRadius radius;
  std::optional<Outline> outline;
  std::optional<BoxShadow> shadow;
  std::optional<ImageNode> image;
  ZIndex z_index;
  std::optional<GlobalZIndex> global_z_index;
  UiTransform transform;
  ScrollPosition scroll;
  bool hidden = false;  // hides the node and what it holds; the layout keeps its room
  std::optional<Pickable> pickable;
  std::optional<FocusPolicy> focus;
  bool interactive = false;  // has an interaction state to keep
  TextPaint text_paint;
};

// What systems read back for a node after layout, in physical pixels.
struct ComputedNode {
  glm::vec2 size{0};
  glm::vec2 content_size{0};
  glm::vec4 border{0};   // left, right, top, bottom
  glm::vec4 padding{0};  // left, right, top, bottom
  float inverse_scale_factor = 1;
  // Where it is drawn: the border box's corners on screen, after transforms and scrolling.
  glm::vec2 min{0}, max{0};
  glm::vec4 clip{-1e9f, -1e9f, 1e9f, 1e9f};  // x0, y0, x1, y1: what the ancestors let show
  glm::vec2 scale{1};                        // the product of the UI transforms down to here
  glm::vec2 scroll{0};                       // the applied (clamped) scroll offset, physical pixels
  bool visible = false;                      // shown and on a displayed branch
  friend bool operator==(const ComputedNode&, const ComputedNode&) = default;
};

class ShapeCache;

class UiTree {
 public:
  using Id = LayoutTree::Id;
  static constexpr Id none = LayoutTree::none;

  explicit UiTree(text::FontLibrary& fonts);
  ~UiTree();

  Id create();
  void destroy(Id id);
  void set_style(Id id, const Node& style);
  void set_children(Id id, std::span<const Id> children);
  void set_text(Id id, const TextContent& content);
  void clear_text(Id id);
  // For writing the look now: the node is drawn anew from it. A write kept for later through the
  // reference is not seen.
  NodeLook& look(Id id);
  const NodeLook& look(Id id) const;

  // Lays out every root tree in a viewport of physical pixels at a scale (the UI scale times the
  // window's), then places every node on screen and orders them for drawing and picking.
  void update(glm::vec2 viewport, float scale);

  const ComputedNode& computed(Id id) const;
  // Changes whenever anything drawn of the node may have changed: its ComputedNode, look, text or
  // glyphs. Never the same for two states of any nodes of any trees, so a cache keyed by it cannot
  // take one node's drawing for another's.
  std::uint64_t revision(Id id) const;
  // The nodes whose ComputedNode the last update changed, and new nodes: only they need their
  // copies written.
  std::span<const Id> changed() const { return changed_; }
  // Lists the node among the changed ones of the next update whatever it computes (its copy was
  // reset or could not be written).
  void republish(Id id);
  const Node& style(Id id) const { return layout_.style(id); }
  std::span<const Id> children(Id id) const { return layout_.children(id); }
  Id parent(Id id) const { return layout_.parent(id); }
  // Shown nodes from the bottom of the stacking order to the top.
  std::span<const Id> draw_order() const { return draw_order_; }
  // The text's glyphs as broken and aligned in its content box, or null for a node without text.
  const text::TextLayout* text_layout(Id id) const;
  const TextContent* text(Id id) const;
  float scale() const { return scale_; }
  text::FontLibrary& fonts() const { return fonts_; }
  // Layout computations in the last update, over every root tree (cache hits excluded).
  std::size_t layout_computations() const { return layout_computations_; }

 private:
  struct Entry;
  struct PlaceArgs;
  // Places the node and what lies below it, skipping branches that nothing changed in.
  void place(Id id, const PlaceArgs& args);
  void order(Id id);
  void note_change(Id id, const ComputedNode& before);
  // The node must be placed again at the next update; its ancestors are marked on the way there.
  void mark_place(Id id);
  // The root or layered node whose stacking context holds the node.
  Id context_of(Id id) const;
  // The context's part of the draw order must be ordered again at the next rebuild.
  void mark_order(Id context);
  void rebuild_order();
  // Marks the text to be shaped again; `shaped` shapes it when it is next needed.
  void shape(Id id);
  const text::ShapedText& shaped(Id id);

  text::FontLibrary& fonts_;
  std::unique_ptr<ShapeCache> shapes_;
  LayoutTree layout_;
  std::vector<Entry> entries_;
  std::vector<Id> draw_order_;
  std::vector<Id> changed_;
  std::vector<Id> roots_;
  std::vector<Id> touched_;  // nodes whose look was handed out for writing since the last update
  std::vector<Id> globals_;  // nodes with a global z-index
  bool roots_dirty_ = true;
  bool order_dirty_ = true;
  std::vector<std::pair<Id, std::uint64_t>> contexts_;
  // Each context's run of the last draw order, by id, copied again while nothing in it changed.
  struct OrderSpan {
    std::uint32_t first = 0, count = 0;
    std::uint64_t build = 0;  // the rebuild that wrote it; 0 once something in it changed
  };
  std::vector<OrderSpan> spans_;
  std::vector<Id> kept_order_;
  std::uint64_t order_build_ = 0;
  std::uint64_t next_sequence_ = 0;
  float scale_ = 1;
  std::size_t layout_computations_ = 0;
};

}  // namespace engine::ui
