#include "engine/ui/tree.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <glm/common.hpp>

namespace engine::ui {

struct UiTree::Entry {
  NodeLook look;
  ComputedNode computed;
  std::optional<TextContent> text;
  std::unique_ptr<text::ShapedText> shaped;
  text::TextLayout glyphs;
  float glyphs_width = -1;  // the content width the glyphs were broken for
  bool glyphs_valid = false;
  // Shaping waits until the text is measured or shown, so hidden screens cost nothing.
  bool shape_stale = true;
  std::uint64_t sequence = 0;
  bool alive = false;
  // False until the node's ComputedNode is listed as changed once.
  bool published = false;
};

UiTree::UiTree(text::FontLibrary& fonts) : fonts_(fonts) {}
UiTree::~UiTree() = default;

UiTree::Id UiTree::create() {
  const Id id = layout_.create();
  if (id >= entries_.size()) entries_.resize(id + 1);
  entries_[id] = Entry{};
  entries_[id].alive = true;
  entries_[id].sequence = next_sequence_++;
  return id;
}

void UiTree::destroy(Id id) {
  assert(entries_[id].alive && "destroying a UI node twice");
  const Id parent = layout_.parent(id);
  if (parent != none) {
    std::vector<Id> siblings(layout_.children(parent).begin(), layout_.children(parent).end());
    std::erase(siblings, id);
    layout_.set_children(parent, siblings);
  }
  layout_.destroy(id);
  entries_[id] = Entry{};
}

void UiTree::set_style(Id id, const Node& style) { layout_.set_style(id, style); }
void UiTree::set_children(Id id, std::span<const Id> children) { layout_.set_children(id, children); }

void UiTree::shape(Id id) {
  Entry& e = entries_[id];
  e.shape_stale = true;
  e.glyphs_valid = false;
}

const text::ShapedText& UiTree::shaped(Id id) {
  Entry& e = entries_[id];
  if (e.shape_stale || !e.shaped) {
    const TextContent& t = *e.text;
    e.shaped = std::make_unique<text::ShapedText>(fonts_, t.value, t.font, t.size * scale_);
    e.shape_stale = false;
  }
  return *e.shaped;
}

void UiTree::set_text(Id id, const TextContent& content) {
  Entry& e = entries_[id];
  if (e.text && *e.text == content) return;
  const bool first = !e.text;
  e.text = content;
  shape(id);
  if (first) {
    layout_.set_measure(id, [this, id](std::optional<float> known_width, std::optional<float>,
                                       AvailableSpace width, AvailableSpace) {
      const Entry& entry = entries_[id];
      if (!entry.text || !entry.text->font_ready) return glm::vec2(0);
      const text::ShapedText& shaped_text = shaped(id);
      float wrap = text::unbounded;
      if (entry.text->wrap) {
        if (known_width)
          wrap = *known_width;
        else if (width.is_definite())
          wrap = width.value;
        else if (width.kind == AvailableSpace::Kind::MinContent)
          wrap = shaped_text.min_content_width();
      }
      const glm::vec2 size = shaped_text.measure(wrap);
      return glm::vec2(known_width.value_or(size.x), size.y);
    });
  } else {
    layout_.mark_dirty(id);
  }
}

void UiTree::clear_text(Id id) {
  Entry& e = entries_[id];
  if (!e.text) return;
  e.text.reset();
  e.shaped.reset();
  e.glyphs = {};
  layout_.clear_measure(id);
}

NodeLook& UiTree::look(Id id) { return entries_[id].look; }
const NodeLook& UiTree::look(Id id) const { return entries_[id].look; }
const ComputedNode& UiTree::computed(Id id) const { return entries_[id].computed; }

void UiTree::republish(Id id) { entries_[id].published = false; }

void UiTree::note_change(Id id, const ComputedNode& before) {
  Entry& e = entries_[id];
  if (e.published && e.computed == before) return;
  e.published = true;
  changed_.push_back(id);
}
const TextContent* UiTree::text(Id id) const { return entries_[id].text ? &*entries_[id].text : nullptr; }

const text::TextLayout* UiTree::text_layout(Id id) const {
  const Entry& e = entries_[id];
  return e.text && e.text->font_ready ? &e.glyphs : nullptr;
}

void UiTree::update(glm::vec2 viewport, float scale) {
  if (scale != scale_) {
    scale_ = scale;
    // The layout drops every cached box itself on a new scale, so the texts need no marks.
    for (Id id = 0; id < entries_.size(); ++id) {
      if (entries_[id].alive && entries_[id].text) shape(id);
    }
  }
  contexts_.clear();
  changed_.clear();
  layout_computations_ = 0;
  for (Id id = 0; id < entries_.size(); ++id) {
    if (!entries_[id].alive) continue;
    const bool root = layout_.parent(id) == none;
    if (root) {
      layout_.compute(id, viewport, scale_);
      layout_computations_ += layout_.computations();
      place(id, {0, 0}, {1, 1}, {0, 0}, ComputedNode{}.clip, true);
    }
    if (root || entries_[id].look.global_z_index) {
      const std::int32_t z = entries_[id].look.global_z_index ? entries_[id].look.global_z_index->value : 0;
      // Global order first, then the order the roots were made in.
      contexts_.push_back(
          {id, (static_cast<std::uint64_t>(static_cast<std::uint32_t>(z) ^ 0x80000000u) << 32) |
                   (entries_[id].sequence & 0xffffffffu)});
    }
  }
  std::sort(contexts_.begin(), contexts_.end(),
            [](const auto& a, const auto& b) { return a.second < b.second; });
  draw_order_.clear();
  for (const auto& [id, key] : contexts_) order(id);
}

void UiTree::place(Id id, glm::vec2 parent_origin, glm::vec2 parent_scale, glm::vec2 parent_offset,
                   glm::vec4 clip, bool visible) {
  Entry& e = entries_[id];
  ComputedNode& c = e.computed;
  const ComputedNode before = c;
  const Node& style = layout_.style(id);
  const LayoutBox& box = layout_.layout(id);
  c.inverse_scale_factor = scale_ > 0 ? 1.0f / scale_ : 1.0f;
  c.size = box.size;
  c.content_size = box.content_size;
  c.border = box.border;
  c.padding = box.padding;
  c.clip = clip;
  c.visible = visible && !e.look.hidden && style.display != Display::None;
  if (style.display == Display::None) {
    // Nothing below a hidden branch is shown; its boxes are already zero.
    note_change(id, before);
    for (Id child : layout_.children(id))
      place(child, parent_origin, parent_scale, parent_offset, clip, false);
    return;
  }

  const glm::vec2 raw_min = parent_origin + box.location;
  const glm::vec2 centre = raw_min + box.size * 0.5f;
  const UiTransform& t = e.look.transform;
  const glm::vec2 scale = parent_scale * t.scale;
  const glm::vec2 offset =
      (centre - centre * t.scale + t.translation * scale_) * parent_scale + parent_offset;
  c.scale = scale;
  c.min = raw_min * scale + offset;
  c.max = (raw_min + box.size) * scale + offset;

  glm::vec4 child_clip = clip;
  if (style.overflow.x != OverflowAxis::Visible) {
    child_clip.x = std::max(clip.x, c.min.x + box.border.x * scale.x);
    child_clip.z = std::min(clip.z, c.max.x - box.border.y * scale.x);
  }
  if (style.overflow.y != OverflowAxis::Visible) {
    child_clip.y = std::max(clip.y, c.min.y + box.border.z * scale.y);
    child_clip.w = std::min(clip.w, c.max.y - box.border.w * scale.y);
  }
  const glm::vec2 room = glm::max(box.content_size - box.size, glm::vec2(0));
  c.scroll = glm::vec2(0);
  if (style.overflow.x == OverflowAxis::Scroll)
    c.scroll.x = std::clamp(e.look.scroll.offset.x * scale_, 0.0f, room.x);
  if (style.overflow.y == OverflowAxis::Scroll)
    c.scroll.y = std::clamp(e.look.scroll.offset.y * scale_, 0.0f, room.y);

  // Only shown texts are drawn, so only they need their glyphs.
  if (e.text && e.text->font_ready && c.visible) {
    const float width =
        std::max(box.size.x - box.padding.x - box.padding.y - box.border.x - box.border.y, 0.0f);
    if (!e.glyphs_valid || e.glyphs_width != width) {
      e.glyphs = shaped(id).layout(e.text->wrap ? width : text::unbounded, e.text->align, width);
      e.glyphs_width = width;
      e.glyphs_valid = true;
    }
  }
  note_change(id, before);
  for (Id child : layout_.children(id))
    place(child, raw_min - c.scroll, scale, offset, child_clip, c.visible);
}

void UiTree::order(Id id) {
  const Entry& e = entries_[id];
  if (!e.computed.visible) return;
  draw_order_.push_back(id);
  const auto children = layout_.children(id);
  bool sorted = true;
  for (std::size_t i = 1; i < children.size(); ++i) {
    if (entries_[children[i]].look.z_index.value < entries_[children[i - 1]].look.z_index.value)
      sorted = false;
  }
  const auto visit = [&](Id child) {
    if (!entries_[child].look.global_z_index) order(child);
  };
  if (sorted) {
    for (Id child : children) visit(child);
    return;
  }
  std::vector<Id> by_z(children.begin(), children.end());
  std::stable_sort(by_z.begin(), by_z.end(), [&](Id a, Id b) {
    return entries_[a].look.z_index.value < entries_[b].look.z_index.value;
  });
  for (Id child : by_z) visit(child);
}

}  // namespace engine::ui
