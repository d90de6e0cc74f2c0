#pragma once
// The light of the level's theme, and the eclipse and weather looks blended over it while those
// modifiers are active.
#include <optional>
#include <string>

#include "engine/prelude.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/render_plugin.hpp"
#include "graphics/theme_bloom.hpp"
#include "input/main_camera.hpp"
#include "kr_sim/sim/sim.hpp"
#include "state/resources.hpp"
#include "visuals/level_fx/level_fx_state.hpp"
#include "visuals/mod/palette.hpp"

namespace kestrune::visuals::environment {

// a * (1 - f) + b * f on the sRGB channels, alpha included.
engine::render::Color mix_srgb(const engine::render::Color& a, const engine::render::Color& b, float f);

// The theme's look, blended toward the eclipse by `eclipse` and the weather by `weather` (0 to 1).
struct WeatherLook {
  engine::render::Color sun_color;
  float sun_illuminance = 0.0f;
  engine::render::Color ambient_color;
  float ambient_brightness = 0.0f;
  engine::render::Color sky;  // clear colour and fog colour
  float fog_start = 0.0f, fog_end = 0.0f;
};
WeatherLook weather_look(const ThemePalette& palette, std::string_view theme, float eclipse, float weather);

// The sun's rotation: yaw 0.7, pitch 0.74 times the palette's, Y then X.
glm::quat sun_rotation(const ThemePalette& palette);

// Whenever LevelState changes (and at first): clear colour, ambient light, every sun, the theme's
// bloom and the main cameras' fog.
void apply_theme_lighting(
    engine::prelude::Commands commands, engine::prelude::Res<state::LoadedConfig> config,
    engine::prelude::Res<state::LevelState> level, engine::prelude::ResMut<graphics::ThemeBloom> bloom,
    engine::prelude::Query<engine::render::DirectionalLight&, engine::prelude::Transform&> suns,
    engine::prelude::Query<engine::prelude::Entity, engine::prelude::Optional<engine::render::DistanceFog&>,
                           engine::prelude::With<input::MainCamera>>
        cameras,
    std::optional<engine::prelude::ResMut<engine::render::ClearColor>> clear,
    std::optional<engine::prelude::ResMut<engine::render::AmbientLight>> ambient);

// Kept between frames by weather_fog.
struct WeatherBlend {
  float eclipse = 0.0f;
  float weather = 0.0f;
  std::string last_theme;
};

// Eases the two weights on the game clock and, when they move or the world changes, lights the
// scene with the blended look.
void weather_fog(
    engine::prelude::Res<engine::prelude::Time> time, engine::prelude::Res<kr_sim::sim::Sim> sim,
    std::optional<engine::prelude::Res<level_fx::LevelFxState>> fx,
    engine::prelude::Res<state::LevelState> level,
    engine::prelude::Query<engine::render::DirectionalLight&> suns,
    engine::prelude::Query<engine::render::DistanceFog&, engine::prelude::With<input::MainCamera>> fogs,
    std::optional<engine::prelude::ResMut<engine::render::ClearColor>> clear,
    std::optional<engine::prelude::ResMut<engine::render::AmbientLight>> ambient,
    engine::prelude::Local<WeatherBlend> blend);

}  // namespace kestrune::visuals::environment
