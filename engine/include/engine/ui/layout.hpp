#pragma once
// The flexbox layout engine over a tree of nodes kept here as plain data. Results are cached per
// node and recomputed only below nodes whose style, children or measured content changed.
#include "engine/ui/node.hpp"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace engine::ui {

// The room offered to a node on one axis.
struct AvailableSpace {
  enum class Kind : std::uint8_t { Definite, MinContent, MaxContent };
  Kind kind = Kind::MaxContent;
  float value = 0;

  static constexpr AvailableSpace definite(float v) { return {Kind::Definite, v}; }
  static constexpr AvailableSpace min_content() { return {Kind::MinContent, 0}; }
  static constexpr AvailableSpace max_content() { return {Kind::MaxContent, 0}; }
  bool is_definite() const { return kind == Kind::Definite; }
  friend bool operator==(const AvailableSpace&, const AvailableSpace&) = default;
};

// Measures a leaf's content box (a text) from the sizes already known and the room offered. Room
// at least as wide as what it measures with max-content room must measure as max-content room
// does (a text that needs no break), so a leaf that moves within ample room is not measured again.
using MeasureFn = std::function<glm::vec2(std::optional<float> known_width, std::optional<float> known_height,
                                          AvailableSpace width, AvailableSpace height)>;

// The outcome for one node, in physical pixels (px values times the scale).
struct LayoutBox {
  glm::vec2 location{0};      // the border box's top-left, from the parent's border box top-left
  glm::vec2 size{0};          // the border box
  glm::vec2 content_size{0};  // what the children span, from the border box's top-left, with end padding
  glm::vec4 border{0};        // left, right, top, bottom
  glm::vec4 padding{0};       // left, right, top, bottom
};

class LayoutTree {
 public:
  using Id = std::uint32_t;
  static constexpr Id none = UINT32_MAX;

  LayoutTree();
  ~LayoutTree();
  LayoutTree(LayoutTree&&) noexcept;
  LayoutTree& operator=(LayoutTree&&) noexcept;

  Id create(const Node& style = {});
  // Frees a node; its children become roots. Its parent must drop it from its children.
  void destroy(Id id);
  // Each marks the node for layout only when the value differs; set_style returns whether the style differed.
  bool set_style(Id id, const Node& style);
  void set_children(Id id, std::span<const Id> children);
  // A leaf with a measure function is sized by it; setting one always marks the node.
  void set_measure(Id id, MeasureFn measure);
  void clear_measure(Id id);
  // The content of a measured leaf changed (a new string).
  void mark_dirty(Id id);

  const Node& style(Id id) const;
  std::span<const Id> children(Id id) const;
  Id parent(Id id) const;
  bool dirty(Id id) const;

  // Lays out a root in a viewport of physical pixels; percentages of a root refer to the viewport.
  void compute(Id root, glm::vec2 viewport, float scale);
  const LayoutBox& layout(Id id) const;
  // How many node computations the last compute call ran: flex passes over children and calls
  // of measure functions. Cache hits and boxes known without either are not counted.
  std::size_t computations() const { return computations_; }
  // The nodes whose box the last compute call wrote (some more than once); boxes of the others
  // are as they were before it.
  std::span<const Id> written() const { return written_; }

 private:
  struct Impl;
  std::vector<Id> free_;
  struct Slot;
  std::vector<Slot> slots_;
  std::size_t computations_ = 0;
  std::vector<Id> written_;
  float scale_ = 1;
  friend struct Impl;
};

}  // namespace engine::ui
