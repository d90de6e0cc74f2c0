#pragma once
// Where banners, hit-stop and the finale run in the frame.
#include "engine/app/app.hpp"

namespace kestrune::ui::juice {

// Per frame: announce_waves in the first presentation group before the enemy views, and
// apply_hit_stop in the presentation set unless in trailer mode; animate_banners on its own;
// run_finale before the camera control. HitStop and Finale are the start-up's to insert.
void register_juice(engine::app::App& app);

}  // namespace kestrune::ui::juice
