#pragma once
// Node shapes the guide's pages share, and the framed symbol that both the trait lines and the
// legend cells show.
#include <string_view>

#include "engine/prelude.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/style.hpp"
#include "ui/theme/nodes.hpp"
#include "ui/theme/ui_assets.hpp"

namespace kestrune::ui::field_guide {

inline engine::ui::Node centred_row(float gap) {
  engine::ui::Node n = theme::row_node(gap);
  n.align_items = engine::ui::AlignItems::Center;
  return n;
}

// A column that takes `grow` shares of its row's free width.
inline engine::ui::Node shared_column(float grow, float gap) {
  engine::ui::Node n = theme::column_node(gap);
  n.flex_grow = grow;
  n.flex_basis = engine::ui::Val::px(0);
  return n;
}

// A square of `size` px framed and washed in `color`, its icon centred at 20 px.
inline void spawn_symbol_box(engine::prelude::ChildBuilder& parent, const theme::UiAssets& assets,
                             std::string_view icon, engine::render::Color color, float size) {
  using namespace engine::ui;
  Node box = theme::square_node(size);
  box.border = UiRect::all(Val::px(1));
  box.align_items = AlignItems::Center;
  box.justify_content = JustifyContent::Center;
  parent
      .spawn(box, BorderRadius::all(6), BorderColor::all(theme::with_alpha(color, 0.5f)),
             BackgroundColor{theme::with_alpha(color, 0.1f)})
      .with_children([&](engine::prelude::ChildBuilder& b) { theme::spawn_icon(b, assets, icon, 20, color); });
}

}  // namespace kestrune::ui::field_guide
