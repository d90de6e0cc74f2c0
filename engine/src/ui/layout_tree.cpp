// The node store of the layout engine: slots, children and dirty marks. The algorithm itself is
// in flexbox.cpp.
#include "ui/layout_slot.hpp"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>

namespace engine::ui {

namespace {

bool margins_use_percent(const Node& n) {
  const auto p = [](Val v) { return v.kind == Val::Kind::Percent; };
  return p(n.margin.left) || p(n.margin.right) || p(n.margin.top) || p(n.margin.bottom);
}

bool uses_percent(const Node& n) {
  const auto p = [](Val v) { return v.kind == Val::Kind::Percent; };
  const auto sides = [&](const UiRect& r) { return p(r.left) || p(r.right) || p(r.top) || p(r.bottom); };
  return p(n.width) || p(n.height) || p(n.min_width) || p(n.min_height) || p(n.max_width) ||
         p(n.max_height) || sides(n.padding) || sides(n.border);
}

#if defined(OV_ASSERTS) || !defined(NDEBUG)
// Automatic margins are not laid out; a style asking for them is a programming error.
void expect_no_auto_margins(LayoutTree::Id id, const Node& n) {
  const auto a = [](Val v) { return v.is_auto(); };
  if (!a(n.margin.left) && !a(n.margin.right) && !a(n.margin.top) && !a(n.margin.bottom)) return;
  std::fprintf(stderr,
               "fatal: engine::ui layout node %u has an automatic margin; margins take px or percent\n", id);
  std::abort();
}
#else
void expect_no_auto_margins(LayoutTree::Id, const Node&) {}
#endif

// The offsets are read only by the parent, where it places the node: a change to them alone
// leaves the node's own size and what lies inside it as they were.
bool only_offsets_differ(const Node& a, const Node& b) {
  Node moved = b;
  moved.left = a.left;
  moved.right = a.right;
  moved.top = a.top;
  moved.bottom = a.bottom;
  return moved == a;
}

}  // namespace

LayoutTree::LayoutTree() = default;
LayoutTree::~LayoutTree() = default;
LayoutTree::LayoutTree(LayoutTree&&) noexcept = default;
LayoutTree& LayoutTree::operator=(LayoutTree&&) noexcept = default;

LayoutTree::Id LayoutTree::create(const Node& style) {
  Id id;
  if (!free_.empty()) {
    id = free_.back();
    free_.pop_back();
    slots_[id] = Slot{};
  } else {
    id = static_cast<Id>(slots_.size());
    slots_.emplace_back();
  }
  expect_no_auto_margins(id, style);
  slots_[id].style = style;
  slots_[id].alive = true;
  slots_[id].uses_percent = uses_percent(style);
  slots_[id].any_percent = slots_[id].uses_percent || margins_use_percent(style);
  return id;
}

void LayoutTree::destroy(Id id) {
  Slot& slot = slots_[id];
  assert(slot.alive && "destroying a node twice");
  for (Id child : slot.children) slots_[child].parent = none;
  if (slot.parent != none) mark_dirty(slot.parent);
  slot = Slot{};
  free_.push_back(id);
}

bool LayoutTree::set_style(Id id, const Node& style) {
  Slot& slot = slots_[id];
  if (slot.style == style) return false;
  if (only_offsets_differ(slot.style, style)) {
    slot.style = style;
    // A root is placed again by every compute; a child by its parent's next layout.
    if (slot.parent != none) mark_dirty(slot.parent);
    return true;
  }
  expect_no_auto_margins(id, style);
  // A hidden node's parent lays out differently, so the mark goes up from here in any case.
  slot.style = style;
  slot.uses_percent = uses_percent(style);
  slot.any_percent = slot.uses_percent || margins_use_percent(style);
  slot.resolved_scale = -1;
  mark_dirty(id);
  return true;
}

void LayoutTree::set_children(Id id, std::span<const Id> children) {
  Slot& slot = slots_[id];
  if (std::equal(slot.children.begin(), slot.children.end(), children.begin(), children.end())) return;
  for (Id old : slot.children) {
    if (slots_[old].parent == id) slots_[old].parent = none;
  }
  slot.children.assign(children.begin(), children.end());
  for (Id child : slot.children) slots_[child].parent = id;
  mark_dirty(id);
}

void LayoutTree::set_measure(Id id, MeasureFn measure) {
  slots_[id].measure = std::move(measure);
  mark_dirty(id);
}

void LayoutTree::clear_measure(Id id) {
  if (!slots_[id].measure) return;
  slots_[id].measure = nullptr;
  mark_dirty(id);
}

void LayoutTree::mark_dirty(Id id) {
  while (id != none) {
    Slot& slot = slots_[id];
    const bool was_dirty = slot.dirty;
    slot.dirty = true;
    slot.cache.clear();
    if (was_dirty) break;  // its ancestors are marked already
    id = slot.parent;
  }
}

const Node& LayoutTree::style(Id id) const { return slots_[id].style; }
std::span<const LayoutTree::Id> LayoutTree::children(Id id) const { return slots_[id].children; }
LayoutTree::Id LayoutTree::parent(Id id) const { return slots_[id].parent; }
bool LayoutTree::dirty(Id id) const { return slots_[id].dirty; }
const LayoutBox& LayoutTree::layout(Id id) const { return slots_[id].box; }

}  // namespace engine::ui
