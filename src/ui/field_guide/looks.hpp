#pragma once
// A tower's icon, colour and name as the guide shows it, and the "NEW" badge of a kind the player
// has not met before.
#include <string>
#include <string_view>
#include <tuple>

#include "engine/render/color.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/style.hpp"
#include "engine/ui/text.hpp"
#include "kr_sim/config/game_config.hpp"
#include "ui/theme/ui_assets.hpp"

namespace kestrune::ui::field_guide {

struct TowerLook {
  theme::ImageHandle icon;
  engine::render::Color color;
  std::string name;  // empty for an unknown tower
};

// An unknown id gets the default icon, parchment and no name.
TowerLook tower_look(const kr_sim::config::GameConfig& config, const theme::UiAssets& assets, std::string_view id);

using BadgeBundle = std::tuple<engine::ui::Node, engine::ui::BorderRadius, engine::ui::BorderColor,
                               engine::ui::BackgroundColor, engine::ui::Text, engine::ui::TextFont,
                               engine::ui::TextColor>;
BadgeBundle new_badge(const theme::UiAssets& assets);

}  // namespace kestrune::ui::field_guide
