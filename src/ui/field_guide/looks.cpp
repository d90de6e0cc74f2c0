/*
 * Turns theme assets and configuration into plain values for the guide's pages to spawn, a tower's
 * look found by its id and the components of the badge, without spawning or storing anything
 * itself.
 */
#include "ui/field_guide/looks.hpp"

#include <fmt/format.h>

#include "config/hex_color.hpp"
#include "ui/theme/builders.hpp"
#include "ui/theme/nodes.hpp"
#include "ui/theme/palette.hpp"

namespace kestrune::ui::field_guide {

using namespace engine::ui;
namespace palette = theme::palette;

TowerLook tower_look(const kr_sim::config::GameConfig& config, const theme::UiAssets& assets, std::string_view id) {
  TowerLook look{theme::icon_image(assets, fmt::format("tower_{}", id)), palette::parchment, {}};
  if (const auto* tower = config.tower(id)) {
    look.color = config::parse_hex_color(tower->color_hex);
    look.name = tower->name;
  }
  return look;
}

BadgeBundle new_badge(const theme::UiAssets& assets) {
  Node n;
  n.padding = UiRect::px(6, 6, 2, 2);
  n.border = UiRect::all(Val::px(1));
  // Unpacked so that the text components can join the frame's in one flat tuple, which puts box
  // and text on a single entity.
  auto [text, font, color] = theme::text_bundle("NEW", assets.bold_font, 10, palette::gold);
  return {n,
          BorderRadius::all(4),
          BorderColor::all(palette::gold),
          BackgroundColor{theme::with_alpha(palette::gold, 0.14f)},
          std::move(text),
          std::move(font),
          std::move(color)};
}

}  // namespace kestrune::ui::field_guide
