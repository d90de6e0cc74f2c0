#pragma once
// The guide's page column: one enemy kind's page, the symbol legend or the synergies, and the
// figures the enemy page shows.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/prelude.hpp"
#include "engine/render/color.hpp"
#include "kr_sim/config/game_config.hpp"
#include "save/save_data.hpp"
#include "ui/field_guide/field_guide.hpp"
#include "ui/field_guide/roster.hpp"
#include "ui/theme/ui_assets.hpp"

namespace kestrune::ui::field_guide {

// Everything a page is built from; it only reads them.
struct PageInputs {
  std::optional<GuidePage> page;
  std::span<const LevelEnemyEntry> roster;
  const kr_sim::config::GameConfig& config;
  std::size_t level;  // within the configuration's levels
  const kr_sim::config::DifficultyConfig& difficulty;
  float hp_mult;
  const theme::UiAssets& assets;
  const save::SaveData& save;
};

// Spawns the shown page under `column`; an enemy that the roster does not hold leaves it empty,
// and no page shows the symbols.
void guide_page(engine::prelude::Commands& commands, engine::prelude::Entity column, const PageInputs& in);

// One boxed figure of a row of equal boxes: an icon, a small label and the value.
void guide_stat_row(engine::prelude::ChildBuilder& parent, const theme::ImageHandle& icon,
                    engine::render::Color color, std::string_view label, std::string value,
                    const theme::UiAssets& assets);

// "N" or "LOW to HIGH": the kind's health over the waves it marches in, on the shown difficulty.
std::string health_figure(const kr_sim::config::EnemyConfig& enemy, const LevelEnemyEntry& entry,
                          const kr_sim::config::LevelConfig& level, float hp_mult);
// "Steady (2)": a word for the speed on the shown difficulty, and the speed.
std::string speed_figure(const kr_sim::config::EnemyConfig& enemy, const kr_sim::config::DifficultyConfig& difficulty);
// "13 gold": the bounty after the difficulty's and the level's factors.
std::string bounty_figure(const kr_sim::config::EnemyConfig& enemy, const kr_sim::config::DifficultyConfig& difficulty,
                          const kr_sim::config::LevelConfig& level);

// The two general pages.
void symbols_page(engine::prelude::ChildBuilder& column, const theme::UiAssets& assets);
void synergies_page(engine::prelude::ChildBuilder& column, const kr_sim::config::GameConfig& config,
                    const save::SaveData& save, const theme::UiAssets& assets);

// The symbols the wave preview and the enemy pages use, each with a general explanation.
struct LegendEntry {
  std::string_view icon;
  std::string_view title;
  engine::render::Color color;
  std::string_view description;
};
std::span<const LegendEntry> symbol_legend();

}  // namespace kestrune::ui::field_guide
