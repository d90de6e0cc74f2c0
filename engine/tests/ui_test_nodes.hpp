#pragma once
// Small builders shared by the UI tests: absolutely placed boxes and a tree that remembers children.
#include "engine/ui/tree.hpp"

#include <map>
#include <vector>

namespace engine::ui::testing {

inline Node absolute_box(float left, float top, float width, float height) {
  Node n;
  n.position_type = PositionType::Absolute;
  n.left = Val::px(left);
  n.top = Val::px(top);
  n.width = Val::px(width);
  n.height = Val::px(height);
  return n;
}

// Adds nodes to a UiTree under a parent (UiTree::none for a root), keeping each parent's children.
struct TreeBuilder {
  UiTree& tree;
  std::map<UiTree::Id, std::vector<UiTree::Id>> children;

  UiTree::Id add(UiTree::Id parent, const Node& style) {
    const UiTree::Id id = tree.create();
    tree.set_style(id, style);
    if (parent != UiTree::none) {
      children[parent].push_back(id);
      tree.set_children(parent, children[parent]);
    }
    return id;
  }
};

}  // namespace engine::ui::testing
