/*
 * Sets sun, sky, ambient light, bloom and fog from the theme, then blends them while an eclipse or
 * weather modifier is active. The first system writes the plain look when the level state changes,
 * and the second eases two weights and rewrites the look from the palette. Both write the same
 * lights and resources, so the second has to come after the first for an active blend to survive a
 * level start.
 */
#include "visuals/environment/lighting.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

namespace kestrune::visuals::environment {

using namespace engine::prelude;
using engine::render::Color;

namespace {

const Color eclipse_tint = Color::srgb(0.55f, 0.45f, 0.9f);
const Color eclipse_sky = Color::srgb(0.1f, 0.06f, 0.2f);
const Color haze = Color::srgb(0.82f, 0.68f, 0.5f);
const Color storm_haze = Color::srgb(0.42f, 0.47f, 0.56f);

Color toward_white(const Color& c) { return mix_srgb(c, Color::white(), 0.4f); }

// An index past the end takes the last level: 12 of 10 levels gives index 9. Null means there are
// no levels, and callers must check for it.
const kr_sim::config::LevelConfig* level_of(const state::LoadedConfig& config, std::size_t index) {
  if (config->levels.empty()) return nullptr;
  return &config->levels[std::min(index, config->levels.size() - 1)];
}

}  // namespace

// Blends the sRGB components, alpha included. f is not clamped, so callers keep it within 0 to 1.
Color mix_srgb(const Color& a, const Color& b, float f) {
  const auto sa = a.to_srgba(), sb = b.to_srgba();
  float m[4];
  for (int i = 0; i < 4; ++i) m[i] = sa[i] * (1.0f - f) + sb[i] * f;
  return Color::srgb(m[0], m[1], m[2], m[3]);
}

WeatherLook weather_look(const ThemePalette& p, std::string_view theme, float e, float w) {
  const bool storm = theme == "storm";
  const Color& mist = storm ? storm_haze : haze;
  const float k = storm ? 0.25f : 0.55f;
  // Storm takes its own fog distances as the target, so its fog changes colour but never moves.
  const float s = storm ? p.fog_start : 12.0f, t = storm ? p.fog_end : 55.0f;
  WeatherLook look;
  // The dimming factors multiply: with both effects full, 0.55 times 0.7 leaves 38.5 percent of
  // the theme's usual light.
  look.sun_illuminance = p.sun_illuminance * 1.15f * (1.0f - 0.45f * e) * (1.0f - 0.3f * w);
  look.sun_color = mix_srgb(mix_srgb(p.sun_color, eclipse_tint, 0.55f * e), mist, 0.3f * w);
  look.ambient_brightness = p.ambient_brightness * 10.0f * (1.0f - 0.1f * e);
  look.ambient_color = mix_srgb(toward_white(p.ambient_color), eclipse_tint, 0.5f * e);
  look.sky = mix_srgb(mix_srgb(p.sky_color, eclipse_sky, 0.5f * e), mist, k * w);
  // A fog start of 40 with w at 0.5 moves halfway to 12, which is 26.
  look.fog_start = p.fog_start - (p.fog_start - s) * w;
  look.fog_end = p.fog_end - (p.fog_end - t) * w;
  return look;
}

glm::quat sun_rotation(const ThemePalette& palette) {
  // The right factor applies first: the sun is pitched, then turned about the vertical axis.
  return glm::angleAxis(0.7f, glm::vec3(0, 1, 0)) *
         glm::angleAxis(palette.sun_pitch * 0.74f, glm::vec3(1, 0, 0));
}

void apply_theme_lighting(
    Commands commands, Res<state::LoadedConfig> config, Res<state::LevelState> level,
    ResMut<graphics::ThemeBloom> bloom, Query<engine::render::DirectionalLight&, Transform&> suns,
    Query<Entity, Optional<engine::render::DistanceFog&>, With<input::MainCamera>> cameras,
    std::optional<ResMut<engine::render::ClearColor>> clear,
    std::optional<ResMut<engine::render::AmbientLight>> ambient) {
  if (!level.is_changed()) return;
  const auto* current = level_of(*config, level->level);
  if (!current) return;
  const ThemePalette p = theme_palette(current->map.theme);
  // Written in place where they exist, so later systems of this frame see the new look.
  const engine::render::ClearColor sky{p.sky_color};
  if (clear) {
    **clear = sky;
  } else {
    commands.insert_resource(sky);
  }
  const engine::render::AmbientLight light{toward_white(p.ambient_color), p.ambient_brightness * 10.0f};
  if (ambient) {
    **ambient = light;
  } else {
    commands.insert_resource(light);
  }
  for (auto [sun, transform] : suns) {
    sun->color = p.sun_color;
    sun->illuminance = p.sun_illuminance * 1.15f;
    *transform = Transform::from_rotation(sun_rotation(p));
  }
  if (!(bloom.get().intensity == p.bloom_intensity)) bloom->intensity = p.bloom_intensity;
  engine::render::DistanceFog fog;
  fog.color = p.sky_color;
  fog.directional_light_color = p.sun_color;
  fog.directional_light_color.a = 0.25f;
  fog.directional_light_exponent = 20.0f;
  fog.start = p.fog_start;
  fog.end = p.fog_end;
  for (auto [camera, current] : cameras) {
    // A camera that already has fog is updated in place; one without gets the component through a
    // queued insert.
    if (current) {
      *current = fog;
    } else {
      commands.entity(camera).insert(fog);
    }
  }
}

void weather_fog(Res<Time> time, Res<kr_sim::sim::Sim> sim, std::optional<Res<level_fx::LevelFxState>> fx,
                 Res<state::LevelState> level, Query<engine::render::DirectionalLight&> suns,
                 Query<engine::render::DistanceFog&, With<input::MainCamera>> fogs,
                 std::optional<ResMut<engine::render::ClearColor>> clear,
                 std::optional<ResMut<engine::render::AmbientLight>> ambient, Local<WeatherBlend> blend) {
  if (!fx) return;
  bool eclipse = false, weather = false;
  // Several modifiers of one kind count once, since only a flag is kept.
  for (const auto& modifier : sim->level().modifiers) {
    const bool active = sim->modifier_active(modifier);
    eclipse |= active && std::holds_alternative<kr_sim::config::ModifierKind::Eclipse>(modifier.kind.value);
    weather |=
        active && std::holds_alternative<kr_sim::config::ModifierKind::TowerRange>(modifier.kind.value);
  }
  // A full blend takes about 1.7 seconds in either direction.
  const float step = time->delta_secs() * 0.6f;
  const float e = eclipse ? std::min(blend->eclipse + step, 1.0f) : std::max(blend->eclipse - step, 0.0f);
  const float w = weather ? std::min(blend->weather + step, 1.0f) : std::max(blend->weather - step, 0.0f);
  const std::string& theme = (*fx)->theme;
  // The theme lighting resets the look on every level start; an active look is put back then.
  const bool world_changed = level.is_changed() || (*fx).is_changed();
  // The clamps land exactly on 0 or 1, so the equality tests hold once a blend has settled and the
  // writes stop.
  if (e == blend->eclipse && w == blend->weather && theme == blend->last_theme && !world_changed) return;
  blend->eclipse = e;
  blend->weather = w;
  if (theme != blend->last_theme) blend->last_theme = theme;

  // Computed from the palette each time, not from the current lights, so repeated blending cannot
  // drift.
  const WeatherLook look = weather_look(theme_palette(theme), theme, e, w);
  for (auto sun : suns) {
    sun->illuminance = look.sun_illuminance;
    sun->color = look.sun_color;
  }
  if (ambient) {
    (*ambient)->brightness = look.ambient_brightness;
    (*ambient)->color = look.ambient_color;
  }
  if (clear) (*clear)->color = look.sky;
  for (auto fog : fogs) {
    fog->color = look.sky;
    fog->start = look.fog_start;
    fog->end = look.fog_end;
  }
}

}  // namespace kestrune::visuals::environment
