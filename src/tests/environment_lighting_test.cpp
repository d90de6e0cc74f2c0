/*
 * Checks how a theme's light, an eclipse and weather combine into sun, ambient light, sky and fog.
 * The plain tests give weather_look its two weights directly and compare the blended figures. The
 * Lighting fixture runs the systems in a headless app, where the weights come from the level's
 * modifiers and grow with game time. There the theme look is applied first and the weather goes
 * over it, and weather shows only once a LevelFxState exists.
 */
#include "visuals/environment/lighting.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "config/hex_color.hpp"

namespace kestrune::visuals::environment {
namespace {

using namespace engine::prelude;
using config::parse_hex_color;
using engine::render::Color;

// Compares in sRGB, the space in which the expected mixes are written, and leaves 0.002 a channel
// for conversion rounding.
void expect_color(const Color& got, const Color& want, const char* what) {
  const auto g = got.to_srgba(), w = want.to_srgba();
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(g[i], w[i], 2e-3f) << what << " channel " << i;
}

TEST(WeatherLook, WithoutWeightsItIsTheThemesOwnLook) {
  const ThemePalette desert = theme_palette("desert");
  const WeatherLook look = weather_look(desert, "desert", 0.0f, 0.0f);
  // The theme's 14000 is scaled by 1.15 to 16100 even with both weights at zero, so the later
  // factors build on 1.15.
  EXPECT_FLOAT_EQ(look.sun_illuminance, 14000.0f * 1.15f);
  expect_color(look.sun_color, desert.sun_color, "sun");
  EXPECT_FLOAT_EQ(look.ambient_brightness, 3500.0f);
  const auto ambient = desert.ambient_color.to_srgba();
  expect_color(look.ambient_color,
               Color::srgb(0.6f * ambient[0] + 0.4f, 0.6f * ambient[1] + 0.4f, 0.6f * ambient[2] + 0.4f),
               "ambient 40 % toward white");
  expect_color(look.sky, desert.sky_color, "sky");
  EXPECT_FLOAT_EQ(look.fog_start, 45.0f);
  EXPECT_FLOAT_EQ(look.fog_end, 120.0f);
}

TEST(WeatherLook, EclipseWeatherAndBoth) {
  // Here e is the eclipse weight and w the weather weight. Sun factors multiply: both together
  // give 1.15 × 0.55 × 0.7. Ambient light drops only under the eclipse, from 10 to 9 times the
  // palette's value, and the fog distances move only with the weather, less far on "storm" than on
  // "desert".
  struct Case {
    const char* theme;
    float e, w;
    float sun_factor, ambient_factor, fog_start, fog_end;
    Color sky;
  } cases[] = {
      {"desert", 1, 0, 1.15f * 0.55f, 9.0f, 45, 120, Color::srgb(0, 0, 0)},
      {"desert", 0, 1, 1.15f * 0.7f, 10.0f, 12, 55, Color::srgb(0, 0, 0)},
      {"storm", 0, 1, 1.15f * 0.7f, 10.0f, 36, 110, Color::srgb(0, 0, 0)},
      {"desert", 1, 1, 1.15f * 0.55f * 0.7f, 9.0f, 12, 55, Color::srgb(0, 0, 0)},
  };
  for (const Case& c : cases) {
    const ThemePalette p = theme_palette(c.theme);
    const WeatherLook look = weather_look(p, c.theme, c.e, c.w);
    EXPECT_NEAR(look.sun_illuminance, p.sun_illuminance * c.sun_factor, 0.5f) << c.theme << c.e << c.w;
    EXPECT_NEAR(look.ambient_brightness, p.ambient_brightness * c.ambient_factor, 0.01f) << c.theme;
    EXPECT_FLOAT_EQ(look.fog_start, c.fog_start) << c.theme;
    EXPECT_FLOAT_EQ(look.fog_end, c.fog_end) << c.theme;
  }
  // The sky mixes halfway toward the eclipse sky, 55 % toward the haze (25 % on "storm").
  const auto desert_sky = theme_palette("desert").sky_color.to_srgba();
  const auto eclipse = weather_look(theme_palette("desert"), "desert", 1, 0).sky.to_srgba();
  // Each sky check reads one channel: red against 0.1 for the eclipse, blue against 0.5 for the
  // haze, green against 0.47 on "storm".
  EXPECT_NEAR(eclipse[0], 0.5f * desert_sky[0] + 0.5f * 0.1f, 2e-3f);
  const auto hazed = weather_look(theme_palette("desert"), "desert", 0, 1).sky.to_srgba();
  EXPECT_NEAR(hazed[2], 0.45f * desert_sky[2] + 0.55f * 0.5f, 2e-3f);
  const auto storm_sky = theme_palette("storm").sky_color.to_srgba();
  const auto storm = weather_look(theme_palette("storm"), "storm", 0, 1).sky.to_srgba();
  EXPECT_NEAR(storm[1], 0.75f * storm_sky[1] + 0.25f * 0.47f, 2e-3f);
}

TEST(SunRotation, ShinesDownAlongTheThemesPitch) {
  const ThemePalette fallback = theme_palette("");
  // The light shines along the rotated -z axis. With b at about -0.533, the direction is near
  // (-0.555, -0.508, -0.659): down and toward -x and -z, so the sun itself stands on the +x, +z
  // side.
  const glm::vec3 forward = sun_rotation(fallback) * glm::vec3(0, 0, -1);
  const float b = 0.74f * -0.72f;
  EXPECT_NEAR(forward.x, -std::sin(0.7f) * std::cos(b), 1e-5f);
  EXPECT_NEAR(forward.y, std::sin(b), 1e-5f);
  EXPECT_NEAR(forward.z, -std::cos(0.7f) * std::cos(b), 1e-5f);
}

// Two levels: "desert" with an eclipse for every wave, "storm" with weather during wave 0 only.
std::shared_ptr<const kr_sim::config::GameConfig> two_levels() {
  auto config = std::make_shared<kr_sim::config::GameConfig>();
  for (const char* theme : {"desert", "storm"}) {
    kr_sim::config::LevelConfig level;
    level.map.grid_width = level.map.grid_depth = 4;
    level.map.cell_size = 1.0f;
    level.map.theme = theme;
    level.map.waypoints = {{0, 1}, {3, 1}};
    // Two waves, so that a modifier limited to wave 0 differs from one that holds for the whole
    // level.
    level.waves = {kr_sim::config::WaveConfig{}, kr_sim::config::WaveConfig{}};
    kr_sim::config::LevelModifier modifier;
    // The std::string makes this compare the text; two const char pointers would be compared by
    // address.
    if (std::string(theme) == "desert") {
      // The wave list stays empty here, which leaves the eclipse active even before a wave has
      // started; the fixture tests rely on that.
      modifier.kind.value = kr_sim::config::ModifierKind::Eclipse{0.3f};
    } else {
      modifier.kind.value = kr_sim::config::ModifierKind::TowerRange{0.8f};
      modifier.waves = {0};
    }
    level.modifiers = {modifier};
    config->levels.push_back(level);
  }
  return config;
}

// A headless app with one sun and one camera. The camera is spawned without fog, so the fog the
// tests read was put there by the systems.
class Lighting : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.add_plugins(HeadlessPlugins{});
    // Each update is a fixed quarter second, so fade weights can be worked out by counting frames.
    app_.insert_resource(TimeUpdateStrategy::manual_duration(seconds(0.25)));
    config_ = two_levels();
    app_.insert_resource(state::LoadedConfig{config_});
    app_.insert_resource(state::LevelState{});
    app_.insert_resource(kr_sim::sim::Sim::create(config_, 0, 1));
    app_.init_resource<graphics::ThemeBloom>();
    app_.add_systems(Update, system(apply_theme_lighting, "apply_theme_lighting"));
    // The order matters: apply_theme_lighting writes the plain theme look, so running it last
    // would wipe the weather for that frame.
    app_.add_systems(Update, system(weather_fog, "weather_fog").after(apply_theme_lighting));
    sun_ = app_.world().spawn(engine::render::DirectionalLight{}, Transform{});
    camera_ = app_.world().spawn(input::MainCamera{});
  }
  World& world() { return app_.world(); }
  const engine::render::DirectionalLight& sun() {
    return *world().get<engine::render::DirectionalLight>(sun_);
  }
  // Null while the camera has no fog component, hence the ASSERT_NE before the first use.
  const engine::render::DistanceFog* fog() { return world().get<engine::render::DistanceFog>(camera_); }
  // Stands in for the end of a world build: it inserts the LevelFxState without which no weather
  // is shown.
  void assemble(const char* theme) {
    world().insert_resource(level_fx::start_level_fx_state(theme_palette(theme), theme, 1.0f));
  }

  std::shared_ptr<const kr_sim::config::GameConfig> config_;
  App app_;
  Entity sun_, camera_;
};

TEST_F(Lighting, TheThemeLightsTheSceneOnItsFirstRun) {
  app_.update();
  const ThemePalette desert = theme_palette("desert");
  // Exact comparison works for the sky and sun colours because with zero weights the palette
  // values pass through unmixed.
  EXPECT_EQ(world().resource<engine::render::ClearColor>()->color, desert.sky_color);
  EXPECT_FLOAT_EQ(world().resource<engine::render::AmbientLight>()->brightness, 3500.0f);
  EXPECT_FLOAT_EQ(sun().illuminance, 14000.0f * 1.15f);
  EXPECT_EQ(sun().color, desert.sun_color);
  EXPECT_FLOAT_EQ(world().resource<graphics::ThemeBloom>()->intensity, 0.08f);
  ASSERT_NE(fog(), nullptr);
  EXPECT_FLOAT_EQ(fog()->start, 45.0f);
  EXPECT_FLOAT_EQ(fog()->end, 120.0f);
  EXPECT_FLOAT_EQ(fog()->directional_light_exponent, 20.0f);
  EXPECT_FLOAT_EQ(fog()->directional_light_color.a, 0.25f);
}

TEST_F(Lighting, AnEclipseFadesInOverTheGameClockAndFreezesWhilePaused) {
  app_.update();
  EXPECT_FLOAT_EQ(sun().illuminance, 14000.0f * 1.15f) << "no world yet, no weather";
  assemble("desert");
  app_.update();  // 0.25 s: weight 0.15
  // A weight of 0.15 takes 0.45 × 0.15 = 6.75 % off the sun: 16100 becomes about 15013.
  EXPECT_NEAR(sun().illuminance, 14000.0f * 1.15f * (1.0f - 0.45f * 0.15f), 1.0f);
  world().resource_mut<VirtualTime>()->pause();
  app_.update();
  // A frame that went on fading while paused would darken the sun further and miss this same
  // figure.
  EXPECT_NEAR(sun().illuminance, 14000.0f * 1.15f * (1.0f - 0.45f * 0.15f), 1.0f);
  world().resource_mut<VirtualTime>()->unpause();
  // Twelve frames are 3 s, enough to bring the weight from 0.15 to 1; the sun then stands at 16100
  // × 0.55 = 8855.
  for (int i = 0; i < 12; ++i) app_.update();
  EXPECT_NEAR(sun().illuminance, 14000.0f * 1.15f * 0.55f, 1.0f);
  EXPECT_NEAR(world().resource<engine::render::AmbientLight>()->brightness, 3150.0f, 0.5f);
}

TEST_F(Lighting, ALevelStartUnderAnActiveEclipseKeepsItsLook) {
  assemble("desert");
  for (int i = 0; i < 12; ++i) app_.update();
  ASSERT_NEAR(sun().illuminance, 14000.0f * 1.15f * 0.55f, 1.0f);
  // A restart: the theme lighting resets the look, the world is assembled again.
  world().resource_mut<state::LevelState>()->level = 0;
  app_.update();
  // A fade begun again from zero would show a sun near 16100 here instead of 8855, a visible flash
  // at each restart.
  EXPECT_NEAR(sun().illuminance, 14000.0f * 1.15f * 0.55f, 1.0f) << "the eclipse is put back at once";
  assemble("desert");
  app_.update();
  EXPECT_NEAR(sun().illuminance, 14000.0f * 1.15f * 0.55f, 1.0f);
  EXPECT_NEAR(fog()->color.to_srgba()[0],
              weather_look(theme_palette("desert"), "desert", 1, 0).sky.to_srgba()[0], 2e-3f);
}

TEST_F(Lighting, WeatherOnlyDuringItsWaveOnStorm) {
  // The simulation and LevelState must both name level 1, since the fixture set both up for level
  // 0.
  world().insert_resource(kr_sim::sim::Sim::create(config_, 1, 1));
  world().resource_mut<state::LevelState>()->level = 1;
  assemble("storm");
  for (int i = 0; i < 12; ++i) app_.update();
  // Three seconds pass without a wave and the sun keeps the plain 8625, so the modifier's wave
  // list is respected.
  EXPECT_NEAR(sun().illuminance, 7500.0f * 1.15f, 1.0f) << "no wave runs";
  world().resource_mut<kr_sim::sim::Sim>()->start_wave(0);
  for (int i = 0; i < 12; ++i) app_.update();
  // Once wave 0 runs, the full weather weight gives 8625 × 0.7 = 6037.5.
  EXPECT_NEAR(sun().illuminance, 7500.0f * 1.15f * 0.7f, 1.0f);
  EXPECT_FLOAT_EQ(fog()->start, 36.0f);
  EXPECT_FLOAT_EQ(fog()->end, 110.0f);
}

}  // namespace
}  // namespace kestrune::visuals::environment
