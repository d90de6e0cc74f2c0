#pragma once
// The graphics settings turned into renderer state: shadows of the directional lights and the
// main camera's effects.
#include <cstdint>
#include <vector>

#include "engine/prelude.hpp"
#include "engine/render/light.hpp"
#include "engine/render/post.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/renderer.hpp"
#include "graphics/theme_bloom.hpp"
#include "input/main_camera.hpp"
#include "save/save_data.hpp"

namespace kestrune::graphics {

// One row of the shadow table.
struct ShadowQuality {
  std::uint32_t map_size = 1024;
  std::uint32_t cascades = 1;
  float first_far_bound = 90.0f;
  bool enabled = false;
  engine::render::ShadowFilter filter = engine::render::ShadowFilter::Hardware2x2;
  bool operator==(const ShadowQuality&) const = default;
};

ShadowQuality shadow_quality(save::QualityLevel level);

// The cascades of a row: from 0.1 to 90 with an overlap of 0.2.
engine::render::CascadeShadowConfig shadow_cascades(const ShadowQuality& quality);

// The main camera's effects for the settings, with the theme's bloom intensity. The motion-vector
// prepass is never asked for: temporal anti-aliasing and motion blur bring their own.
engine::render::PostEffects camera_effects(const save::GameSettings& settings, float bloom_intensity);

// Whether the renderer lays down the scene's depth before shading it. Only when an effect reads
// that depth before shading (ambient occlusion, contact shadows) does it come free; otherwise it
// is a second pass over every opaque triangle, which on a software rasteriser costs more than
// the shading it saves.
bool wants_depth_prepass(const save::GameSettings& settings);

using MainCameras =
    engine::prelude::Query<engine::prelude::Entity, engine::render::Camera3d&,
                           engine::prelude::Optional<const engine::render::TemporalAntiAliasing&>,
                           engine::prelude::With<input::MainCamera>>;

// Runs when the settings or the theme's bloom changed, a main camera was added, or a directional
// light appeared that it has not seen; sets the shadow-map size and the depth prepass, every directional light's
// shadows, contact shadows and cascades, and the main camera's shadow filtering and effects.
void apply_graphics_settings(
    engine::prelude::Res<save::GameSettings> settings, engine::prelude::Res<ThemeBloom> bloom,
    engine::prelude::Query<engine::prelude::Entity, engine::prelude::Added<input::MainCamera>> added_cameras,
    MainCameras cameras,
    engine::prelude::Query<engine::prelude::Entity, engine::render::DirectionalLight&> lights,
    engine::prelude::ResMut<engine::render::RendererSettings> renderer,
    engine::prelude::Local<std::vector<engine::prelude::Entity>> seen_lights,
    engine::prelude::Commands commands);

}  // namespace kestrune::graphics
