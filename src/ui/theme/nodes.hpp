#pragma once
// Small node shapes the screens are laid out with, and text and icon children spawned in one call.
#include <string>
#include <string_view>

#include "engine/ecs/commands.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/style.hpp"
#include "engine/ui/text.hpp"
#include "ui/theme/builders.hpp"
#include "ui/theme/ui_assets.hpp"

namespace kestrune::ui::theme {

inline engine::ui::Node row_node(float gap = 0) {
  engine::ui::Node n;
  n.flex_direction = engine::ui::FlexDirection::Row;
  n.column_gap = engine::ui::Val::px(gap);
  return n;
}

inline engine::ui::Node column_node(float gap = 0) {
  engine::ui::Node n;
  n.flex_direction = engine::ui::FlexDirection::Column;
  n.row_gap = engine::ui::Val::px(gap);
  return n;
}

// A fixed square that keeps its size in a crowded row.
inline engine::ui::Node square_node(float size) {
  engine::ui::Node n;
  n.width = n.height = engine::ui::Val::px(size);
  n.flex_shrink = 0;
  return n;
}

// The whole window, for overlays and backdrops.
inline engine::ui::Node full_window_node() {
  engine::ui::Node n;
  n.position_type = engine::ui::PositionType::Absolute;
  n.left = n.right = n.top = n.bottom = engine::ui::Val::px(0);
  return n;
}

inline Color with_alpha(Color c, float a) {
  c.a = a;
  return c;
}

// A text child; `wrap` false keeps it on one line.
template <class Parent>
engine::ecs::EntityCommands spawn_text(Parent& parent, std::string value, const FontHandle& font, float size,
                                       Color color, bool wrap = true) {
  if (wrap) return spawn_bundle(parent, text_bundle(std::move(value), font, size, color), engine::ui::Node{});
  return spawn_bundle(parent, text_bundle(std::move(value), font, size, color), engine::ui::Node{},
                      engine::ui::TextBlock{engine::text::TextAlign::Left, false});
}

// An icon of the set as a square image child, tinted.
template <class Parent>
engine::ecs::EntityCommands spawn_icon(Parent& parent, const UiAssets& assets, std::string_view name, float size,
                                       Color tint) {
  engine::ui::ImageNode image;
  image.image = icon_image(assets, name);
  image.tint = tint;
  return parent.spawn(square_node(size), image);
}

}  // namespace kestrune::ui::theme
