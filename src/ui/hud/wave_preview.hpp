#pragma once
// The row that previews the next wave: its enemy kinds with their traits and counts, or that the
// last wave is underway; rebuilt only when the level or the next wave changes.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "engine/prelude.hpp"
#include "kr_sim/config/game_config.hpp"
#include "state/resources.hpp"
#include "ui/hud/markers.hpp"
#include "ui/theme/ui_assets.hpp"

namespace kestrune::ui::hud {

// Enemy id to the number the wave brings on that level after its mix, ids in byte order.
std::map<std::string, std::size_t> wave_enemy_counts(const kr_sim::config::LevelConfig& level,
                                                     const kr_sim::config::WaveConfig& wave);

using PreviewKey = std::pair<std::size_t, std::size_t>;  // level index, next wave index

void update_wave_preview(engine::prelude::Commands commands, engine::prelude::Res<state::WaveStatus> waves,
                         engine::prelude::Res<state::LevelState> level,
                         engine::prelude::Res<state::LoadedConfig> config,
                         engine::prelude::Res<theme::UiAssets> assets,
                         engine::prelude::Query<engine::prelude::Entity, engine::prelude::With<WavePreviewRow>> rows,
                         engine::prelude::Local<std::optional<PreviewKey>> key);

}  // namespace kestrune::ui::hud
