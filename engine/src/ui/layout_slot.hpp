#pragma once
// Internal: one node of the layout tree with its cached results.
#include "engine/ui/layout.hpp"

namespace engine::ui {

struct Size {
  float width = 0, height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct OptSize {
  std::optional<float> width, height;
  friend bool operator==(const OptSize&, const OptSize&) = default;
};

struct AvailSize {
  AvailableSpace width, height;
  friend bool operator==(const AvailSize&, const AvailSize&) = default;
};

// What a request leaves out of a node's own style.
struct Sizing {
  bool content_only = false;     // its width and height (automatic minimum sizes)
  bool unclamped_width = false;  // its min and max width (flex base sizes)
  bool unclamped_height = false;
  friend bool operator==(const Sizing&, const Sizing&) = default;
};

// The key of one cached computation: everything the result depends on from outside.
struct CacheKey {
  OptSize known;
  OptSize parent;
  AvailSize available;
  Sizing sizing;
  friend bool operator==(const CacheKey&, const CacheKey&) = default;
};

struct LayoutCache {
  static constexpr int measure_slots = 6;
  CacheKey measure_keys[measure_slots];
  Size measure_sizes[measure_slots];
  int measure_count = 0;
  int next_measure = 0;
  std::optional<CacheKey> layout_key;  // the final layout of the subtree is in place for this key
  // A measured leaf's content width with room to spare, and the known height it was measured at.
  std::optional<float> max_content_width;
  std::optional<float> max_content_known_height;

  void clear() {
    measure_count = 0;
    next_measure = 0;
    layout_key.reset();
    max_content_width.reset();
    max_content_known_height.reset();
  }
};

// A node's own lengths in pixels, kept while the scale stays when none of them is a percentage.
struct ResolvedStyle {
  float margin[4] = {};   // left, right, top, bottom
  float padding[4] = {};  // never negative
  float border[4] = {};   // never negative
  OptSize size, min, max;
};

struct LayoutTree::Slot {
  Node style;
  std::vector<Id> children;
  Id parent = none;
  MeasureFn measure;
  LayoutBox box;
  LayoutCache cache;
  bool dirty = true;
  bool alive = false;
  bool uses_percent = false;  // its own style has percentages, so its results depend on the parent's size
  bool any_percent = false;   // margins included
  float resolved_scale = -1;  // the scale `resolved` holds; -1: not resolved
  ResolvedStyle resolved;
};

}  // namespace engine::ui
