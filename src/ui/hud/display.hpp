#pragma once
// Showing and hiding HUD nodes without waking change detection when nothing changes.
#include "engine/ui/node.hpp"

namespace kestrune::ui::hud {

// `node` is a mutable handle to a Node (Mut<Node> or the like); written only when the display differs.
template <class NodeHandle>
void set_display(NodeHandle& node, bool shown) {
  const engine::ui::Display wanted = shown ? engine::ui::Display::Flex : engine::ui::Display::None;
  if (node.get().display != wanted) node->display = wanted;
}

}  // namespace kestrune::ui::hud
