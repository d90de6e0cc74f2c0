#pragma once
// The guide's panel: a header with the level's summary and the close button, the roster list with
// the two general pages, and the column the shown page fills; rebuilt only when asked to.
#include <cstddef>

#include "engine/prelude.hpp"
#include "kr_sim/config/game_config.hpp"
#include "kr_sim/sim/sim.hpp"
#include "save/save_data.hpp"
#include "state/resources.hpp"
#include "ui/field_guide/field_guide.hpp"
#include "ui/theme/ui_assets.hpp"

namespace kestrune::ui::field_guide {

// The full-window backdrop; its display alone shows or hides the guide.
struct GuideBackdrop {};
// The framed panel whose children are rebuilt.
struct GuidePanel {};
// The roster list and the page column, which the wheel scrolls.
struct GuideScroll {};
// The column the shown page fills.
struct GuidePageColumn {};

// Normal under a challenge or outside the campaign, else the level state's difficulty.
const kr_sim::config::DifficultyConfig& guide_difficulty(const kr_sim::config::GameConfig& config,
                                                         const state::LevelState& level);

// The difficulty's health factor times the level's own.
float guide_hp_mult(const kr_sim::config::DifficultyConfig& difficulty, const kr_sim::config::LevelConfig& level);

struct SynergyCount {
  std::size_t discovered = 0;  // configured synergies whose id the save holds exactly
  std::size_t total = 0;
};
SynergyCount synergy_count(const kr_sim::config::GameConfig& config, const save::SaveData& save);

// While open and dirty: clears dirty and spawns the panel's content again.
void build_guide_panel(engine::prelude::ResMut<FieldGuide> guide,
                       engine::prelude::Query<engine::prelude::Entity, engine::prelude::With<GuidePanel>> panels,
                       engine::prelude::Res<kr_sim::sim::Sim> sim, engine::prelude::Res<state::LevelState> level,
                       engine::prelude::Res<theme::UiAssets> assets, engine::prelude::Res<save::SaveData> save,
                       engine::prelude::Commands commands);

}  // namespace kestrune::ui::field_guide
