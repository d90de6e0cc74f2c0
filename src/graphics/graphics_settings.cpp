/*
 * Derives shadow and effect values from the settings in plain functions, then writes them to the
 * renderer, lights and cameras in apply_graphics_settings. A single trigger is enough to run the
 * whole body of that system, so a new light or camera gets the same values as the old ones. The
 * list of seen lights carries over between runs; camera effects travel as a PostEffects whose
 * empty members mean removal.
 */
#include "graphics/graphics_settings.hpp"

#include <algorithm>

namespace kestrune::graphics {

using namespace engine::prelude;
using engine::render::Camera3d;
using engine::render::DirectionalLight;
using engine::render::ShadowFilter;
using save::QualityLevel;

// A row gives map size, cascade count, end of the first cascade, whether shadows are on, and the
// filter. Off still names one cascade, so the lights receive a cascade setup even while their
// shadows are disabled.
ShadowQuality shadow_quality(QualityLevel level) {
  switch (level) {
    case QualityLevel::off: return {1024, 1, 90.0f, false, ShadowFilter::Hardware2x2};
    case QualityLevel::low: return {1024, 1, 90.0f, true, ShadowFilter::Gaussian};
    case QualityLevel::medium: return {1024, 2, 30.0f, true, ShadowFilter::Gaussian};
    case QualityLevel::high: return {2048, 2, 30.0f, true, ShadowFilter::Gaussian};
    case QualityLevel::ultra: return {4096, 3, 30.0f, true, ShadowFilter::Gaussian};
  }
  // Reached only by a value outside the listed levels; the defaults equal the off row.
  return {};
}

engine::render::CascadeShadowConfig shadow_cascades(const ShadowQuality& quality) {
  // Medium has 2 cascades, the first ending at 30 and the second reaching 90; low has one, whose
  // bound of 90 is already the far end.
  return engine::render::build_cascades(quality.cascades, 0.1f, 90.0f, quality.first_far_bound, 0.2f);
}

bool wants_depth_prepass(const save::GameSettings& settings) {
  return settings.ambient_occlusion != QualityLevel::off || settings.contact_shadows;
}

engine::render::PostEffects camera_effects(const save::GameSettings& settings, float bloom_intensity) {
  namespace r = engine::render;
  r::PostEffects effects;
  // A mode fills at most one of fxaa, smaa and taa; the others stay empty and are thereby taken
  // off the camera.
  switch (settings.anti_aliasing) {
    case save::AntiAliasing::off: break;
    case save::AntiAliasing::fxaa:
      effects.fxaa = r::Fxaa{true, r::Sensitivity::High, r::Sensitivity::High};
      break;
    case save::AntiAliasing::smaa: effects.smaa = r::Smaa{r::SmaaPreset::High}; break;
    case save::AntiAliasing::smaa_ultra: effects.smaa = r::Smaa{r::SmaaPreset::Ultra}; break;
    case save::AntiAliasing::taa: effects.taa = r::TemporalAntiAliasing{true}; break;
  }
  if (settings.motion_blur) effects.motion_blur = r::MotionBlur{0.5f, 2};
  if (settings.sharpening != save::Sharpening::off) {
    const float strength = settings.sharpening == save::Sharpening::low ? 0.3f : 0.6f;
    effects.sharpening = r::ContrastAdaptiveSharpening{true, strength, false};
  }
  // Off must be kept out here, because subtracting 1 from it would give no occlusion level.
  if (settings.ambient_occlusion != QualityLevel::off) {
    // The quality levels after Off line up with the occlusion's own.
    const auto quality = static_cast<r::SsaoQuality>(static_cast<int>(settings.ambient_occlusion) - 1);
    effects.ambient_occlusion = r::ScreenSpaceAmbientOcclusion{quality, 0.7285f, 0.25f};
  }
  if (settings.contact_shadows) effects.contact_shadows = r::ContactShadows{16, 0.1f, 0.3f};
  if (settings.bloom) {
    r::Bloom bloom;
    // An intensity of 0 still creates the bloom, so its presence follows the setting and its
    // strength the theme.
    bloom.intensity = bloom_intensity;
    bloom.low_frequency_boost = 0.7f;
    bloom.low_frequency_boost_curvature = 0.95f;
    bloom.high_pass_frequency = 1.0f;
    bloom.prefilter_threshold = 0.0f;
    bloom.prefilter_threshold_softness = 0.0f;
    bloom.composite_mode = r::BloomCompositeMode::EnergyConserving;
    bloom.max_mip_dimension = 512;
    bloom.scale = {1.0f, 1.0f};
    effects.bloom = bloom;
  }
  return effects;
}

namespace {

// Present means on: each effect is inserted (replacing) or removed.
template <class T>
void insert_or_remove(engine::ecs::EntityCommands& entity, const std::optional<T>& effect) {
  if (effect)
    entity.insert(*effect);
  else
    entity.remove<T>();
}

void apply_camera_effects(Commands& commands, Entity camera, const engine::render::PostEffects& effects,
                          bool remove_prepass) {
  namespace r = engine::render;
  auto entity = commands.entity(camera);
  // Commands are applied in order, so all three go first and the chosen one is then added; the
  // other way round, the removal would strip it again.
  entity.remove<r::Fxaa>().remove<r::Smaa>().remove<r::TemporalAntiAliasing>();
  if (effects.fxaa) entity.insert(*effects.fxaa);
  if (effects.smaa) entity.insert(*effects.smaa);
  if (effects.taa) entity.insert(*effects.taa);
  insert_or_remove(entity, effects.motion_blur);
  // The caller asks for this only when neither temporal anti-aliasing nor motion blur is wanted,
  // as both rely on this prepass.
  if (remove_prepass) entity.remove<r::MotionVectorPrepass>();
  insert_or_remove(entity, effects.sharpening);
  insert_or_remove(entity, effects.ambient_occlusion);
  insert_or_remove(entity, effects.contact_shadows);
  insert_or_remove(entity, effects.bloom);
}

// True when a light exists that the list does not hold; the list is then rebuilt.
bool refresh_seen_lights(Query<Entity, DirectionalLight&>& lights, std::vector<Entity>& seen) {
  // Say A and B are listed while B and C exist: C is unseen, the list becomes B, C and the result
  // is true. If only B exists, no light needs setting up, so A stays listed until the next
  // rebuild.
  bool unseen = false;
  for (auto [entity, light] : lights) {
    (void)light;
    if (std::find(seen.begin(), seen.end(), entity) == seen.end()) unseen = true;
  }
  if (!unseen) return false;
  seen.clear();
  for (auto [entity, light] : lights) {
    (void)light;
    seen.push_back(entity);
  }
  return true;
}

}  // namespace

void apply_graphics_settings(Res<save::GameSettings> settings, Res<ThemeBloom> bloom,
                             Query<Entity, Added<input::MainCamera>> added_cameras, MainCameras cameras,
                             Query<Entity, DirectionalLight&> lights,
                             ResMut<engine::render::RendererSettings> renderer,
                             Local<std::vector<Entity>> seen_lights, Commands commands) {
  // Called before the test and not inside it: if a settings change skipped this call, a light new
  // in the same run would trigger another full pass next time.
  const bool new_light = refresh_seen_lights(lights, *seen_lights);
  if (!new_light && !settings.is_changed() && !bloom.is_changed() && added_cameras.is_empty()) return;

  const ShadowQuality quality = shadow_quality(settings->shadow_quality);
  if (renderer.get().shadow_map_size != quality.map_size) renderer->shadow_map_size = quality.map_size;
  const bool prepass = wants_depth_prepass(*settings);
  if (renderer.get().depth_prepass != prepass) renderer->depth_prepass = prepass;

  const auto cascades = shadow_cascades(quality);
  for (auto [entity, light] : lights) {
    (void)entity;
    light->shadows_enabled = quality.enabled;
    light->contact_shadows_enabled = settings->contact_shadows;
    light->cascades = cascades;
  }

  const auto effects = camera_effects(*settings, bloom->intensity);
  const bool no_motion = !effects.taa && !effects.motion_blur;
  // taa is what the camera holds before this run's commands apply, so it still shows that the
  // anti-aliasing is about to be removed.
  for (auto [entity, camera, taa] : cameras) {
    if (camera.get().shadow_filter != quality.filter) camera->shadow_filter = quality.filter;
    // A camera that had temporal anti-aliasing keeps its prepass only while something needs it.
    apply_camera_effects(commands, entity, effects, no_motion && (settings.is_changed() || taa != nullptr));
  }
}

}  // namespace kestrune::graphics
