#pragma once
// An enemy kind's traits as rows of icon, title, description and colour, for the field guide's
// enemy page and the HUD's wave preview.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/color.hpp"
#include "kr_sim/config/game_config.hpp"

namespace kestrune::ui::field_guide {

struct TraitRow {
  std::string description;
  std::string_view icon;   // a name of the interface icon set
  std::string_view title;
  engine::render::Color color;  // opaque sRGB
};

// One row per trait the enemy has, in a fixed order. `hp_mult` scales only the shield, the
// regeneration and the heal rate, as those follow the enemy's health.
std::vector<TraitRow> enemy_trait_rows(const kr_sim::config::GameConfig& config,
                                       const kr_sim::config::EnemyConfig& enemy, float hp_mult);

// The enemy's name (the id itself when unknown), with an "s" added for a count above 1 unless it
// already ends in one.
std::string enemy_display_name(const kr_sim::config::GameConfig& config, std::string_view id,
                               std::size_t count);

// Whole when within 0.05 of the nearest whole number, else one decimal.
std::string plain_number(float value);
// value × 100 without decimals, then "%".
std::string percentage(float value);

}  // namespace kestrune::ui::field_guide
