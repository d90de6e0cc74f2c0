#pragma once
// Where the effect systems run in the frame.
#include "engine/app/app.hpp"

namespace kestrune::visuals::vfx {

// Start-up: build_vfx_assets. Per frame: tick_vfx before SimVisualsSet; after it,
// update_flash_lights_and_debris then build_vfx_meshes; update_particles unordered. Creates
// CameraShake. Needs the render stores (the render plugin or init_render_assets) in the app.
void register_vfx(engine::app::App& app);

}  // namespace kestrune::visuals::vfx
