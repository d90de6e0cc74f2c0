// The flexbox algorithm: a compact take on the CSS flexible box layout for the properties of
// engine::ui::Node, with border-box sizing, automatic minimum sizes and absolute placement.
#include "ui/layout_slot.hpp"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

namespace engine::ui {
namespace {

using Opt = std::optional<float>;

// Measure works out a size and writes nothing but caches and counters; Layout also writes boxes
// for the node and what lies below it. Both run the same code as far as the sizes, so a layout
// arrives at what its measurement promised.
enum class Mode : std::uint8_t { Measure, Layout };

struct Sides {
  float left = 0, right = 0, top = 0, bottom = 0;
  float horizontal() const { return left + right; }
  float vertical() const { return top + bottom; }
};

// An unknown length stays unknown, while a known one stops at zero: a width of 10 less 24 of
// padding leaves 0, not -14.
Opt sub_floor0(Opt a, float b) { return a ? Opt(std::max(*a - b, 0.0f)) : std::nullopt; }

// The order of the two tests decides conflicting limits: 40 with a maximum of 30 and a minimum of
// 50 goes to 30 first and ends at 50.
float clamp_opt(float v, Opt min, Opt max) {
  if (max && v > *max) v = *max;
  if (min && v < *min) v = *min;  // min wins over max, as in CSS
  return v;
}

Opt clamp_opt(Opt v, Opt min, Opt max) { return v ? Opt(clamp_opt(*v, min, max)) : std::nullopt; }

// Min-content and max-content are modes of sizing rather than lengths, so padding and margins
// leave them as they are.
AvailableSpace shrink_available(AvailableSpace a, float by) {
  if (a.is_definite()) return AvailableSpace::definite(std::max(a.value - by, 0.0f));
  return a;
}

// A known size overrides the offered room, so content inside a fixed box is sized against that box
// and not against what surrounds it.
AvailableSpace from_opt(Opt known, AvailableSpace fallback) {
  return known ? AvailableSpace::definite(*known) : fallback;
}

// The per-axis view used by the flex algorithm, so rows and columns share the code.
struct Axis {
  // True when the main axis is horizontal. The accessors below pick the matching side, and size,
  // opt and avail turn a main and cross pair back into width and height, so the algorithm itself
  // needs no second version for columns.
  bool row;
  float main(Size s) const { return row ? s.width : s.height; }
  float cross(Size s) const { return row ? s.height : s.width; }
  Opt main(const OptSize& s) const { return row ? s.width : s.height; }
  Opt cross(const OptSize& s) const { return row ? s.height : s.width; }
  AvailableSpace main(const AvailSize& s) const { return row ? s.width : s.height; }
  AvailableSpace cross(const AvailSize& s) const { return row ? s.height : s.width; }
  float main_start(const Sides& s) const { return row ? s.left : s.top; }
  float main_end(const Sides& s) const { return row ? s.right : s.bottom; }
  float cross_start(const Sides& s) const { return row ? s.top : s.left; }
  float cross_end(const Sides& s) const { return row ? s.bottom : s.right; }
  float main_sum(const Sides& s) const { return row ? s.horizontal() : s.vertical(); }
  float cross_sum(const Sides& s) const { return row ? s.vertical() : s.horizontal(); }
  Size size(float main, float cross) const { return row ? Size{main, cross} : Size{cross, main}; }
  OptSize opt(Opt main, Opt cross) const { return row ? OptSize{main, cross} : OptSize{cross, main}; }
  AvailSize avail(AvailableSpace main, AvailableSpace cross) const {
    return row ? AvailSize{main, cross} : AvailSize{cross, main};
  }
};

// SafeCenter centres what fits and puts what overflows at the start.
enum class Align : std::uint8_t { Start, End, Center, SafeCenter, Stretch };

// The item's own choice wins and Auto defers to the container, where Default counts as Stretch.
// SafeCenter does not come from here; it arises from justify_content in place_absolute.
Align resolve_align(AlignSelf self, AlignItems items) {
  switch (self) {
    case AlignSelf::Start: return Align::Start;
    case AlignSelf::End: return Align::End;
    case AlignSelf::Center: return Align::Center;
    case AlignSelf::Stretch: return Align::Stretch;
    case AlignSelf::Auto: break;
  }
  switch (items) {
    case AlignItems::Start: return Align::Start;
    case AlignItems::End: return Align::End;
    case AlignItems::Center: return Align::Center;
    case AlignItems::Default:
    case AlignItems::Stretch: break;
  }
  return Align::Stretch;
}

// Working state of one child in the flow while its container is sized. The sizes are border-box
// and leave the margin out, so sums along a line must add it. Items live in Impl::items and are
// reached by index, because measuring a child may move that storage.
struct FlexItem {
  LayoutTree::Id id;
  Sides margin;
  OptSize size, min, max;  // resolved border-box style sizes
  // The size flexing starts from. It is at least pb_main but not yet held to the item's min and
  // max; hypothetical_main is the same length after that clamp, and target_main is what flexing
  // finally gives.
  float basis = 0;
  float hypothetical_main = 0;
  float target_main = 0;
  float min_main = 0;  // the lower clamp in flexing, automatic minimum included
  float cross = 0;
  float pb_main = 0;  // padding and border on the main axis: no box is smaller
  bool frozen = false;
  // Tells that min_main is final, either because the style states a minimum or because the
  // automatic one has been added, so the content is not measured for it again.
  bool min_known = false;
  Align align = Align::Stretch;
  // Both positions are those of the item's border box, counted from the container's border-box
  // corner, with the item's leading margin already included.
  float main_position = 0;
  float cross_position = 0;
};

// A run of neighbouring entries in Impl::items, held as indices so it survives growth of that
// vector. The cross size includes the items' margins, and the position counts from the container's
// border-box edge.
struct Line {
  std::size_t first, count;
  float cross = 0;
  float position = 0;
};

}  // namespace

struct LayoutTree::Impl {
  LayoutTree& tree;
  // Applied by resolve to Px values alone. Percentages need no factor, since the length they refer
  // to is already scaled, and measured content is taken as it comes.
  float scale;
  // Stacks shared by all levels of the recursion: a nested pass grows them and may move them, so
  // across a call to compute only indices and copies are held, never references.
  std::vector<FlexItem> items;
  std::vector<Line> lines;

  // Gives a reference into the tree's own storage, which is separate from the stacks above, so
  // growth of those stacks does not disturb it.
  Slot& slot(Id id) { return tree.slots_[id]; }
  // Every write of a box goes through here, so the tree can tell which boxes may have moved.
  LayoutBox& box(Id id) {
    tree.written_.push_back(id);
    return tree.slots_[id].box;
  }

  // Auto and a percentage of an unknown length both come back empty, so callers treat them alike.
  // At scale 1.5 a Px value of 10 gives 15; 50 percent of a parent of 300 gives 150.
  Opt resolve(Val v, Opt parent) const {
    switch (v.kind) {
      case Val::Kind::Px: return v.value * scale;
      case Val::Kind::Percent: return parent ? Opt(*parent * v.value / 100.0f) : std::nullopt;
      case Val::Kind::Auto: break;
    }
    return std::nullopt;
  }
  float resolve_or0(Val v, Opt parent) const { return resolve(v, parent).value_or(0.0f); }

  // Padding, border and margin percentages refer to the containing block's width, as in CSS.
  Sides resolve_sides(const UiRect& r, Opt parent_width) const {
    return {resolve_or0(r.left, parent_width), resolve_or0(r.right, parent_width),
            resolve_or0(r.top, parent_width), resolve_or0(r.bottom, parent_width)};
  }
  // Used for padding and border but not for margins, whose negative values are kept and let boxes
  // overlap or reach outside.
  Sides non_negative(Sides s) const {
    return {std::max(s.left, 0.0f), std::max(s.right, 0.0f), std::max(s.top, 0.0f), std::max(s.bottom, 0.0f)};
  }

  // The array order is left, right, top, bottom, the same as the fields of Sides and as the put
  // helper in style_of writes it.
  static Sides sides(const float (&v)[4]) { return {v[0], v[1], v[2], v[3]}; }

  // A node's own lengths against its containing block, from the cache when they cannot differ.
  ResolvedStyle style_of(Id id, Opt parent_width, Opt parent_height) {
    Slot& s = slot(id);
    // Without percentages the result depends on the style and the scale alone, so the parent's
    // size need not be compared. With any percentage the lengths are resolved afresh on each call
    // and not stored.
    if (!s.any_percent && s.resolved_scale == scale) return s.resolved;
    const Node& n = s.style;
    ResolvedStyle r;
    const auto put = [](float(&out)[4], Sides v) {
      out[0] = v.left, out[1] = v.right, out[2] = v.top, out[3] = v.bottom;
    };
    put(r.margin, resolve_sides(n.margin, parent_width));
    put(r.padding, non_negative(resolve_sides(n.padding, parent_width)));
    put(r.border, non_negative(resolve_sides(n.border, parent_width)));
    r.size = {resolve(n.width, parent_width), resolve(n.height, parent_height)};
    r.min = {resolve(n.min_width, parent_width), resolve(n.min_height, parent_height)};
    r.max = {resolve(n.max_width, parent_width), resolve(n.max_height, parent_height)};
    if (!s.any_percent) {
      s.resolved = r;
      s.resolved_scale = scale;
    }
    return r;
  }

  // Gives a hidden node and all its descendants empty boxes, so no old position or size stays
  // behind. The caches go too: a layout key left in place would later match and return the zeroed
  // box as if it were a valid result.
  void zero_subtree(Id id) {
    box(id) = LayoutBox{};
    Slot& s = slot(id);
    s.dirty = false;
    s.cache.clear();
    for (Id child : s.children) zero_subtree(child);
  }

  // The entry point for sizing a node, which puts a cache in front of compute_uncached. It first
  // brings the request to a normal form, then looks for an equal key: Layout has one remembered
  // key, Measure a small ring of them. The result is a border-box size; where the box lies is for
  // the caller to write.
  Size compute(Id id, OptSize known, OptSize parent, AvailSize available, Mode mode, Sizing sizing = {}) {
    Slot& s = slot(id);
    // Keys drop what cannot change the result, so more requests meet a cached answer.
    if (!s.uses_percent) parent = {};
    // A known width settles the matter, so the room is set equal to it. Two requests that differ
    // just in the room around a fixed width then share one key.
    if (known.width) available.width = AvailableSpace::definite(*known.width);
    // As in CSS, the room offered in height constrains nothing: heights come from the content.
    available.height = known.height ? AvailableSpace::definite(*known.height) : AvailableSpace::max_content();
    // These three flags switch off parts of the style. Where the style sets no such part they
    // change nothing, and clearing them lets the request meet results stored without them.
    if (s.style.width.is_auto() && s.style.height.is_auto()) sizing.content_only = false;
    if (s.style.min_width.is_auto() && s.style.max_width.is_auto()) sizing.unclamped_width = false;
    if (s.style.min_height.is_auto() && s.style.max_height.is_auto()) sizing.unclamped_height = false;
    if (s.measure && !known.width && available.width.is_definite() &&
        fits_with_room_to_spare(id, known, parent, available, sizing))
      available.width = AvailableSpace::max_content();
    const CacheKey key{known, parent, available, sizing};
    const Slot& cached = slot(id);  // the check above may have measured the node
    if (mode == Mode::Layout) {
      // A hit leaves the whole subtree untouched: the boxes below hold positions relative to their
      // parents, so they stay right even when this node moves. The size comes from the stored box.
      if (cached.cache.layout_key && *cached.cache.layout_key == key)
        return {cached.box.size.x, cached.box.size.y};
    } else {
      for (int i = 0; i < cached.cache.measure_count; ++i) {
        if (cached.cache.measure_keys[i] == key) return cached.cache.measure_sizes[i];
      }
    }
    const Size result = compute_uncached(id, known, parent, available, mode, sizing);
    Slot& after = slot(id);
    if (mode == Mode::Layout) {
      after.cache.layout_key = key;
      after.dirty = false;
    } else {
      // Writes go round the ring, so once it is full the oldest measurement is replaced. The count
      // stops at measure_slots and bounds the search above.
      const int i = after.cache.next_measure;
      after.cache.measure_keys[i] = key;
      after.cache.measure_sizes[i] = result;
      after.cache.next_measure = (i + 1) % LayoutCache::measure_slots;
      after.cache.measure_count = std::min(after.cache.measure_count + 1, LayoutCache::measure_slots);
    }
    return result;
  }

  // Whether a measured leaf's content fits the room offered as it would with max-content room, so
  // that it keys and measures as that: its results then hold while it moves or the room changes.
  bool fits_with_room_to_spare(Id id, OptSize known, OptSize parent, AvailSize available, Sizing sizing) {
    // The stored width holds just for the height it was measured with, as a different known height
    // may change how wide the content wants to be.
    const auto measured = [&] {
      const LayoutCache& cache = slot(id).cache;
      return cache.max_content_width && cache.max_content_known_height == known.height;
    };
    if (!measured()) {
      compute(id, known, parent, {AvailableSpace::max_content(), available.height}, Mode::Measure, sizing);
      // The request can end without recording a width, for instance when the style fixes the width
      // or the cache already answered it. The definite room then stays in the key.
      if (!measured()) return false;
    }
    const ResolvedStyle own = style_of(id, parent.width, parent.height);
    const float pb_w = sides(own.padding).horizontal() + sides(own.border).horizontal();
    // The width stored is that of the content alone, so padding and border come off the room
    // first. With 150 of content and 20 of padding, rooms of 200 and 170 both fit and share one
    // max-content key; a room of 160 leaves 140 and is measured as it is.
    return shrink_available(available.width, pb_w).value >= *slot(id).cache.max_content_width;
  }

  // Settles a node's own lengths, then takes its size from the measure function or from flex. The
  // order matters: the style fills in what the caller left open, the limits are applied next, and
  // only then is the remaining room handed to the content.
  Size compute_uncached(Id id, OptSize known, OptSize parent, AvailSize available, Mode mode, Sizing sizing) {
    const Opt asked_height = known.height;  // before the node's own height fills it in
    const ResolvedStyle own = style_of(id, parent.width, parent.height);
    const Sides padding = sides(own.padding);
    const Sides border = sides(own.border);
    const float pb_w = padding.horizontal() + border.horizontal();
    const float pb_h = padding.vertical() + border.vertical();
    OptSize min = own.min;
    OptSize max = own.max;
    // Asked for when a flex base size is measured. The limits are left out here because flex
    // applies them itself afterwards, and it needs the unclamped length to know which items were
    // clamped.
    if (sizing.unclamped_width) min.width = max.width = std::nullopt;
    if (sizing.unclamped_height) min.height = max.height = std::nullopt;
    // No border box is smaller than its padding and border.
    const Opt min_w = std::max(min.width.value_or(0.0f), pb_w);
    const Opt min_h = std::max(min.height.value_or(0.0f), pb_h);
    // Percentage gaps refer to a size the node sets itself; against an automatic one they are 0,
    // so measuring and the final layout agree.
    const OptSize gap_basis{sub_floor0(clamp_opt(own.size.width, min_w, max.width), pb_w),
                            sub_floor0(clamp_opt(own.size.height, min_h, max.height), pb_h)};
    // A size from the caller goes before the style's own, since the parent has already weighed
    // growing, shrinking and stretching. With content_only the style's size is passed over, so
    // that the content's own extent shows.
    if (!known.width && !sizing.content_only) known.width = own.size.width;
    if (!known.height && !sizing.content_only) known.height = own.size.height;
    // The limits hold for sizes given by the caller as well: an absolute box spread to 300 by its
    // left and right offsets but with a maximum of 200 becomes 200.
    known.width = clamp_opt(known.width, min_w, max.width);
    known.height = clamp_opt(known.height, min_h, max.height);

    if (mode == Mode::Layout) {
      LayoutBox& out = box(id);
      out.padding = {padding.left, padding.right, padding.top, padding.bottom};
      out.border = {border.left, border.right, border.top, border.bottom};
    }
    // With both sizes settled, nothing below can alter the answer, so a measurement stops before
    // visiting children. A layout has to go on, because the children still need their boxes.
    if (mode == Mode::Measure && known.width && known.height) return {*known.width, *known.height};

    const Slot& s = slot(id);
    Size size;
    if (s.measure) {
      // With both sizes known (the final layout of a measured leaf), the measured content is not needed.
      glm::vec2 content{0};
      if (!known.width || !known.height) {
        ++tree.computations_;
        const OptSize inner_known{sub_floor0(known.width, pb_w), sub_floor0(known.height, pb_h)};
        const AvailSize inner_available{shrink_available(available.width, pb_w),
                                        shrink_available(available.height, pb_h)};
        content = s.measure(inner_known.width, inner_known.height,
                            from_opt(inner_known.width, inner_available.width),
                            from_opt(inner_known.height, inner_available.height));
        // This is the record fits_with_room_to_spare looks for. It is taken only when neither a
        // known width nor definite room held the content back, and it is filed under the height
        // the caller asked for, because later lookups compare that one.
        if (!inner_known.width && inner_available.width.kind == AvailableSpace::Kind::MaxContent) {
          LayoutCache& cache = slot(id).cache;
          cache.max_content_width = content.x;
          cache.max_content_known_height = asked_height;
        }
      }
      // Measure functions deal in content boxes, so padding and border are added before the limits
      // apply: 80 of content with 16 of padding is 96, and a minimum of 120 lifts it to 120.
      size.width = known.width.value_or(clamp_opt(content.x + pb_w, min_w, max.width));
      size.height = known.height.value_or(clamp_opt(content.y + pb_h, min_h, max.height));
      if (mode == Mode::Layout) {
        LayoutBox& out = box(id);
        out.size = {size.width, size.height};
        out.content_size = out.size;
      }
      return size;
    }
    // Containers without children go through flex too, which gives them one empty line and a size
    // from padding, border and minimums; they are just not counted as work.
    if (!s.children.empty()) ++tree.computations_;
    return flex(id, known, {min_w, min_h}, max, padding, border, gap_basis, available, mode);
  }

  // Places one child out of the flow inside a containing block (the padding box of its parent).
  void place_absolute(Id child, glm::vec2 block_origin, glm::vec2 block, const Node& parent_style,
                      glm::vec2 content_origin, glm::vec2 content, Mode mode) {
    // Percentages of offsets, margins and sizes refer to the containing block, which is known in
    // full by now. The box is measured first and then laid out with both sizes fixed, so the
    // position below uses a size with the limits already applied.
    const Node& style = slot(child).style;
    const OptSize block_size{block.x, block.y};
    const Sides margin = resolve_sides(style.margin, block.x);
    const Opt left = resolve(style.left, block.x), right = resolve(style.right, block.x);
    const Opt top = resolve(style.top, block.y), bottom = resolve(style.bottom, block.y);
    OptSize known{resolve(style.width, block.x), resolve(style.height, block.y)};
    // Opposite offsets stretch a box that sets no width: in a block of 400 with left 20 and right
    // 30 it gets 350. A stated width is kept, and left then decides the position.
    if (!known.width && left && right)
      known.width = std::max(block.x - *left - *right - margin.horizontal(), 0.0f);
    if (!known.height && top && bottom)
      known.height = std::max(block.y - *top - *bottom - margin.vertical(), 0.0f);
    const AvailSize available{
        AvailableSpace::definite(
            std::max(block.x - left.value_or(0) - right.value_or(0) - margin.horizontal(), 0.0f)),
        AvailableSpace::definite(
            std::max(block.y - top.value_or(0) - bottom.value_or(0) - margin.vertical(), 0.0f))};
    Size size = compute(child, known, block_size, available, Mode::Measure);
    if (mode == Mode::Layout)
      size = compute(child, {size.width, size.height}, block_size, available, Mode::Layout);

    // Without offsets a box keeps the place the parent's alignment gives a lone item.
    const bool row = parent_style.flex_direction == FlexDirection::Row;
    // Gives one coordinate inside the parent's content box, as if the child were its sole item.
    // The main axis follows justify_content, where SpaceBetween with one item means the start, and
    // the cross axis follows the alignment. An extent of 50 centred in 200 from origin 10 lands at
    // 85. Stretch places at the start and does not resize.
    const auto static_position = [&](bool horizontal, float extent, float start_margin, float end_margin) {
      const bool main_axis = horizontal == row;
      Align align = Align::Start;
      if (main_axis) {
        switch (parent_style.justify_content) {
          case JustifyContent::End: align = Align::End; break;
          case JustifyContent::Center: align = Align::Center; break;
          case JustifyContent::SpaceAround:
          case JustifyContent::SpaceEvenly: align = Align::SafeCenter; break;
          default: break;
        }
      } else {
        align = resolve_align(style.align_self, parent_style.align_items);
      }
      const float origin = horizontal ? content_origin.x : content_origin.y;
      const float room = horizontal ? content.x : content.y;
      if (align == Align::End) return origin + room - extent - end_margin;
      const float free = room - extent - start_margin - end_margin;
      if (align == Align::Center || (align == Align::SafeCenter && free > 0))
        return origin + free * 0.5f + start_margin;
      return origin + start_margin;
    };
    glm::vec2 location;
    // Left goes before right, and top before bottom. Left and top place the margin edge and right
    // and bottom do so from the far side, which is why the box's own size enters there. The result
    // is relative to the parent's border-box corner.
    if (left)
      location.x = block_origin.x + *left + margin.left;
    else if (right)
      location.x = block_origin.x + block.x - *right - margin.right - size.width;
    else
      location.x = static_position(true, size.width, margin.left, margin.right);
    if (top)
      location.y = block_origin.y + *top + margin.top;
    else if (bottom)
      location.y = block_origin.y + block.y - *bottom - margin.bottom - size.height;
    else
      location.y = static_position(false, size.height, margin.top, margin.bottom);
    if (mode == Mode::Layout) box(child).location = location;
  }

  Size flex(Id id, OptSize known, OptSize min, OptSize max, Sides padding, Sides border, OptSize gap_basis,
            AvailSize available, Mode mode);
  void resolve_flexible_lengths(std::size_t first, std::size_t count, float inner_main, float gap,
                                const Axis& axis, OptSize inner_known, AvailSize inner_available);
  float automatic_min(FlexItem item, const Axis& axis, OptSize inner_known, AvailSize inner_available);
};

// Finds how far an item may shrink when its style leaves the minimum automatic. It works through
// compute in Measure mode and takes the item by value, since that recursion can move the vector
// the item came from.
float LayoutTree::Impl::automatic_min(FlexItem item, const Axis& axis, OptSize inner_known,
                                      AvailSize inner_available) {
  const Slot& s = slot(item.id);
  // Without children or a measured content, the content is the padding and border: min_main already.
  if (s.children.empty() && !s.measure) return item.min_main;
  const Node& style = s.style;
  const Val min_val = axis.row ? style.min_width : style.min_height;
  if (!min_val.is_auto()) return item.min_main;
  const OverflowAxis overflow = axis.row ? style.overflow.x : style.overflow.y;
  // An item that clips or scrolls its content may become smaller than that content, so no content
  // minimum applies.
  if (overflow != OverflowAxis::Visible) return item.min_main;
  // The content's min-content size, but never above a size the item states itself.
  Opt cross = axis.cross(item.size);
  // A stretched item will have the container's cross size less its margins, so its content is
  // measured at that size; a column's text then wraps as it will in the end.
  if (!cross && item.align == Align::Stretch && axis.cross(inner_known)) {
    cross = std::max(*axis.cross(inner_known) - axis.cross_sum(item.margin), 0.0f);
  }
  const Size content =
      compute(item.id, axis.opt(std::nullopt, cross), inner_known,
              axis.avail(AvailableSpace::min_content(),
                         shrink_available(axis.cross(inner_available), axis.cross_sum(item.margin))),
              Mode::Measure, Sizing{.content_only = true});
  float automatic = axis.main(content);
  // A stated size caps the automatic minimum: content of 120 in an item of width 80 gives 80,
  // while content of 40 gives 40 and leaves room to shrink.
  if (axis.main(item.size)) automatic = std::min(automatic, *axis.main(item.size));
  if (axis.main(item.max)) automatic = std::min(automatic, *axis.main(item.max));
  return std::max(item.min_main, automatic);
}

// Shares a line's free room among its items and leaves the result in target_main. Items that hit a
// limit are frozen at it and the rest is shared again, until all are frozen. It must run after
// hypothetical sizes and the container's main size are known.
void LayoutTree::Impl::resolve_flexible_lengths(std::size_t first, std::size_t count, float inner_main,
                                                float gap, const Axis& axis, OptSize inner_known,
                                                AvailSize inner_available) {
  float used = gap * static_cast<float>(count > 0 ? count - 1 : 0);
  for (std::size_t i = first; i < first + count; ++i)
    used += items[i].hypothetical_main + axis.main_sum(items[i].margin);
  // Whether the line grows or shrinks is decided once, from the hypothetical sizes, and stays
  // fixed through the rounds below even if clamping changes the sign of the free room.
  const bool growing = used < inner_main;
  if (!growing) {
    for (std::size_t i = first; i < first + count; ++i) {
      // Measuring content costs a recursion, so it is done just for items on a line that does not
      // grow, and among those just for the ones able to shrink.
      if (items[i].min_known || slot(items[i].id).style.flex_shrink <= 0) continue;
      const float min_main = automatic_min(items[i], axis, inner_known, inner_available);
      // Written through the index after the call, because automatic_min may have moved the vector.
      items[i].min_main = min_main;
      items[i].min_known = true;
    }
  }
  for (std::size_t i = first; i < first + count; ++i) {
    FlexItem& item = items[i];
    const Node& style = slot(item.id).style;
    const float factor = growing ? style.flex_grow : style.flex_shrink;
    item.target_main = item.hypothetical_main;
    // Items that cannot move the right way are out from the start. On a growing line, a basis of
    // 300 under a maximum of 200 is frozen at 200; on a shrinking line the same goes for a basis
    // that its minimum has raised.
    item.frozen = factor <= 0 || (growing && item.basis > item.hypothetical_main) ||
                  (!growing && item.basis < item.hypothetical_main);
  }
  float initial_free = inner_main - gap * static_cast<float>(count > 0 ? count - 1 : 0);
  for (std::size_t i = first; i < first + count; ++i) {
    const FlexItem& item = items[i];
    initial_free -= (item.frozen ? item.target_main : item.basis) + axis.main_sum(item.margin);
  }
  // Each round starts again from the bases, with frozen items counted at their final size. The
  // bound on rounds guarantees an end; if it is reached, the targets of the last round stand.
  for (int round = 0; round < 16; ++round) {
    float free = inner_main - gap * static_cast<float>(count > 0 ? count - 1 : 0);
    float factors = 0;
    bool any = false;
    for (std::size_t i = first; i < first + count; ++i) {
      const FlexItem& item = items[i];
      free -= (item.frozen ? item.target_main : item.basis) + axis.main_sum(item.margin);
      if (!item.frozen) {
        any = true;
        const Node& style = slot(item.id).style;
        // Shrinking is weighted by the basis, so large items give up more. Bases of 100 and 300
        // with equal factors in a room of 300 have 100 to lose and become 75 and 225.
        factors += growing ? style.flex_grow : style.flex_shrink * item.basis;
      }
    }
    if (!any) break;
    if (growing && factors < 1) {
      // Grow factors below one in sum hand out only that share of the room.
      const float share = initial_free * factors;
      // An item of basis 100 with a grow factor of 0.5 in a room of 300 has 200 left over, takes
      // 100 and ends at 200. The share is based on the room before any round, so items frozen
      // since do not make it smaller twice.
      if (std::abs(share) < std::abs(free)) free = share;
      factors = std::max(factors, 1e-6f);
    }
    float violation = 0;
    for (std::size_t i = first; i < first + count; ++i) {
      FlexItem& item = items[i];
      if (item.frozen) continue;
      const Node& style = slot(item.id).style;
      float target = item.basis;
      // On a shrinking line the weights are zero when all remaining bases are zero; the targets
      // then stay at the basis and nothing is divided.
      if (factors > 0) {
        target +=
            growing ? free * style.flex_grow / factors : free * style.flex_shrink * item.basis / factors;
      }
      const float clamped = std::max(clamp_opt(target, item.min_main, axis.main(item.max)), item.pb_main);
      violation += clamped - target;
      item.target_main = clamped;
    }
    for (std::size_t i = first; i < first + count; ++i) {
      FlexItem& item = items[i];
      if (item.frozen) continue;
      // The violation is the sum of what clamping added or removed. Near zero, the targets fill
      // the room and all are final. Above zero, minimums took too much, so items at their minimum
      // freeze; below zero, those at their maximum do. Two bases of 200 in 300, the first with
      // minimum 180, come to 150 each; the first freezes at 180 and the next round gives the
      // second 120.
      if (std::abs(violation) < 1e-4f) {
        item.frozen = true;
        continue;
      }
      const bool unclamped_lower = item.target_main <= item.min_main + 1e-6f;
      const bool at_max = axis.main(item.max) && item.target_main >= *axis.main(item.max) - 1e-6f;
      if ((violation > 0 && unclamped_lower) || (violation < 0 && at_max)) item.frozen = true;
    }
  }
}

// Sizes a container from its children and, in Layout mode, places them. Bases come first, then
// lines, the main size, flexing, and cross sizes, which depend on the flexed main sizes because
// text wraps. A measurement ends there; a layout goes on to positions, the children's own layouts
// and the boxes out of the flow. Names with inner mean the content box.
Size LayoutTree::Impl::flex(Id id, OptSize known, OptSize min, OptSize max, Sides padding, Sides border,
                            OptSize gap_basis, AvailSize available, Mode mode) {
  const Node& style = slot(id).style;
  const Axis axis{style.flex_direction == FlexDirection::Row};
  const Sides pb{padding.left + border.left, padding.right + border.right, padding.top + border.top,
                 padding.bottom + border.bottom};
  const OptSize inner_known{sub_floor0(known.width, pb.horizontal()),
                            sub_floor0(known.height, pb.vertical())};
  const AvailSize inner_available{
      from_opt(inner_known.width, shrink_available(available.width, pb.horizontal())),
      from_opt(inner_known.height, shrink_available(available.height, pb.vertical()))};
  // Items in a row are parted by the column gap and its lines by the row gap; in a column the two
  // change places.
  const float main_gap = resolve_or0(axis.row ? style.column_gap : style.row_gap, axis.main(gap_basis));
  const float cross_gap = resolve_or0(axis.row ? style.row_gap : style.column_gap, axis.cross(gap_basis));

  // Gather the items in the flow with their bases and hypothetical main sizes.
  const std::size_t first = items.size();
  const std::vector<Id>& children = slot(id).children;
  for (Id child : children) {
    const Node& cs = slot(child).style;
    // Hidden children take no room and no gap. Their boxes are zeroed in Layout mode alone, as a
    // measurement may not write boxes.
    if (cs.display == Display::None) {
      if (mode == Mode::Layout) zero_subtree(child);
      continue;
    }
    if (cs.position_type == PositionType::Absolute) continue;
    FlexItem item;
    item.id = child;
    const ResolvedStyle r = style_of(child, inner_known.width, inner_known.height);
    item.margin = sides(r.margin);
    item.size = r.size;
    item.min = r.min;
    item.max = r.max;
    const Sides child_pb_sides = sides(r.padding);
    const Sides child_border = sides(r.border);
    item.pb_main = axis.main_sum(child_pb_sides) + axis.main_sum(child_border);
    item.align = resolve_align(cs.align_self, style.align_items);
    item.min_main = std::max(axis.main(item.min).value_or(0.0f), item.pb_main);
    item.min_known = !(axis.row ? cs.min_width : cs.min_height).is_auto();

    // The base size comes from flex_basis, then the stated main size, then the content. A
    // percentage basis in a container of unknown size resolves to nothing and falls through like
    // Auto.
    Opt basis = resolve(cs.flex_basis, axis.main(inner_known));
    if (!basis) basis = axis.main(item.size);
    if (!basis) {
      Opt cross = axis.cross(item.size);
      // A stretched child is measured at the cross size it will get: in a column 300 wide, an item
      // with margins of 10 on both sides is measured at 280, so its height fits its final
      // wrapping.
      if (!cross && item.align == Align::Stretch && axis.cross(inner_known)) {
        cross = std::max(*axis.cross(inner_known) - axis.cross_sum(item.margin), 0.0f);
      }
      // The base size is the content's, before the item's own min and max on the main axis.
      const Size content =
          compute(child, axis.opt(std::nullopt, cross), inner_known,
                  axis.avail(shrink_available(axis.main(inner_available), axis.main_sum(item.margin)),
                             shrink_available(axis.cross(inner_available), axis.cross_sum(item.margin))),
                  Mode::Measure, Sizing{.unclamped_width = axis.row, .unclamped_height = !axis.row});
      basis = axis.main(content);
    }
    item.basis = std::max(*basis, item.pb_main);
    item.hypothetical_main =
        std::max(clamp_opt(item.basis, item.min_main, axis.main(item.max)), item.pb_main);
    // Pushed only after the measurement above, whose nested pass has by then removed its own
    // entries, so this level's items lie side by side.
    items.push_back(item);
  }
  const std::size_t count = items.size() - first;

  // Break into lines.
  const std::size_t first_line = lines.size();
  const AvailableSpace main_room = axis.main(inner_available);
  // With max-content room there is nothing to wrap against, so a wrapping container is also
  // measured as a single line.
  if (style.flex_wrap == FlexWrap::NoWrap || main_room.kind == AvailableSpace::Kind::MaxContent) {
    lines.push_back({first, count});
  } else {
    std::size_t start = first;
    float length = 0;
    for (std::size_t i = first; i < first + count; ++i) {
      const float outer = items[i].hypothetical_main + axis.main_sum(items[i].margin);
      // The first item of a line is always accepted, so one wider than the room gets a line to
      // itself. In 300 with a gap of 10, three items of 100 reach 100, 210 and 320, and the third
      // opens a new line. The small tolerance keeps rounding from breaking a line that fits
      // exactly.
      const bool breaks = i > start && (main_room.kind == AvailableSpace::Kind::MinContent ||
                                        length + main_gap + outer > main_room.value + 0.01f);
      if (breaks) {
        lines.push_back({start, i - start});
        start = i;
        length = outer;
      } else {
        length += (i > start ? main_gap : 0) + outer;
      }
    }
    // Closes the last line. Without items this is one empty line, so there is at least one line in
    // the steps that follow.
    lines.push_back({start, first + count - start});
  }
  const std::size_t line_count = lines.size() - first_line;

  // The container's main size.
  const Opt min_inner_main = sub_floor0(axis.main(min), axis.main_sum(pb));
  const Opt max_inner_main = sub_floor0(axis.main(max), axis.main_sum(pb));
  float inner_main;
  if (axis.main(inner_known)) {
    inner_main = *axis.main(inner_known);
  } else {
    float longest = 0, widest_item = 0;
    for (std::size_t l = first_line; l < first_line + line_count; ++l) {
      float length = main_gap * static_cast<float>(lines[l].count > 0 ? lines[l].count - 1 : 0);
      for (std::size_t i = lines[l].first; i < lines[l].first + lines[l].count; ++i) {
        const float outer = items[i].hypothetical_main + axis.main_sum(items[i].margin);
        length += outer;
        widest_item = std::max(widest_item, outer);
      }
      longest = std::max(longest, length);
    }
    // Widths shrink to fit the room offered; heights do not. A wrapping row fits its content:
    // all items on one line at most, its widest item at least.
    if (axis.row && main_room.is_definite()) {
      if (style.flex_wrap == FlexWrap::Wrap) {
        float one_line = main_gap * static_cast<float>(count > 0 ? count - 1 : 0);
        for (std::size_t i = first; i < first + count; ++i)
          one_line += items[i].hypothetical_main + axis.main_sum(items[i].margin);
        // Three items of 100 with gaps of 10 need 320 on one line. In a room of 300 they wrap and
        // the container takes the full 300, not the 210 of its longer line.
        longest = std::min(one_line, std::max(widest_item, main_room.value));
      } else {
        longest = std::min(longest, main_room.value);
      }
    }
    // The minimum is applied after the fit to the room, so it can make the container wider than
    // what was offered.
    inner_main = clamp_opt(longest, min_inner_main, max_inner_main);
  }

  // Flexing runs in Measure mode as well, because the cross sizes below depend on the flexed main
  // sizes. Lines are read by index, since a measurement inside may add lines and move the vector.
  for (std::size_t l = first_line; l < first_line + line_count; ++l) {
    resolve_flexible_lengths(lines[l].first, lines[l].count, inner_main, main_gap, axis, inner_known,
                             inner_available);
  }

  // Cross sizes: each item's at its resolved main size, then the lines'.
  const OptSize child_parent = axis.opt(inner_main, axis.cross(inner_known));
  // A single line in a container of known cross size is that size, so stretched items take it
  // without being measured.
  const bool line_known = style.flex_wrap == FlexWrap::NoWrap && axis.cross(inner_known).has_value();
  for (std::size_t i = first; i < first + count; ++i) {
    const FlexItem item = items[i];  // a copy: the recursion grows the stack
    float cross;
    if (const Opt own = axis.cross(item.size)) {
      cross = clamp_opt(*own, axis.cross(item.min), axis.cross(item.max));
    } else if (line_known && item.align == Align::Stretch) {
      cross = std::max(clamp_opt(*axis.cross(inner_known) - axis.cross_sum(item.margin), axis.cross(item.min),
                                 axis.cross(item.max)),
                       0.0f);
    } else {
      // Measured at the flexed main size with the cross size open: for text in a row, this is its
      // height once wrapped to its final width.
      const Size measured =
          compute(item.id, axis.opt(item.target_main, std::nullopt), child_parent,
                  axis.avail(AvailableSpace::definite(item.target_main),
                             shrink_available(axis.cross(inner_available), axis.cross_sum(item.margin))),
                  Mode::Measure);
      cross = axis.cross(measured);
    }
    items[i].cross = cross;
  }
  const bool single_line = style.flex_wrap == FlexWrap::NoWrap;
  for (std::size_t l = first_line; l < first_line + line_count; ++l) {
    float cross = 0;
    for (std::size_t i = lines[l].first; i < lines[l].first + lines[l].count; ++i) {
      cross = std::max(cross, items[i].cross + axis.cross_sum(items[i].margin));
    }
    lines[l].cross = cross;
  }
  const Opt min_inner_cross = sub_floor0(axis.cross(min), axis.cross_sum(pb));
  const Opt max_inner_cross = sub_floor0(axis.cross(max), axis.cross_sum(pb));
  float inner_cross;
  if (axis.cross(inner_known)) {
    inner_cross = *axis.cross(inner_known);
  } else {
    float total = cross_gap * static_cast<float>(line_count > 0 ? line_count - 1 : 0);
    for (std::size_t l = first_line; l < first_line + line_count; ++l) total += lines[l].cross;
    inner_cross = clamp_opt(total, min_inner_cross, max_inner_cross);
  }
  // An unwrapped line takes the container's cross size exactly, larger or smaller than its items,
  // so alignment works against the container. Lines of a wrapping container keep at least their
  // content's size.
  if (single_line && line_count == 1) {
    lines[first_line].cross = inner_cross;
  } else {
    // Lines share leftover cross room equally (align-content: stretch).
    float total = cross_gap * static_cast<float>(line_count > 0 ? line_count - 1 : 0);
    for (std::size_t l = first_line; l < first_line + line_count; ++l) total += lines[l].cross;
    const float extra = inner_cross - total;
    // In 200, two lines of 60 with a gap of 10 use 130; the remaining 70 is halved and both lines
    // become 95. When the lines overflow they keep their size.
    if (extra > 0 && line_count > 0) {
      for (std::size_t l = first_line; l < first_line + line_count; ++l)
        lines[l].cross += extra / static_cast<float>(line_count);
    }
  }

  const Size container = axis.size(inner_main + axis.main_sum(pb), inner_cross + axis.cross_sum(pb));
  const Size result{known.width.value_or(container.width), known.height.value_or(container.height)};
  // The stacks have to be cut back on this way out too, or the caller's next item would not follow
  // its earlier ones.
  if (mode == Mode::Measure) {
    items.resize(first);
    lines.resize(first_line);
    return result;
  }

  // Stretch, then place the lines and their items.
  float line_position = axis.cross_start(pb);
  for (std::size_t l = first_line; l < first_line + line_count; ++l) {
    Line& line = lines[l];
    line.position = line_position;
    line_position += line.cross + cross_gap;
    float used = main_gap * static_cast<float>(line.count > 0 ? line.count - 1 : 0);
    for (std::size_t i = line.first; i < line.first + line.count; ++i) {
      FlexItem& item = items[i];
      // An item that states a cross size keeps it. For the others the final line size replaces the
      // measured one, as the line may have grown since.
      if (item.align == Align::Stretch && !axis.cross(item.size)) {
        item.cross = std::max(
            clamp_opt(line.cross - axis.cross_sum(item.margin), axis.cross(item.min), axis.cross(item.max)),
            0.0f);
      }
      used += item.target_main + axis.main_sum(item.margin);
    }
    // This can be negative when items could not shrink enough. End then moves the first item
    // before the start edge, and Center spreads the overflow to both sides.
    const float free = inner_main - used;
    const float n = static_cast<float>(line.count);
    float offset = 0, between = 0;
    switch (style.justify_content) {
      case JustifyContent::End: offset = free; break;
      case JustifyContent::Center: offset = free * 0.5f; break;
      case JustifyContent::SpaceBetween:
        // With 60 free and three items, SpaceBetween puts 30 between neighbours, SpaceAround 20
        // with 10 at the ends, and SpaceEvenly 15 everywhere. These come on top of the main gap.
        if (free > 0 && line.count > 1) between = free / (n - 1);
        break;
      // These fall back to safe centring: what overflows starts at the start edge.
      case JustifyContent::SpaceAround:
        if (free > 0) between = free / n, offset = between * 0.5f;
        break;
      case JustifyContent::SpaceEvenly:
        if (free > 0) between = free / (n + 1), offset = between;
        break;
      default: break;
    }
    float cursor = axis.main_start(pb) + offset;
    for (std::size_t i = line.first; i < line.first + line.count; ++i) {
      FlexItem& item = items[i];
      item.main_position = cursor + axis.main_start(item.margin);
      cursor += item.target_main + axis.main_sum(item.margin) + main_gap + between;
      const float outer_cross = item.cross + axis.cross_sum(item.margin);
      float cross_offset = 0;
      if (item.align == Align::End) cross_offset = line.cross - outer_cross;
      if (item.align == Align::Center) cross_offset = (line.cross - outer_cross) * 0.5f;
      item.cross_position = line.position + cross_offset + axis.cross_start(item.margin);
    }
  }

  // Lay out every item at its final size; the content extent feeds scrolling.
  glm::vec2 extent{0};
  for (std::size_t i = first; i < first + count; ++i) {
    const FlexItem item = items[i];  // a copy: the recursion grows the stack
    const Size final_size = axis.size(item.target_main, item.cross);
    compute(item.id, {final_size.width, final_size.height}, child_parent,
            {AvailableSpace::definite(final_size.width), AvailableSpace::definite(final_size.height)},
            Mode::Layout);
    // Looked up after the child's layout. The offsets are applied to the position alone, with left
    // before right and top before bottom; a percentage of an unknown container size shifts
    // nothing.
    const Node& cs = slot(item.id).style;
    glm::vec2 location = axis.row ? glm::vec2(item.main_position, item.cross_position)
                                  : glm::vec2(item.cross_position, item.main_position);
    // Relative offsets shift the box after layout without moving its neighbours.
    if (const Opt l = resolve(cs.left, inner_known.width))
      location.x += *l;
    else if (const Opt r = resolve(cs.right, inner_known.width))
      location.x -= *r;
    if (const Opt t = resolve(cs.top, inner_known.height))
      location.y += *t;
    else if (const Opt b = resolve(cs.bottom, inner_known.height))
      location.y -= *b;
    // The location is written even if the child's layout came from its cache, since a cached child
    // may still have been moved by a neighbour.
    LayoutBox& placed = box(item.id);
    placed.location = location;
    // Locations count from the container's border-box corner, so this is the far edge of the
    // furthest item, trailing margin and relative offset included.
    extent = glm::max(extent, location + placed.size + glm::vec2(item.margin.right, item.margin.bottom));
  }
  items.resize(first);
  lines.resize(first_line);

  // Boxes out of the flow resolve against the padding box but fall back to the content box when
  // they have no offsets. A width of 200 with borders of 2 and padding of 10 gives a block of 196
  // and a content width of 176, which starts at 12.
  const glm::vec2 origin{border.left, border.top};
  const glm::vec2 block{result.width - border.horizontal(), result.height - border.vertical()};
  const glm::vec2 content_origin{pb.left, pb.top};
  const glm::vec2 content{std::max(result.width - pb.horizontal(), 0.0f),
                          std::max(result.height - pb.vertical(), 0.0f)};
  // This comes last because it needs the container's final size, which these children do not
  // influence.
  for (Id child : slot(id).children) {
    const Node& cs = slot(child).style;
    if (cs.display == Display::None || cs.position_type != PositionType::Absolute) continue;
    place_absolute(child, origin, block, slot(id).style, content_origin, content, Mode::Layout);
  }
  LayoutBox& out = box(id);
  out.size = {result.width, result.height};
  // The end padding and border are added since the extent stops at the items' margins. The result
  // is at least the box itself, and absolute children do not enlarge it.
  out.content_size =
      glm::max(out.size, extent + glm::vec2(padding.right + border.right, padding.bottom + border.bottom));
  return result;
}

// Lays out the tree under root for one viewport. The work counter and the list of written boxes
// start afresh, so afterwards they describe this call; a node can appear in the list more than
// once, as each write adds an entry.
void LayoutTree::compute(Id root, glm::vec2 viewport, float scale) {
  computations_ = 0;
  written_.clear();
  if (scale != scale_) {
    // The cache keys do not contain the scale, so results from another scale would otherwise match
    // and be reused.
    for (Slot& s : slots_) s.cache.clear();
    scale_ = scale;
  }
  Impl impl{*this, scale, {}, {}};
  if (slots_[root].style.display == Display::None) {
    // Zeroing leaves it clean and any change below marks it again, so a clean hidden screen is
    // zero already: walking it every frame would only write the same zeros.
    if (!slots_[root].dirty) return;
    impl.zero_subtree(root);
    return;
  }
  // A root is placed in the viewport as a box out of the flow of a plain parent.
  const Node window;
  // The default parent supplies the direction and alignment for a root without offsets, and the
  // viewport serves as both containing block and content box. If nothing changed since the last
  // call, the root's cache answers and the boxes below it are not visited.
  impl.place_absolute(root, {0, 0}, viewport, window, {0, 0}, viewport, Mode::Layout);
}

}  // namespace engine::ui
