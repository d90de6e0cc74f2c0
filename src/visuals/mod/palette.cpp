/*
 * A theme name selects one row of a constant table, and that row is turned into a palette by
 * parsing its colour literals and copying its numbers. Glow, liquid and caustics are optional: a
 * null pointer in the row leaves the matching palette member as it was constructed. Nothing is
 * cached, so each call searches the table and parses the strings again, and callers that need the
 * palette often should keep the result. Adding a theme takes one more row with a new id.
 */
#include "visuals/mod/palette.hpp"

#include "config/hex_color.hpp"

namespace kestrune::visuals {
namespace {

using engine::render::Color;

// One theme's row as written: colour literals and numbers.
struct PaletteRow {
  // Rows are filled by position, so this order is part of the table. Swapping two neighbouring
  // floats, such as the fog distances, would still compile and silently exchange their values in
  // every theme. A new field needs a value at the same place in each row.
  std::string_view id;
  const char* colors[9];  // ground, ground dark, ground patch, dirt, rock, accent, sky, sun, ambient
  const char* glow;       // nullptr: no glow
  const char* liquid;     // nullptr: no liquid; "" is white
  float liquid_alpha;
  LiquidKind liquid_kind;
  const char* caustics;  // nullptr: no caustics
  float caustics_strength;
  float sun_illuminance, sun_pitch, ambient_brightness, bloom_intensity, fog_start, fog_end, terrain_param;
  std::uint8_t blocked_relief;
};

// The default row first; the others are found by exact id.
constexpr PaletteRow rows[] = {
    {"",
     {"#4A6B30", "#33522A", "#86804A", "#7B6346", "#5E5144", "#C8FF7A", "#A3BCD2", "#FFD6A0", "#AFC3DE"},
     nullptr,
     nullptr,
     1.0f,
     LiquidKind::Water,
     nullptr,
     0.0f,
     10500.0f,
     -0.72f,
     300.0f,
     0.12f,
     45.0f,
     120.0f,
     0.32f,
     0},
    {"sky",
     {"#5A7C4C", "#44663E", "#9AA67C", "#B8B2A6", "#A29E94", "#FFE9A0", "#A9C9E8", "#FFF4DC", "#D2E2F8"},
     nullptr,
     "",
     0.95f,
     LiquidKind::Clouds,
     nullptr,
     0.0f,
     12500.0f,
     -1.1f,
     380.0f,
     0.12f,
     50.0f,
     140.0f,
     0.4f,
     2},
    {"hell",
     {"#3E3634", "#2C2624", "#534842", "#221D1C", "#3E3431", "#FF5A1A", "#2C2220", "#FFC2A0", "#A8988F"},
     "#FF4A14",
     "",
     1.0f,
     LiquidKind::Lava,
     nullptr,
     0.0f,
     8000.0f,
     -0.8f,
     270.0f,
     0.2f,
     45.0f,
     120.0f,
     0.22f,
     1},
    {"void",
     {"#3E3A4E", "#2F2C3D", "#4E4562", "#2A2636", "#46425A", "#4FE3F5", "#1A1630", "#D2CCFF", "#8C82C8"},
     "#22D3EE",
     nullptr,
     1.0f,
     LiquidKind::Water,
     nullptr,
     0.0f,
     7500.0f,
     -1.0f,
     330.0f,
     0.22f,
     45.0f,
     120.0f,
     0.0f,
     0},
    {"swamp",
     {"#4D5C36", "#3A472B", "#6E6C40", "#4A3F30", "#4C463A", "#A8F06A", "#7C8675", "#F4E5C0", "#A7B39F"},
     nullptr,
     "#26301E",
     0.92f,
     LiquidKind::Water,
     nullptr,
     0.0f,
     8500.0f,
     -0.62f,
     300.0f,
     0.14f,
     26.0f,
     85.0f,
     0.38f,
     1},
    {"ruins",
     {"#5E6E3E", "#4A5A32", "#8A8456", "#77706A", "#8A8378", "#FFD27A", "#A8998A", "#FFD9A8", "#C8B8A8"},
     nullptr,
     nullptr,
     1.0f,
     LiquidKind::Water,
     nullptr,
     0.0f,
     12000.0f,
     -0.72f,
     300.0f,
     0.12f,
     40.0f,
     110.0f,
     0.3f,
     0},
    {"sunken",
     {"#58705C", "#42594A", "#7E8A6C", "#827F76", "#7A7E76", "#5FF0D8", "#415F68", "#DCF2F0", "#A0C6C6"},
     "#3FE0C8",
     "#1D5558",
     0.82f,
     LiquidKind::Water,
     "#9FFFF0",
     0.08f,
     8000.0f,
     -0.9f,
     330.0f,
     0.18f,
     35.0f,
     105.0f,
     0.15f,
     1},
    {"graveyard",
     {"#55604C", "#414A3C", "#77735C", "#5A5652", "#66625C", "#9FE2FF", "#465062", "#D0DAFF", "#98A4C0"},
     nullptr,
     nullptr,
     1.0f,
     LiquidKind::Water,
     nullptr,
     0.0f,
     7500.0f,
     -0.75f,
     330.0f,
     0.16f,
     30.0f,
     95.0f,
     0.38f,
     0},
    {"frost",
     {"#E0E9F2", "#C9D8E8", "#A9B8C8", "#7F93AC", "#9DAEC4", "#8FE6FF", "#C6D6E6", "#EAF2FF", "#B8D0F0"},
     nullptr,
     nullptr,
     1.0f,
     LiquidKind::Water,
     nullptr,
     0.0f,
     10000.0f,
     -0.85f,
     380.0f,
     0.1f,
     45.0f,
     120.0f,
     0.32f,
     0},
    {"storm",
     {"#4A5248", "#3A4240", "#5E6460", "#4A4440", "#55585C", "#9FC8FF", "#3E4652", "#C8D6F0", "#8C98B0"},
     nullptr,
     nullptr,
     1.0f,
     LiquidKind::Water,
     nullptr,
     0.0f,
     7500.0f,
     -0.9f,
     330.0f,
     0.16f,
     36.0f,
     110.0f,
     0.5f,
     2},
    {"volcano",
     {"#4A4643", "#35312F", "#6B6259", "#3A3431", "#5A524C", "#FF6A2A", "#3B3634", "#FFBE94", "#B49C90"},
     "#FF5A1F",
     nullptr,
     1.0f,
     LiquidKind::Water,
     nullptr,
     0.0f,
     9000.0f,
     -0.85f,
     260.0f,
     0.16f,
     45.0f,
     120.0f,
     0.25f,
     0},
    {"crystal",
     {"#67666B", "#524F57", "#77717E", "#3C3942", "#5E5B66", "#B58CFF", "#2C2B3E", "#F2EEFF", "#B7B4C2"},
     "#9B6BFF",
     nullptr,
     1.0f,
     LiquidKind::Water,
     nullptr,
     0.0f,
     8500.0f,
     -0.9f,
     260.0f,
     0.2f,
     45.0f,
     120.0f,
     0.32f,
     0},
    {"desert",
     {"#D9B46F", "#C49552", "#E8CC92", "#8C6A45", "#A8744A", "#FFB347", "#E6CBA0", "#FFE6C0", "#FFE2B8"},
     nullptr,
     nullptr,
     1.0f,
     LiquidKind::Water,
     nullptr,
     0.0f,
     14000.0f,
     -1.05f,
     350.0f,
     0.08f,
     45.0f,
     120.0f,
     0.22f,
     0},
    {"canyon",
     {"#AE8A68", "#8F6E50", "#C8A67E", "#7A5A40", "#94583A", "#FFB070", "#D9C3AA", "#FFE3BE", "#F2CCAA"},
     nullptr,
     nullptr,
     1.0f,
     LiquidKind::Water,
     nullptr,
     0.0f,
     13000.0f,
     -1.0f,
     330.0f,
     0.08f,
     45.0f,
     120.0f,
     0.28f,
     2},
};

// The search is linear and the comparison exact, so a different case or a stray space counts as
// unknown. Unknown themes get the first row rather than an error, which is why the default has to
// stay first. The reference points into the constant table and stays valid for the whole run.
const PaletteRow& row_of(std::string_view theme) {
  for (const PaletteRow& row : rows) {
    if (!row.id.empty() && row.id == theme) return row;
  }
  return rows[0];
}

// The pointer is read at once, so null must be ruled out by the caller. The empty case is handled
// here and does not reach the parser.
Color literal(const char* hex) { return *hex == '\0' ? Color::white() : config::parse_hex_color(hex); }

}  // namespace

ThemePalette theme_palette(std::string_view theme) {
  const PaletteRow& row = row_of(theme);
  ThemePalette p;
  // These targets must follow the order of the row's colours, since only the index links them.
  // Index 4, for example, carries the rock colour, so "#9DAEC4" of the frost row lands in
  // rock_color.
  Color* colors[] = {&p.ground_color, &p.ground_dark_color, &p.ground_patch_color,
                     &p.dirt_color,   &p.rock_color,        &p.accent_color,
                     &p.sky_color,    &p.sun_color,         &p.ambient_color};
  // No null test is made here: unlike the optional colours, all nine must be present in every row.
  for (int i = 0; i < 9; ++i) *colors[i] = literal(row.colors[i]);
  if (row.glow) p.glow_color = literal(row.glow);
  // The kind and alpha count only when a liquid colour is given. The void row names Water with
  // alpha 1, yet its null colour means its palette gets no liquid.
  if (row.liquid) {
    Color color = literal(row.liquid);
    // Opacity comes from the row's own number and replaces whatever alpha the literal produced;
    // the swamp liquid ends at 0.92.
    color.a = row.liquid_alpha;
    p.liquid = PaletteLiquid{color, row.liquid_kind};
  }
  // Colour and strength are set together, so a strength without a colour has no effect. The sunken
  // row is the one that uses this, at 0.08.
  if (row.caustics) p.caustics = PaletteCaustics{literal(row.caustics), row.caustics_strength};
  // The remaining numbers are copied unchanged, with no clamping or unit conversion, so the table
  // must already hold them in the form the palette's users expect.
  p.sun_illuminance = row.sun_illuminance;
  p.sun_pitch = row.sun_pitch;
  p.ambient_brightness = row.ambient_brightness;
  p.bloom_intensity = row.bloom_intensity;
  p.fog_start = row.fog_start;
  p.fog_end = row.fog_end;
  p.terrain_param = row.terrain_param;
  p.blocked_relief = row.blocked_relief;
  return p;
}

}  // namespace kestrune::visuals
