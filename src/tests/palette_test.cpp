/*
 * Checks the lookup from a theme id to its palette of colours, light, fog and optional effects.
 * Helpers compare two palettes bit for bit, which the fallback and repeatability tests use to
 * treat a palette as one value. A table then goes through the themes for the parts that may be
 * absent, such as liquid and glow, and the last test samples single values from several themes.
 */
#include "visuals/mod/palette.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "config/hex_color.hpp"

namespace kestrune::visuals {
namespace {

using config::parse_hex_color;
using engine::render::Color;

// Differs from == in two ways: 0.0 and -0.0 count as different, and a NaN equals another NaN with
// the same bits.
bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same_bits(const Color& a, const Color& b) {
  return same_bits(a.r, b.r) && same_bits(a.g, b.g) && same_bits(a.b, b.b) && same_bits(a.a, b.a);
}

// Every field, bit for bit.
bool identical(const ThemePalette& a, const ThemePalette& b) {
  // Entry i here is compared with entry i of the second list, so both must name the fields in the
  // same order. A new colour field is ignored until it is added to both lists and the loop bound
  // is raised from 9.
  const Color* ca[] = {&a.ground_color, &a.ground_dark_color, &a.ground_patch_color,
                       &a.dirt_color,   &a.rock_color,        &a.accent_color,
                       &a.sky_color,    &a.sun_color,         &a.ambient_color};
  const Color* cb[] = {&b.ground_color, &b.ground_dark_color, &b.ground_patch_color,
                       &b.dirt_color,   &b.rock_color,        &b.accent_color,
                       &b.sky_color,    &b.sun_color,         &b.ambient_color};
  for (int i = 0; i < 9; ++i)
    if (!same_bits(*ca[i], *cb[i])) return false;
  // Presence is compared before content, so once a holds a value the next line can dereference b
  // as well. The liquid and caustics checks follow the same order.
  if (a.glow_color.has_value() != b.glow_color.has_value()) return false;
  if (a.glow_color && !same_bits(*a.glow_color, *b.glow_color)) return false;
  if (a.liquid.has_value() != b.liquid.has_value()) return false;
  if (a.liquid && (!same_bits(a.liquid->color, b.liquid->color) || a.liquid->kind != b.liquid->kind))
    return false;
  if (a.caustics.has_value() != b.caustics.has_value()) return false;
  if (a.caustics && (!same_bits(a.caustics->color, b.caustics->color) ||
                     !same_bits(a.caustics->strength, b.caustics->strength)))
    return false;
  // Paired by position with the list below, under the same rule as the colours; the loop bound of
  // 7 must match.
  const float na[] = {a.sun_illuminance, a.sun_pitch, a.ambient_brightness, a.bloom_intensity,
                      a.fog_start,       a.fog_end,   a.terrain_param};
  const float nb[] = {b.sun_illuminance, b.sun_pitch, b.ambient_brightness, b.bloom_intensity,
                      b.fog_start,       b.fog_end,   b.terrain_param};
  for (int i = 0; i < 7; ++i)
    if (!same_bits(na[i], nb[i])) return false;
  return a.blocked_relief == b.blocked_relief;
}

// The table of cases further down repeats these fourteen ids by hand, so a new theme has to be
// added in both places.
const char* const themes[] = {"sky",       "hell",  "void",  "swamp",   "ruins",   "sunken", "verdant",
                              "graveyard", "frost", "storm", "volcano", "crystal", "desert", "canyon"};

TEST(ThemePalette, UnknownIdsGetTheDefaultLook) {
  const ThemePalette fallback = theme_palette("no such theme");
  // "verdant" is a real theme whose look is also the default. The others show that the match is
  // exact: a different case, one letter fewer or one letter more all miss "graveyard".
  for (const char* id : {"verdant", "", "Graveyard", "graveyar", "graveyards", "SKY"}) {
    EXPECT_TRUE(identical(theme_palette(id), fallback)) << id;
  }
  // Without this, a lookup that gave the default for every id would pass the loop above.
  EXPECT_FALSE(identical(theme_palette("graveyard"), fallback));
  EXPECT_EQ(fallback.ground_color, parse_hex_color("#4A6B30"));
  EXPECT_EQ(fallback.accent_color, parse_hex_color("#C8FF7A"));
  EXPECT_EQ(fallback.sun_illuminance, 10500.0f);
  EXPECT_EQ(fallback.sun_pitch, -0.72f);
  EXPECT_EQ(fallback.fog_start, 45.0f);
  EXPECT_EQ(fallback.fog_end, 120.0f);
}

TEST(ThemePalette, RepeatedCallsAreBitIdentical) {
  // The second call passes a std::string, so the characters and not the pointer must decide the
  // result.
  for (const char* id : themes)
    EXPECT_TRUE(identical(theme_palette(id), theme_palette(std::string(id)))) << id;
}

TEST(ThemePalette, LiquidsCausticsGlowsAndReliefsPerTheme) {
  struct Case {
    const char* theme;
    const char* liquid;  // nullptr: none; "" white
    // alpha and kind are read only when liquid is set, so rows without one carry 0 and {} as
    // fillers.
    float alpha;
    LiquidKind kind;
    const char* glow;
    bool caustics;
    std::uint8_t relief;
  } cases[] = {
      {"sky", "", 0.95f, LiquidKind::Clouds, nullptr, false, 2},
      {"hell", "", 1.0f, LiquidKind::Lava, "#FF4A14", false, 1},
      {"void", nullptr, 0, {}, "#22D3EE", false, 0},
      {"swamp", "#26301E", 0.92f, LiquidKind::Water, nullptr, false, 1},
      {"ruins", nullptr, 0, {}, nullptr, false, 0},
      {"sunken", "#1D5558", 0.82f, LiquidKind::Water, "#3FE0C8", true, 1},
      {"verdant", nullptr, 0, {}, nullptr, false, 0},
      {"graveyard", nullptr, 0, {}, nullptr, false, 0},
      {"frost", nullptr, 0, {}, nullptr, false, 0},
      {"storm", nullptr, 0, {}, nullptr, false, 2},
      {"volcano", nullptr, 0, {}, "#FF5A1F", false, 0},
      {"crystal", nullptr, 0, {}, "#9B6BFF", false, 0},
      {"desert", nullptr, 0, {}, nullptr, false, 0},
      {"canyon", nullptr, 0, {}, nullptr, false, 2},
  };
  for (const Case& c : cases) {
    const ThemePalette p = theme_palette(c.theme);
    // An ASSERT, since the lines below dereference the optional. A mismatch ends the whole test,
    // so the themes after it are not checked.
    ASSERT_EQ(p.liquid.has_value(), c.liquid != nullptr) << c.theme;
    if (c.liquid) {
      // A null pointer was ruled out above, so *c.liquid reads the first character, which is the
      // terminator for "" and selects white.
      Color expected = *c.liquid ? parse_hex_color(c.liquid) : Color::white();
      // The six-digit colours carry no alpha, so it comes from its own column: swamp is #26301E
      // with alpha 0.92.
      expected.a = c.alpha;
      EXPECT_EQ(p.liquid->color, expected) << c.theme;
      EXPECT_EQ(p.liquid->kind, c.kind) << c.theme;
    }
    ASSERT_EQ(p.glow_color.has_value(), c.glow != nullptr) << c.theme;
    if (c.glow) {
      EXPECT_EQ(*p.glow_color, parse_hex_color(c.glow)) << c.theme;
    }
    EXPECT_EQ(p.caustics.has_value(), c.caustics) << c.theme;
    EXPECT_EQ(p.blocked_relief, c.relief) << c.theme;
  }
  // Sunken is the one row with caustics, so their colour and strength are checked here and not as
  // table columns.
  const ThemePalette sunken = theme_palette("sunken");
  EXPECT_EQ(sunken.caustics->color, parse_hex_color("#9FFFF0"));
  EXPECT_EQ(sunken.caustics->strength, 0.08f);
}

TEST(ThemePalette, ColoursAndNumbersOfTheirRows) {
  // These comparisons are exact, so the palette must hold the very float of the literal; a value
  // reached through other rounding would fail.
  const ThemePalette desert = theme_palette("desert");
  EXPECT_EQ(desert.sky_color, parse_hex_color("#E6CBA0"));
  EXPECT_EQ(desert.ambient_color, parse_hex_color("#FFE2B8"));
  EXPECT_EQ(desert.sun_illuminance, 14000.0f);
  EXPECT_EQ(desert.sun_pitch, -1.05f);
  EXPECT_EQ(desert.bloom_intensity, 0.08f);
  const ThemePalette swamp = theme_palette("swamp");
  EXPECT_EQ(swamp.fog_start, 26.0f);
  EXPECT_EQ(swamp.fog_end, 85.0f);
  EXPECT_EQ(swamp.terrain_param, 0.38f);
  const ThemePalette canyon = theme_palette("canyon");
  EXPECT_EQ(canyon.rock_color, parse_hex_color("#94583A"));
  EXPECT_EQ(canyon.accent_color, parse_hex_color("#FFB070"));
  EXPECT_EQ(theme_palette("void").terrain_param, 0.0f);
  EXPECT_EQ(theme_palette("frost").ground_color, parse_hex_color("#E0E9F2"));
}

}  // namespace
}  // namespace kestrune::visuals
