#pragma once
// The per-frame start of the effect system, before the presentation writes this frame's effects.
#include "visuals/environment/camera_shake.hpp"
#include "visuals/vfx/mod/vfx.hpp"

#include "save/save_data.hpp"

#include "engine/ecs/system_param.hpp"
#include "engine/time/time.hpp"

#include <optional>

namespace kestrune::visuals::vfx {

// Sets the density from the effects setting, clears the one-frame sprites and beams, ages the
// pools and trails by the frame clock and hands the collected shake to the camera (at most 0.6
// per frame, trauma at most 1).
void tick_vfx(engine::ecs::Res<engine::time::Time> time,
              std::optional<engine::ecs::Res<save::GameSettings>> settings, engine::ecs::ResMut<Vfx> vfx,
              engine::ecs::ResMut<environment::CameraShake> camera_shake);

}  // namespace kestrune::visuals::vfx
