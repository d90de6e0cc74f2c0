#pragma once
// The keep and the gate alive: the portal flaring when an enemy comes out, mist and sparks
// around it, the braziers burning, smoke and fire on the keep as lives run low, a red flash and
// dust at every leak; lights that flicker and banners that sway.
#include <glm/gtc/quaternion.hpp>

#include "engine/prelude.hpp"
#include "engine/render/light.hpp"
#include "kr_sim/sim/sim.hpp"
#include "sim_bridge/frame_events.hpp"
#include "state/resources.hpp"
#include "visuals/landmarks/components.hpp"
#include "visuals/vfx/mod/vfx.hpp"

namespace kestrune::visuals::landmarks {

// The bursts of the landmark effects.
vfx::EmitterSpec portal_mist();
vfx::EmitterSpec spawn_sparks();
vfx::EmitterSpec brazier_flame();
vfx::EmitterSpec brazier_ember();
vfx::EmitterSpec keep_smoke();
vfx::EmitterSpec damage_fire();
vfx::EmitterSpec hit_dust();

// How many of the keep's damage points smoke at lives fraction `f` (all below 0.34).
std::size_t smoking_points(float f, std::size_t points);
// A light's intensity at time `t`: between 0.64 and 1 times `base`.
float flicker_intensity(float base, float phase, float t);
// A banner's rotation at time `t`: a sway about +Y after a nod about +X.
glm::quat sway_rotation(float phase, float t);

// Per-frame, inside the presentation's set.
void update_landmark_fx(engine::prelude::Res<engine::prelude::Time> time,
                        engine::prelude::Res<sim_bridge::FrameEvents> frame, engine::prelude::Res<kr_sim::sim::Sim> sim,
                        engine::prelude::Res<state::HudStats> hud, engine::prelude::ResMut<vfx::Vfx> vfx,
                        engine::prelude::Query<GateFx&> gates, engine::prelude::Query<KeepFx&> keeps);

void animate_lights_and_banners(engine::prelude::Res<engine::prelude::Time> time,
                                engine::prelude::Query<engine::render::PointLight&, const Flicker&> lights,
                                engine::prelude::Query<engine::prelude::Transform&, const Sway&> banners);

void register_landmarks(engine::app::App& app);

}  // namespace kestrune::visuals::landmarks
