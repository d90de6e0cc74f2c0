#include "graphics/graphics_settings.hpp"

#include <algorithm>

namespace kestrune::graphics {

using namespace engine::prelude;
using engine::render::Camera3d;
using engine::render::DirectionalLight;
using engine::render::ShadowFilter;
using save::QualityLevel;

ShadowQuality shadow_quality(QualityLevel level) {
  switch (level) {
    case QualityLevel::off: return {1024, 1, 90.0f, false, ShadowFilter::Hardware2x2};
    case QualityLevel::low: return {1024, 1, 90.0f, true, ShadowFilter::Gaussian};
    case QualityLevel::medium: return {1024, 2, 30.0f, true, ShadowFilter::Gaussian};
    case QualityLevel::high: return {2048, 2, 30.0f, true, ShadowFilter::Gaussian};
    case QualityLevel::ultra: return {4096, 3, 30.0f, true, ShadowFilter::Gaussian};
  }
  return {};
}

engine::render::CascadeShadowConfig shadow_cascades(const ShadowQuality& quality) {
  return engine::render::build_cascades(quality.cascades, 0.1f, 90.0f, quality.first_far_bound, 0.2f);
}

namespace {

// True when a light exists that the list does not hold; the list is then rebuilt.
bool refresh_seen_lights(Query<Entity, DirectionalLight&>& lights, std::vector<Entity>& seen) {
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
                             Query<Entity, Added<input::MainCamera>> added_cameras,
                             Query<Camera3d&, With<input::MainCamera>> cameras,
                             Query<Entity, DirectionalLight&> lights,
                             ResMut<engine::render::RendererSettings> renderer,
                             Local<std::vector<Entity>> seen_lights) {
  const bool new_light = refresh_seen_lights(lights, *seen_lights);
  if (!new_light && !settings.is_changed() && !bloom.is_changed() && added_cameras.is_empty()) return;

  const ShadowQuality quality = shadow_quality(settings->shadow_quality);
  if (renderer.get().shadow_map_size != quality.map_size) renderer->shadow_map_size = quality.map_size;

  const auto cascades = shadow_cascades(quality);
  for (auto [entity, light] : lights) {
    (void)entity;
    light->shadows_enabled = quality.enabled;
    light->cascades = cascades;
  }
  for (auto camera : cameras) camera->shadow_filter = quality.filter;
}

}  // namespace kestrune::graphics
