#pragma once
// How UI nodes meet the pointer: interaction state, focus policy and the opt-out from picking.
#include <cstdint>

namespace engine::ui {

// Updated from the cursor every frame, written only when it changes.
enum class Interaction : std::uint8_t { None, Hovered, Pressed };

// Block keeps the pointer from the nodes below this one; nodes without a policy let it pass.
enum class FocusPolicy : std::uint8_t { Pass, Block };

// Nodes without this component are picked. ignore() takes a node out of picking altogether:
// it neither reports hover nor blocks what lies below.
struct Pickable {
  bool hoverable = true;
  bool blocks_lower = true;
  static constexpr Pickable ignore() { return {false, false}; }
  friend bool operator==(const Pickable&, const Pickable&) = default;
};

}  // namespace engine::ui
