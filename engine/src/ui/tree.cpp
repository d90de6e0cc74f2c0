#include "engine/ui/tree.hpp"

#include "ui/shape_cache.hpp"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstring>

#include <glm/common.hpp>

namespace engine::ui {
namespace {

std::atomic<std::uint64_t> next_revision{1};

std::uint64_t new_revision() { return next_revision.fetch_add(1, std::memory_order_relaxed); }

template <class T>
bool same_bits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Bit for bit rather than ==, so a zero that changed sign counts: it would be drawn with it.
bool same_bits(const ComputedNode& a, const ComputedNode& b) {
  return same_bits(a.size, b.size) && same_bits(a.content_size, b.content_size) && same_bits(a.border, b.border) &&
         same_bits(a.padding, b.padding) && same_bits(a.inverse_scale_factor, b.inverse_scale_factor) &&
         same_bits(a.min, b.min) && same_bits(a.max, b.max) && same_bits(a.clip, b.clip) &&
         same_bits(a.scale, b.scale) && same_bits(a.scroll, b.scroll) && a.visible == b.visible;
}

}  // namespace

// What a parent hands down to each child it places.
struct UiTree::PlaceArgs {
  glm::vec2 origin{0};
  glm::vec2 scale{1};
  glm::vec2 offset{0};
  glm::vec4 clip = ComputedNode{}.clip;
  bool visible = true;

  bool same(const PlaceArgs& o) const {
    return same_bits(origin, o.origin) && same_bits(scale, o.scale) && same_bits(offset, o.offset) &&
           same_bits(clip, o.clip) && visible == o.visible;
  }
};

struct UiTree::Entry {
  NodeLook look;
  ComputedNode computed;
  std::optional<TextContent> text;
  std::shared_ptr<const text::ShapedText> shaped;
  text::TextLayout glyphs;
  float glyphs_width = -1;  // the content width the glyphs were broken for
  bool glyphs_valid = false;
  // Shaping waits until the text is measured or shown, so hidden screens cost nothing.
  bool shape_stale = true;
  std::uint64_t sequence = 0;
  bool alive = false;
  // False until the node's ComputedNode is listed as changed once.
  bool published = false;
  std::uint64_t revision = 0;
  // A node is placed again only when it is marked or its parent hands down something new.
  PlaceArgs placed_with;
  bool placed = false;
  bool place_dirty = true;
  bool subtree_dirty = false;  // some node below is marked
  bool touched = false;        // listed in touched_
  // The stacking values the draw order was last built with.
  ZIndex ordered_z;
  std::optional<GlobalZIndex> ordered_global;
  bool in_globals = false;  // listed in globals_
};

UiTree::UiTree(text::FontLibrary& fonts) : fonts_(fonts), shapes_(std::make_unique<ShapeCache>()) {}
UiTree::~UiTree() = default;

UiTree::Id UiTree::create() {
  const Id id = layout_.create();
  if (id >= entries_.size()) entries_.resize(id + 1);
  entries_[id] = Entry{};
  entries_[id].alive = true;
  entries_[id].sequence = next_sequence_++;
  entries_[id].revision = new_revision();
  // A new node is a root; numbers appear every frame, so the roots are not all found again.
  if (!roots_dirty_) roots_.push_back(id);
  mark_order(id);  // a reused id must not take the run its last node had
  return id;
}

void UiTree::destroy(Id id) {
  assert(entries_[id].alive && "destroying a UI node twice");
  const Id parent = layout_.parent(id);
  if (parent != none) {
    std::vector<Id> siblings(layout_.children(parent).begin(), layout_.children(parent).end());
    std::erase(siblings, id);
    set_children(parent, siblings);
  }
  // Its children become roots.
  const std::vector<Id> orphans(layout_.children(id).begin(), layout_.children(id).end());
  layout_.destroy(id);
  if (entries_[id].in_globals) std::erase(globals_, id);
  entries_[id] = Entry{};
  mark_order(id);
  for (Id child : orphans) {
    mark_place(child);
    mark_order(child);  // now a root of its own
  }
  if (parent == none && orphans.empty() && !roots_dirty_) {
    std::erase(roots_, id);
  } else {
    roots_dirty_ = true;
  }
  order_dirty_ = true;
}

void UiTree::set_style(Id id, const Node& style) {
  // Game code writes styles every frame through mutable access; an equal one moves nothing.
  if (layout_.set_style(id, style)) mark_place(id);
}

void UiTree::set_children(Id id, std::span<const Id> children) {
  const std::span<const Id> old = layout_.children(id);
  if (std::equal(old.begin(), old.end(), children.begin(), children.end())) return;
  // Children left out become roots; each child placed anew marks its new ancestors.
  const std::vector<Id> before(old.begin(), old.end());
  layout_.set_children(id, children);
  for (Id child : before) {
    mark_place(child);
    mark_order(child);
  }
  for (Id child : children) mark_place(child);
  mark_place(id);
  mark_order(context_of(id));
  roots_dirty_ = true;
}

UiTree::Id UiTree::context_of(Id id) const {
  for (Id up = layout_.parent(id); up != none && !entries_[id].look.global_z_index; up = layout_.parent(id))
    id = up;
  return id;
}

void UiTree::mark_order(Id context) {
  if (context < spans_.size()) spans_[context].build = 0;
  order_dirty_ = true;
}

void UiTree::mark_place(Id id) {
  entries_[id].place_dirty = true;
  for (Id up = layout_.parent(id); up != none && !entries_[up].subtree_dirty; up = layout_.parent(up))
    entries_[up].subtree_dirty = true;
}

void UiTree::shape(Id id) {
  Entry& e = entries_[id];
  e.shape_stale = true;
  e.glyphs_valid = false;
}

const text::ShapedText& UiTree::shaped(Id id) {
  Entry& e = entries_[id];
  if (e.shape_stale || !e.shaped) {
    const TextContent& t = *e.text;
    e.shaped = shapes_->get(fonts_, t.value, t.font, t.size * scale_);
    e.shape_stale = false;
  }
  return *e.shaped;
}

void UiTree::set_text(Id id, const TextContent& content) {
  Entry& e = entries_[id];
  if (e.text && *e.text == content) return;
  const bool first = !e.text;
  e.text = content;
  e.revision = new_revision();
  mark_place(id);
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
  e.revision = new_revision();
  mark_place(id);
  layout_.clear_measure(id);
}

NodeLook& UiTree::look(Id id) {
  Entry& e = entries_[id];
  e.revision = new_revision();
  if (!e.touched) {
    e.touched = true;
    touched_.push_back(id);
  }
  mark_place(id);  // its transform, scroll or hiding may have changed
  return e.look;
}

const NodeLook& UiTree::look(Id id) const { return entries_[id].look; }
const ComputedNode& UiTree::computed(Id id) const { return entries_[id].computed; }
std::uint64_t UiTree::revision(Id id) const { return entries_[id].revision; }

void UiTree::republish(Id id) {
  entries_[id].published = false;
  mark_place(id);
}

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
      Entry& e = entries_[id];
      if (!e.alive) continue;
      if (e.text) shape(id);
      e.place_dirty = e.subtree_dirty = true;
    }
    spans_.clear();
    order_dirty_ = true;
  }
  for (Id id : touched_) {
    Entry& e = entries_[id];
    e.touched = false;
    if (!e.alive) continue;
    if (e.look.z_index != e.ordered_z || e.look.global_z_index != e.ordered_global) {
      e.ordered_z = e.look.z_index;
      e.ordered_global = e.look.global_z_index;
      // Its siblings' order, and the context it joins or leaves.
      mark_order(id);
      mark_order(context_of(id));
      if (const Id parent = layout_.parent(id); parent != none) mark_order(context_of(parent));
    }
    if (e.look.global_z_index.has_value() != e.in_globals) {
      e.in_globals = !e.in_globals;
      if (e.in_globals)
        globals_.push_back(id);
      else
        std::erase(globals_, id);
    }
  }
  touched_.clear();
  if (roots_dirty_) {
    roots_.clear();
    for (Id id = 0; id < entries_.size(); ++id) {
      if (entries_[id].alive && layout_.parent(id) == none) roots_.push_back(id);
    }
    roots_dirty_ = false;
  }
  changed_.clear();
  layout_computations_ = 0;
  for (const Id root : roots_) {
    layout_.compute(root, viewport, scale_);
    layout_computations_ += layout_.computations();
    for (const Id id : layout_.written()) mark_place(id);
    place(root, PlaceArgs{});
  }
  if (order_dirty_) rebuild_order();
}

void UiTree::rebuild_order() {
  // The stacking contexts are the roots and the nodes with a global layer; the rest of the nodes
  // are not looked at until they are ordered.
  contexts_.clear();
  const auto add = [&](Id id) {
    const Entry& e = entries_[id];
    const std::int32_t z = e.look.global_z_index ? e.look.global_z_index->value : 0;
    // Global order first, then the order the roots were made in.
    contexts_.push_back({id, (static_cast<std::uint64_t>(static_cast<std::uint32_t>(z) ^ 0x80000000u) << 32) |
                                 (e.sequence & 0xffffffffu)});
  };
  for (Id id : roots_) add(id);
  for (Id id : globals_) {
    if (layout_.parent(id) != none) add(id);
  }
  std::sort(contexts_.begin(), contexts_.end(),
            [](const auto& a, const auto& b) { return a.second < b.second; });
  // A number coming or going leaves every other context's run as it was.
  std::swap(draw_order_, kept_order_);
  draw_order_.clear();
  const std::uint64_t kept = order_build_++;
  if (spans_.size() < entries_.size()) spans_.resize(entries_.size());
  for (const auto& [id, key] : contexts_) {
    OrderSpan& span = spans_[id];
    const auto first = static_cast<std::uint32_t>(draw_order_.size());
    if (kept != 0 && span.build == kept)
      draw_order_.insert(draw_order_.end(), kept_order_.begin() + span.first,
                         kept_order_.begin() + span.first + span.count);
    else
      order(id);
    span = {first, static_cast<std::uint32_t>(draw_order_.size()) - first, order_build_};
  }
  order_dirty_ = false;
}

void UiTree::place(Id id, const PlaceArgs& args) {
  Entry& e = entries_[id];
  if (e.placed && !e.place_dirty && !e.subtree_dirty && e.placed_with.same(args)) return;
  e.placed = true;
  e.place_dirty = e.subtree_dirty = false;
  e.placed_with = args;
  ComputedNode& c = e.computed;
  const ComputedNode before = c;
  const Node& style = layout_.style(id);
  const LayoutBox& box = layout_.layout(id);
  c.inverse_scale_factor = scale_ > 0 ? 1.0f / scale_ : 1.0f;
  c.size = box.size;
  c.content_size = box.content_size;
  c.border = box.border;
  c.padding = box.padding;
  c.clip = args.clip;
  c.visible = args.visible && !e.look.hidden && style.display != Display::None;
  if (c.visible != before.visible) mark_order(context_of(id));
  if (style.display == Display::None) {
    // Nothing below a hidden branch is shown; its boxes are already zero.
    if (!same_bits(c, before)) e.revision = new_revision();
    note_change(id, before);
    PlaceArgs hidden = args;
    hidden.visible = false;
    for (Id child : layout_.children(id)) place(child, hidden);
    return;
  }

  const glm::vec2 raw_min = args.origin + box.location;
  const glm::vec2 centre = raw_min + box.size * 0.5f;
  const UiTransform& t = e.look.transform;
  const glm::vec2 scale = args.scale * t.scale;
  const glm::vec2 offset = (centre - centre * t.scale + t.translation * scale_) * args.scale + args.offset;
  c.scale = scale;
  c.min = raw_min * scale + offset;
  c.max = (raw_min + box.size) * scale + offset;

  glm::vec4 child_clip = args.clip;
  if (style.overflow.x != OverflowAxis::Visible) {
    child_clip.x = std::max(args.clip.x, c.min.x + box.border.x * scale.x);
    child_clip.z = std::min(args.clip.z, c.max.x - box.border.y * scale.x);
  }
  if (style.overflow.y != OverflowAxis::Visible) {
    child_clip.y = std::max(args.clip.y, c.min.y + box.border.z * scale.y);
    child_clip.w = std::min(args.clip.w, c.max.y - box.border.w * scale.y);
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
      e.revision = new_revision();
    }
  }
  if (!same_bits(c, before)) e.revision = new_revision();
  note_change(id, before);
  const PlaceArgs below{raw_min - c.scroll, scale, offset, child_clip, c.visible};
  for (Id child : layout_.children(id)) place(child, below);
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
