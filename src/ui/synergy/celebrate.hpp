#pragma once
// A synergy forming: light bursts at the receiving tower, the discovery recorded in the save, and
// a banner the first time or the synergy's name floating above the tower after.
#include <optional>

#include "engine/prelude.hpp"
#include "kr_sim/sim/sim.hpp"
#include "save/save_data.hpp"
#include "sim_bridge/frame_events.hpp"
#include "ui/theme/ui_assets.hpp"
#include "visuals/vfx/mod/vfx.hpp"

namespace kestrune::ui::synergy {

// Every frame; a formed event whose synergy or towers no longer exist is ignored.
void celebrate_new_synergies(engine::prelude::Res<sim_bridge::FrameEvents> frame,
                             engine::prelude::Res<kr_sim::sim::Sim> sim,
                             std::optional<engine::prelude::Res<theme::UiAssets>> assets,
                             engine::prelude::ResMut<visuals::vfx::Vfx> vfx,
                             engine::prelude::ResMut<save::SaveData> save, engine::prelude::Commands commands);

}  // namespace kestrune::ui::synergy
