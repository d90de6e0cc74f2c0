#pragma once
// The look of a level's theme: ground, sky, sun and ambient colours, glow, liquid, caustics, and
// the light and fog numbers. Colours are the parsed config colours (sRGB literals).
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/render/color.hpp"

namespace kestrune::visuals {

enum class LiquidKind : std::uint8_t { Water = 0, Lava = 1, Clouds = 2 };

struct PaletteLiquid {
  engine::render::Color color;  // alpha is the plane material's
  LiquidKind kind = LiquidKind::Water;
};

struct PaletteCaustics {
  engine::render::Color color;
  float strength = 0.0f;
};

struct ThemePalette {
  engine::render::Color ground_color;
  engine::render::Color ground_dark_color;
  engine::render::Color ground_patch_color;
  engine::render::Color dirt_color;
  engine::render::Color rock_color;
  engine::render::Color accent_color;
  engine::render::Color sky_color;
  engine::render::Color sun_color;
  engine::render::Color ambient_color;
  std::optional<engine::render::Color> glow_color;
  std::optional<PaletteLiquid> liquid;
  std::optional<PaletteCaustics> caustics;
  float sun_illuminance = 10500.0f;
  float sun_pitch = -0.72f;
  float ambient_brightness = 300.0f;
  float bloom_intensity = 0.12f;
  float fog_start = 45.0f;
  float fog_end = 120.0f;
  float terrain_param = 0.32f;
  std::uint8_t blocked_relief = 0;  // 0 flat, 1 basins, 2 chasms
};

// The palette of a theme id, compared exactly; any other id, "verdant" and "" included, gets the
// default look. Pure and allocation-free.
ThemePalette theme_palette(std::string_view theme);

}  // namespace kestrune::visuals
