/*
 * Builds the colour, relief and glow of the whole ground at one world position by painting layers
 * over each other. Plain ground comes first, then slabs or earth patches, flowers, the road, hill
 * rock and finally blocked cells, each blended over the sample it receives. That order decides
 * what hides what, so the road covers flowers and a blocked cell covers all the rest. The theme is
 * turned into a SurfaceStyle beforehand, so no theme names are compared per point.
 */
#include "visuals/terrain/sampler.hpp"

#include <algorithm>
#include <cmath>

#include "visuals/terrain/height.hpp"
#include "visuals/terrain/road_surface.hpp"
#include "visuals/terrain/surface_noise.hpp"

namespace kestrune::visuals::terrain {

SurfaceStyle surface_style(std::string_view theme, const ThemePalette& palette) {
  SurfaceStyle style;
  style.grassy = theme == "sky" || theme == "verdant";
  // Lava follows the palette's liquid, not the theme name, so it is independent of the road style
  // chosen below.
  style.lava = palette.liquid && palette.liquid->kind == LiquidKind::Lava;
  style.sunken = theme == "sunken";
  if (theme == "desert") {
    // These numbers select the cases in road_surface. A theme not named here keeps the default of
    // SurfaceStyle.
    style.ground_style = 1;
  } else if (theme == "sky" || theme == "void" || theme == "hell" || theme == "storm" || theme == "sunken" ||
             theme == "volcano" || theme == "crystal") {
    style.ground_style = 2;
  } else if (theme == "frost") {
    style.ground_style = 3;
  } else if (theme == "swamp") {
    style.ground_style = 4;
  } else if (theme == "ruins" || theme == "graveyard") {
    style.ground_style = 5;
  } else if (theme == "canyon") {
    style.ground_style = 6;
  }
  return style;
}

namespace {

// The five ground colours, linear.
struct GroundColors {
  glm::vec3 ground, dark, patch, dirt, rock;
};

GroundColors colors_of(const ThemePalette& p) {
  return {rgb(p.ground_color), rgb(p.ground_dark_color), rgb(p.ground_patch_color), rgb(p.dirt_color),
          rgb(p.rock_color)};
}

// Flooded flagstones with the ground showing between and over them.
void flagstones(TerrainSample& s, float x, float z, float m) {
  const CellSample cells = cell_noise(x, z, 1.1f, 331);
  const float id = cells.cell_value;
  const float grout = 1.0f - smooth((cells.second - cells.nearest - 0.03f) / 0.06f);
  const float off = (hash01(id) - 0.5f) * 0.3f;
  // The cell's id shifts the noise, so speckles and cracks break off at a slab's border instead of
  // running across the joints.
  const float speckle = noise3(10.0f * id + 3.0f * x, 3.0f * z, 335);
  float b = 0.85f + 0.2f * speckle;
  if (std::abs(noise2(7.0f * id + 1.2f * x, 1.2f * z, 337) - 0.5f) < 0.015f) b *= 0.78f;
  glm::vec3 slab = lerp(glm::vec3(0.2f, 0.21f, 0.19f), glm::vec3(0.14f, 0.16f, 0.15f), id) * b;
  // The slab's own offset moves the threshold, so neighbouring slabs turn wet at different noise
  // levels.
  const float wet = 0.55f * smooth((noise2(0.6f * x, 0.6f * z, 339) + off - 0.58f) / 0.1f);
  slab = lerp(slab, glm::vec3(0.08f, 0.2f, 0.2f), wet);
  const float cover =
      std::min(0.8f * grout + smooth((noise3(0.45f * x, 0.45f * z, 333) - 0.35f) / 0.4f), 1.0f);
  // The old ground colour comes back through the joints and in broad patches, and the joints are
  // then darkened to half.
  s.color = (1.0f - 0.5f * grout) * lerp(slab, 0.85f * s.color, std::min(0.95f * cover, 1.0f));
  // The nearest distance times the slab's offset makes some slabs rise and others sink towards
  // their borders, while the joints lie 0.6 lower.
  s.relief = 0.2f * m * cover + cells.nearest * off + 0.2f * speckle + 0.5f - 0.6f * grout;
}

void earth_patches(TerrainSample& s, float x, float z, float g, const GroundColors& c) {
  // Fine noise frays the patch border. With g at 0.5, a patch starts where the large noise reaches
  // 0.66 and is full at 0.78.
  const float d =
      smooth(((g - 0.5f) * 0.12f + noise3(0.32f * x + 7.0f, 0.32f * z - 3.0f, 121) - 0.66f) / 0.12f);
  // Most of the work below has no effect at weight 0, so such points leave early.
  if (d == 0.0f) return;
  const float k = noise2(5.0f * x, 5.0f * z, 123);
  const glm::vec3 patch = (0.3f * k + 0.62f) * lerp(c.dirt, c.patch, 0.25f);
  s.color = lerp(s.color, patch, 0.85f * d);
  s.relief = lerp(s.relief, 0.2f * k + 0.25f, d);
  scatter_pebbles(s.color, s.relief, x, z, c.rock, 0.6f * d);
}

void flowers(TerrainSample& s, float x, float z) {
  const DiscHit disc = scatter_discs(x, z, 0.55f, 0.05f, 0.035f, 0.06f, 7);
  if (!disc.hit) return;
  const glm::vec3 flower = disc.pick < 0.4f    ? glm::vec3(1.0f, 0.85f, 0.3f)
                           : disc.pick < 0.75f ? glm::vec3(0.95f, 0.95f, 0.9f)
                                               : glm::vec3(0.9f, 0.45f, 0.65f);
  const float d = disc.center_distance, r = disc.disc_radius;
  // The petals' colour fades over the outer 0.4 of the radius, but the relief below rises over the
  // entire disc.
  s.color = lerp(s.color, flower, 1.0f - smooth((d - 0.6f * r) / (0.4f * r)));
  s.relief += 0.3f;
}

void road(TerrainSample& s, const TerrainShape& shape, float x, float z, const ThemePalette& palette,
          std::uint8_t ground_style) {
  // World positions are centred on the map, while the mask is measured in cells from its corner:
  // with a half width of 10 and cells of 2, x = -4 becomes 3.
  const float md = mask_distance(shape, (x + shape.half_width) / shape.cell_size,
                                 (z + shape.half_depth) / shape.cell_size);
  const float e = smooth(md / 0.3f);
  if (e == 0.0f) return;
  // Two noise scales roughen the border by delaying the road's blend, by up to 0.35 of e.
  const float ragged =
      0.35f * (0.7f * noise2(3.0f * x, 3.0f * z, 205) + 0.3f * noise1(16.0f * x, 16.0f * z, 206));
  const float w = smooth((e - 0.1f - ragged) / 0.35f);
  // Twice the mask distance, capped at 1, so the depth is complete half a cell inside the road.
  const TerrainSample r = road_surface(x, z, sat(2.0f * md), palette, ground_style);
  s.color = lerp(s.color, r.color, w);
  s.relief = lerp(s.relief, r.relief, w);
  // Plain assignment is enough because no earlier layer sets a glow; blocked_cells, which runs
  // later, keeps the larger one.
  s.glow = r.glow * w;
}

void hill_rock(TerrainSample& s, const TerrainShape& shape, float x, float z, glm::vec3 rock) {
  const float o = distance_outside(shape, x, z);
  float hills = 0.0f;
  if (o != 0.0f) {
    const float ramp = std::min(o / 4.95f, 1.0f);
    // The squared ramp lets hills start gently outside the map. At 2.475 the ramp is 0.5, and a
    // noise of 0.5 gives 0.8 * 0.25 = 0.2 before any flattening.
    hills = (0.9f * noise3(0.12f * x, 0.12f * z, 7) + 0.35f) * ramp * ramp;
    if (!shape.path_ends.empty()) hills *= path_end_flattening(shape, x, z);
  }
  // Rock sets in with distance, from 7.5 to 8.7, or earlier on high hills: a hill value of 0.2
  // alone gives 0.28.
  const float weight = sat(sat((o - 7.5f) / 1.2f) + 1.4f * hills);
  if (weight == 0.0f) return;
  const float a = noise3(1.1f * x, 1.1f * z, 301);
  const bool crack = std::abs(noise2(6.0f * x, 6.0f * z, 303) - 0.5f) < 0.04f;
  // Noise shifts the border of the rock. It starts at a weight of 0.45 for a = 0.5, but already at
  // 0.15 for a = 1.
  const float v = smooth((weight - 0.45f + 0.6f * (a - 0.5f)) / 0.3f);
  s.color = lerp(s.color, rock * (0.5f * a + 0.7f - (crack ? 0.25f : 0.0f)), v);
  s.relief = lerp(s.relief, a - (crack ? 0.3f : 0.0f), v);
}

// Whether a blocked cell overlaps the square of half side `reach` around (x, z): elsewhere every
// blocked_depth sample is 0.
bool blocked_nearby(const TerrainShape& shape, float x, float z, float reach) {
  // Rounding down keeps positions beyond the low border negative, where a cast would move them
  // into cell 0. The loops then clamp the range to the grid.
  const float c0 = std::floor((x - reach + shape.half_width) / shape.cell_size);
  const float c1 = std::floor((x + reach + shape.half_width) / shape.cell_size);
  const float r0 = std::floor((z - reach + shape.half_depth) / shape.cell_size);
  const float r1 = std::floor((z + reach + shape.half_depth) / shape.cell_size);
  const float w = static_cast<float>(shape.width), d = static_cast<float>(shape.depth);
  for (float i = std::max(c0, 0.0f); i <= c1 && i < w; i += 1.0f) {
    for (float j = std::max(r0, 0.0f); j <= r1 && j < d; j += 1.0f) {
      // The mask is stored by x first, with `depth` entries for each x index. The size check
      // covers a mask shorter than the grid.
      const std::size_t at = static_cast<std::size_t>(i) * shape.depth + static_cast<std::size_t>(j);
      if (at < shape.blocked_mask.size() && shape.blocked_mask[at] == 1) return true;
    }
  }
  return false;
}

void blocked_cells(TerrainSample& s, const TerrainShape& shape, float x, float z, const GroundColors& c,
                   bool lava) {
  float k = blocked_depth(shape, x, z);
  // The cheap cell test comes before the eight depth samples, which could not change anything with
  // no blocked cell in reach.
  if (shape.blocked_relief == 2 && k < 0.3f && blocked_nearby(shape, x, z, 0.35f)) {
    // Widen the chasm's surface a little beyond its wall.
    const float around[8][2] = {{0.35f, 0.0f},  {-0.35f, 0.0f},  {0.0f, 0.35f},   {0.0f, -0.35f},
                                {0.25f, 0.25f}, {0.25f, -0.25f}, {-0.25f, 0.25f}, {-0.25f, -0.25f}};
    float widest = 0.0f;
    for (const auto& d : around) widest = std::max(widest, blocked_depth(shape, x + d[0], z + d[1]));
    // Neighbours count for 0.9, so a point with depth 0 next to one of 0.5 is treated as 0.45.
    k = std::max(k, 0.9f * widest);
  }
  if (k == 0.0f) return;
  const float m = noise3(1.4f * x, 1.4f * z, 311);
  glm::vec3 target;
  float f = 0.0f;
  bool glows = false;
  // The chasm case is tested first, so lava in a chasm keeps rocky walls and adds only the glow.
  if (shape.blocked_relief == 2) {
    target = (0.35f * m + 0.5f) * (0.85f + 0.15f * std::sin(6.0f * (3.0f * m + 0.7f * x + 0.3f * z))) *
             desat(c.rock, 0.15f);
    // Blends in fastest of the three cases: the argument reaches 1 at a depth of 0.25, against 0.5
    // for lava and 0.4 for other cells.
    f = smooth(4.0f * k);
    glows = lava;
  } else if (lava) {
    target = (0.4f * m + 0.8f) * glm::vec3(0.05f, 0.04f, 0.04f);
    f = smooth(2.0f * k);
    glows = true;
  } else {
    target = (0.3f * m + 0.45f) * lerp(c.dirt, c.dark, 0.3f);
    f = smooth(k / 0.4f);
  }
  s.color = lerp(s.color, target, f);
  s.relief = lerp(s.relief, m, f);
  // The larger value wins, so a glowing road joint is not dimmed. The cell's own glow starts at
  // depth 0.2 and is full at 0.7.
  if (glows) s.glow = std::max(s.glow, (0.5f * m + 0.5f) * smooth((k - 0.2f) * 2.0f));
}

}  // namespace

TerrainSample sample_terrain(const TerrainShape& shape, float x, float z, const ThemePalette& palette,
                             const SurfaceStyle& style) {
  const GroundColors c = colors_of(palette);
  TerrainSample s;
  // Ground: two colours and large patches, broken up by several scales of noise.
  glm::vec3 base = lerp(c.ground, c.dark, noise3(0.3f * x, 0.3f * z, 21));
  base = lerp(base, c.patch, 0.35f * smooth((noise3(0.12f * x + 40.0f, 0.12f * z, 111) - 0.55f) * 4.0f));
  const float m = noise2(2.8f * x, 2.8f * z, 101);
  const float g = noise1(16.0f * x, 16.0f * z, 103);
  const float brightness =
      (1.0f - 0.3f * smooth((0.3f - m) / 0.18f)) * ((g - 0.5f) * 0.3f + 0.42f * m + 0.66f);
  // A very slow noise shifts the hue by moving red and blue in opposite directions, so large areas
  // turn warmer or cooler.
  const float hue = noise2(0.07f * x + 13.0f, 0.07f * z, 117) - 0.5f;
  s.color = brightness * glm::vec3(base.r * (1.0f + 0.25f * hue), base.g * (1.0f + 0.06f * hue),
                                   base.b * (1.0f - 0.2f * hue));
  s.relief = 0.3f * g + 0.45f * m;

  // Slabs replace the earth patches here; both rework the ground sample just made, so they must
  // run after it.
  if (style.sunken) {
    flagstones(s, x, z, m);
  } else {
    earth_patches(s, x, z, g, c);
  }
  if (style.grassy) flowers(s, x, z);
  road(s, shape, x, z, palette, style.ground_style);
  hill_rock(s, shape, x, z, c.rock);
  blocked_cells(s, shape, x, z, c, style.lava);
  return s;
}

}  // namespace kestrune::visuals::terrain
