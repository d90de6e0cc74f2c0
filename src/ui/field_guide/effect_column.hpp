#pragma once
// "Your towers against it": one line per tower the level lets the player build, best first, with
// its verdict and a bar of the share of its damage that lands.
#include <cstddef>

#include "engine/prelude.hpp"
#include "kr_sim/config/game_config.hpp"
#include "ui/theme/ui_assets.hpp"

namespace kestrune::ui::field_guide {

// Spawns the heading, the tower lines and the closing note under `column`.
void tower_effect_column(engine::prelude::Commands& commands, engine::prelude::Entity column,
                         const kr_sim::config::GameConfig& config, std::size_t level,
                         const kr_sim::config::EnemyConfig& enemy, const theme::UiAssets& assets);

}  // namespace kestrune::ui::field_guide
