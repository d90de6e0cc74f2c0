#pragma once
// The sixteen rewritten texts of the HUD and the stat block of a tower.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/diagnostics/frame_time.hpp"
#include "engine/prelude.hpp"
#include "engine/ui/style.hpp"
#include "engine/ui/text.hpp"
#include "kr_sim/config/attack.hpp"
#include "kr_sim/config/game_config.hpp"
#include "kr_sim/sim/commands.hpp"
#include "save/save_data.hpp"
#include "state/resources.hpp"
#include "towers/tower.hpp"
#include "ui/actions/action_state.hpp"
#include "ui/hud/markers.hpp"

namespace kestrune::ui::hud {

// The stat lines of a tower, joined with "\n".
std::string tower_stat_lines(float damage, float range, float fire_rate, float splash, float slow, bool flying,
                             const kr_sim::config::AttackKind& attack);

using SelectedTowerTexts = towers::Tower;

// "Level 2/5", "Marksman Veteran · Level 4/5 · Map limit", "Marksman Champion · Max level".
std::string tower_level_line(const kr_sim::config::GameConfig& config, const SelectedTowerTexts& tower);
// The gains of the next upgrade, or "" when the tower cannot be upgraded now.
std::string upgrade_preview(const kr_sim::config::GameConfig& config, const SelectedTowerTexts& tower);

struct HudTextInputs {
  const state::HudStats& stats;
  const state::WaveStatus& waves;
  const state::LevelState& level;
  const kr_sim::config::GameConfig& config;
  float speed = 1.0f;
  bool show_fps = false;
  float fps = 60.0f;
  const SelectedTowerTexts* tower = nullptr;
  bool sale_pending = false;  // a sale of the selected tower waits for its confirmation
};

std::string hud_text(HudTextKind kind, const HudTextInputs& in);

// A pending sale of `tower` is shown as such for 2.5 s after its first press.
bool sale_pending(const SellConfirm& confirm, std::uint32_t tower, engine::time::Duration now);

void update_hud_texts(engine::prelude::Res<state::HudStats> stats, engine::prelude::Res<state::WaveStatus> waves,
                      engine::prelude::Res<state::LevelState> level,
                      engine::prelude::Res<state::LoadedConfig> config,
                      engine::prelude::Res<state::GameSpeed> speed,
                      engine::prelude::Res<save::GameSettings> settings,
                      engine::prelude::Res<state::SelectedEntity> selected,
                      engine::prelude::Query<const towers::Tower&> towers,
                      std::optional<engine::prelude::Res<engine::diagnostics::FrameTimeDiagnostics>> diagnostics,
                      engine::prelude::ResMut<state::FpsCounter> fps,
                      engine::prelude::Res<engine::time::RealTime> time,
                      engine::prelude::Query<const HudText&, engine::ui::Text&> texts,
                      engine::prelude::Res<SellConfirm> confirm);

}  // namespace kestrune::ui::hud
