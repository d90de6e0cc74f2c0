/*
 * Computes colour, relief and glow of the road at one point. The entry function first gathers the
 * noise values and colours the styles share, then one style function layers its own pattern on
 * them, and a common edge factor finishes the sample. Within a style the order of blends matters,
 * since later layers cover earlier ones. Everything follows from position, depth, palette and
 * style, with no state kept between calls, and the fixed noise seeds keep the patterns repeatable.
 */
#include "visuals/terrain/road_surface.hpp"

#include <algorithm>
#include <cmath>

#include "visuals/terrain/surface_noise.hpp"

namespace kestrune::visuals::terrain {
namespace {

// What every style shares, computed once per point.
struct RoadBase {
  // c is the road depth, and rut is the strength of the wheel track. The palette pointer refers to
  // the caller's palette, so a RoadBase must not outlive the road_surface call that fills it.
  float x, z, c;
  glm::vec3 dirt, light;
  float rut, n_large, n_detail, grain;
  const ThemePalette* palette;
};

// Pixel-sized specks: colour a below `pick` 0.5, else b; `fade` scales their cover.
void specks(TerrainSample& s, const DiscHit& hit, glm::vec3 a, glm::vec3 b, float fade) {
  if (!hit.hit) return;
  const float d = hit.center_distance, r = hit.disc_radius;
  // Full cover up to 0.6 of the radius, then a soft rim: with r = 0.02 the fade runs from 0.012 to
  // 0.02.
  s.color = lerp(s.color, hit.pick < 0.5f ? a : b, fade * (1.0f - smooth((d - 0.6f * r) / (0.4f * r))));
}

TerrainSample dirt_track(const RoadBase& b) {
  TerrainSample s;
  s.color = lerp(b.dirt, b.light, smooth((b.n_large - 0.3f) * 2.0f)) * (0.84f + 0.26f * b.n_detail) *
            (1.0f - 0.32f * b.rut);
  s.relief = 0.3f * b.n_detail - 0.45f * b.rut;
  scatter_pebbles(s.color, s.relief, b.x, b.z, b.dirt, 1.0f - 0.7f * b.rut);
  const float tuft = noise1(55.0f * b.x, 55.0f * b.z, 223);
  // Three conditions multiply, so growth needs fine tufts, a larger patch and the middle of the
  // road together. The last factor starts at depth 0.8 and is full at 0.98, well inside the rut at
  // 0.5.
  const float w = smooth((tuft - 0.45f) / 0.3f) *
                  smooth((noise2(3.0f * b.x, 3.0f * b.z, 221) - 0.45f) * 4.0f) * smooth((b.c - 0.8f) / 0.18f);
  s.color = lerp(s.color, rgb(b.palette->ground_dark_color) * (0.75f + 0.5f * tuft), w);
  s.relief += 0.4f * w;
  scatter_stones(s.color, s.relief, b.x, b.z, rgb(b.palette->rock_color), 0.9f, 0.1f, 0.05f, 0.1f, 17);
  specks(s, scatter_discs(b.x, b.z, 0.45f, 0.05f, 0.012f, 0.024f, 19), {0.42f, 0.17f, 0.04f},
         {0.5f, 0.34f, 0.07f}, 1.0f);
  return s;
}

TerrainSample sand(const RoadBase& b) {
  TerrainSample s;
  // Wind ripples weaken towards the trodden middle: from depth 0.2 to 0.6 their strength drops
  // from 1 to 0.3.
  const float inner = smooth((b.c - 0.2f) / 0.4f);
  // The noise inside the sine shifts its phase, which bends the otherwise straight ripple lines.
  const float ripple =
      (1.0f - 0.7f * inner) * (0.5f + 0.5f * std::sin(6.0f * noise2(0.8f * b.x, 0.8f * b.z, 231) +
                                                      7.0f * (0.8f * b.x + 0.45f * b.z)));
  const float w = std::min(0.4f * ripple + 0.45f * b.n_large, 1.0f);
  s.color = lerp(0.88f * b.dirt, b.light, w) * (1.0f - 0.15f * inner) *
            (0.9f + 0.14f * b.n_detail - 0.22f * b.rut) * (0.95f + 0.1f * b.grain);
  s.relief = 0.45f * ripple + 0.2f * b.n_detail - 0.3f * b.rut;
  scatter_stones(s.color, s.relief, b.x, b.z, {0.62f, 0.56f, 0.47f}, 0.6f, 0.06f, 0.02f, 0.04f, 23);
  return s;
}

TerrainSample paving(const RoadBase& b) {
  TerrainSample s;
  const CellSample cells = cell_noise(b.x, b.z, 0.42f, 241);
  // The gap is near 0 where two cells meet and grows towards a cell's inside, so thresholds on it
  // separate joints from stones.
  const float gap = cells.second - cells.nearest;
  // Noise makes the start of the paving uneven. At a noise of 0.5 it begins at depth 0.1 and is
  // complete at 0.3.
  const float pave = smooth(((noise2(2.5f * b.x, 2.5f * b.z, 243) - 0.5f) * 0.5f + b.c - 0.1f) / 0.2f);
  const glm::vec3 bed = lerp(b.dirt, b.light, b.n_large) * (0.72f + 0.28f * b.n_detail);
  s.color = lerp(bed, b.light * (0.45f + 0.15f * b.grain), pave);
  // A narrow band around one noise level forms a thin winding line, used here as a crack.
  const bool crack = std::abs(noise2(7.0f * b.x, 7.0f * b.z, 245) - 0.5f) < 0.012f;
  // Rises while the gap goes from 0.012 to 0.075. The stone colour sets in a little later, from
  // 0.1 of this value, so the joint keeps the bed colour.
  const float top = smooth((gap - 0.012f) / 0.063f);
  const float sw = pave * smooth((top - 0.1f) * 2.0f);
  const glm::vec3 stone =
      lerp(1.55f * b.dirt, 1.3f * desat(rgb(b.palette->rock_color), 0.2f), cells.cell_value) *
      (0.55f + 0.45f * smooth(gap / 0.1f)) * (1.0f + 0.1f * smooth((b.c - 0.55f) / 0.4f)) *
      (0.76f + 0.3f * b.n_detail) * (0.92f + 0.16f * b.grain) * (crack ? 0.55f : 1.0f);
  s.color = lerp(s.color, stone, sw);
  s.relief = (cells.nearest / 0.3f * (hash01(cells.cell_value) - 0.5f) * 0.25f + 0.3f * top + 0.7f) * sw +
             0.1f * b.n_detail - (crack ? 0.25f : 0.0f);
  if (pave < 0.9f) scatter_pebbles(s.color, s.relief, b.x, b.z, b.dirt, 1.0f - pave);
  const float p = smooth((noise3(0.55f * b.x, 0.55f * b.z, 261) - 0.45f) / 0.35f);
  // Light comes from the joints, where top is low, and from cracks, both following the slow noise
  // p. The cap is needed: with p and grain at 1, a crack in an open joint of full paving would
  // reach 1.7.
  s.glow = std::min(1.0f, (0.75f + 0.25f * b.grain) *
                              ((crack ? 0.7f * p : 0.0f) + (0.06f + 0.94f * p * p) * (1.0f - top) * pave));
  return s;
}

TerrainSample snow(const RoadBase& b) {
  TerrainSample s;
  const glm::vec3 fresh = rgb(b.palette->ground_color) * (0.92f + 0.08f * b.n_detail);
  // Foot traffic and the rut add up, so the sum is capped at 1 before it serves as a blend weight.
  const float trodden = std::min(1.0f, 0.45f * smooth((b.c - 0.15f) / 0.3f) + b.rut);
  s.color = lerp(fresh, (0.88f + 0.14f * b.grain) * lerp(b.dirt, fresh, 0.25f), trodden);
  const float ice = smooth((noise3(0.9f * b.x, 0.9f * b.z, 251) - 0.62f) / 0.08f);
  s.color = lerp(s.color, glm::vec3(0.55f, 0.72f, 0.88f) * (0.9f + 0.2f * b.n_large), 0.8f * ice);
  // Only the brightest grains sparkle, and only on snow that is hardly trodden.
  if (b.grain > 0.9f && trodden < 0.3f) s.color *= 1.15f;
  // Ice replaces the snow's relief instead of adding to it, so a frozen spot lies flat at 0.1.
  s.relief = 0.1f * ice + (0.25f * b.n_detail - 0.35f * trodden) * (1.0f - ice);
  scatter_pebbles(s.color, s.relief, b.x, b.z, b.dirt, 0.5f * trodden);
  return s;
}

TerrainSample mud(const RoadBase& b) {
  TerrainSample s;
  // The rut lowers the threshold so that puddles gather in it: water starts at a noise of 0.6
  // outside and at 0.45 where the rut is 1.
  const float water = smooth((noise3(0.8f * b.x, 0.8f * b.z, 271) - 0.6f + 0.15f * b.rut) / 0.06f);
  const glm::vec3 wet = lerp(b.dirt, 0.7f * b.dirt, smooth((b.n_large - 0.3f) * 2.0f)) *
                        (0.8f + 0.3f * b.n_detail) * (1.0f - 0.25f * b.rut);
  s.color = lerp(wet, lerp(0.35f * b.dirt, glm::vec3(0.1f, 0.12f, 0.13f), 0.4f), water);
  s.relief = -0.2f * water + (0.35f * b.n_detail - 0.4f * b.rut) * (1.0f - water);
  if (water < 0.5f) {
    const float q = std::abs(noise2(1.6f * b.x, 1.6f * b.z, 273) - 0.5f);
    if (q < 0.022f) {
      // Full at the centre of the line and 0 at its border, for example 0.5 at q = 0.011.
      const float v = 1.0f - q / 0.022f;
      s.color = lerp(s.color, glm::vec3(0.09f, 0.06f, 0.04f), 0.8f * v);
      s.relief += 0.5f * v;
    }
  }
  // Moss keeps to the road's edge, full up to depth 0.1 and gone from 0.45, and it disappears
  // under water.
  const float moss = smooth((noise2(2.4f * b.x, 2.4f * b.z, 275) - 0.4f) / 0.3f) *
                     (1.0f - smooth((b.c - 0.1f) / 0.35f)) * (1.0f - water);
  s.color = lerp(s.color, rgb(b.palette->ground_dark_color) * (0.8f + 0.4f * b.grain), moss);
  scatter_pebbles(s.color, s.relief, b.x, b.z, b.dirt, 0.35f * (1.0f - water));
  specks(s, scatter_discs(b.x, b.z, 0.5f, 0.06f, 0.014f, 0.026f, 277), {0.2f, 0.14f, 0.05f},
         {0.28f, 0.24f, 0.08f}, 1.0f - water);
  return s;
}

TerrainSample flagstones(const RoadBase& b) {
  TerrainSample s;
  const CellSample cells = cell_noise(b.x, b.z, 0.17f, 281);
  const float gap = cells.second - cells.nearest;
  const float pave = smooth(((noise2(2.5f * b.x, 2.5f * b.z, 283) - 0.5f) * 0.5f + b.c - 0.05f) * 4.0f);
  const glm::vec3 bed = (0.7f + 0.3f * b.n_detail) * lerp(b.dirt, b.light, b.n_large);
  // Where the large noise is high, the joints take on the dark ground colour instead of the dimmed
  // road colour.
  const glm::vec3 joint = lerp(0.4f * b.light, rgb(b.palette->ground_dark_color) * (0.7f + 0.3f * b.grain),
                               smooth((b.n_large - 0.4f) / 0.3f));
  s.color = lerp(bed, joint, pave);
  const float edge = smooth(gap / 0.06f);
  const float sw = smooth((edge - 0.1f) / 0.4f) * pave;
  // Each stone is brightest at its cell centre: the factor falls from 1.15 to 0.85 at a distance
  // of 0.12.
  const glm::vec3 stone =
      lerp(1.5f * desat(b.dirt, 0.3f), 1.25f * desat(rgb(b.palette->rock_color), 0.3f), cells.cell_value) *
      (0.85f + 0.3f * std::max(0.0f, 1.0f - cells.nearest / 0.12f)) * (0.9f + 0.2f * b.grain) *
      (0.72f + 0.3f * b.n_detail);
  s.color = lerp(s.color, stone, sw);
  s.relief = (0.55f + 0.45f * edge) * sw + 0.1f * b.n_detail;
  if (pave < 0.9f) scatter_pebbles(s.color, s.relief, b.x, b.z, b.dirt, 1.0f - pave);
  return s;
}

TerrainSample cracked_clay(const RoadBase& b) {
  TerrainSample s;
  const CellSample cells = cell_noise(b.x, b.z, 0.3f, 291);
  const float gap = cells.second - cells.nearest;
  // A raised rim beside the crack: it climbs from a gap of 0.02 to its peak at 0.05 and is gone at
  // 0.1. The crack itself ends at 0.02, so the two do not overlap.
  const float ridge = (1.0f - smooth((gap - 0.05f) / 0.05f)) * smooth((gap - 0.02f) / 0.03f);
  const float crack = 1.0f - smooth((gap - 0.008f) / 0.012f);
  const glm::vec3 plate = lerp(1.35f * b.dirt, 1.05f * b.light, 0.3f + 0.5f * cells.cell_value) *
                          (1.0f + 0.14f * ridge) * (0.94f + 0.12f * b.grain) * (0.8f + 0.25f * b.n_detail);
  s.color = (1.0f - 0.2f * b.rut) * lerp(plate, 0.35f * b.dirt, crack);
  s.relief = 0.6f + 0.12f * b.n_detail + 0.35f * ridge - 0.7f * crack - 0.3f * b.rut;
  scatter_pebbles(s.color, s.relief, b.x, b.z, b.dirt, 0.25f + 0.4f * b.rut);
  return s;
}

}  // namespace

TerrainSample road_surface(float x, float z, float road_depth, const ThemePalette& palette,
                           std::uint8_t ground_style) {
  RoadBase b{};
  b.x = x;
  b.z = z;
  b.c = road_depth;
  b.palette = &palette;
  // The dirt colour has to be set before the light one, which is mixed from it.
  b.dirt = desat(rgb(palette.dirt_color), 0.25f);
  b.light = 1.25f * lerp(b.dirt, desat(rgb(palette.ground_patch_color), 0.3f), 0.35f);
  // The rut is a bell curve around depth 0.5, and the noise makes its line wander. Without that
  // shift, depth 0.62 gives t = 1 and about 37 percent of the peak.
  const float t = (road_depth - 0.5f + (noise2(1.5f * x, 1.5f * z, 207) - 0.5f) * 0.12f) / 0.12f;
  b.rut = (0.6f + 0.4f * noise1(4.0f * x, 4.0f * z, 209)) * std::exp(-t * t);
  b.n_large = noise3(0.35f * x, 0.35f * z, 211);
  b.n_detail = noise3(2.2f * x, 2.2f * z, 201);
  b.grain = noise1(40.0f * x, 40.0f * z, 203);

  TerrainSample s;
  // An unlisted style falls back to the dirt track. The numbers must agree with those
  // surface_style hands out.
  switch (ground_style) {
    case 1: s = sand(b); break;
    case 2: s = paving(b); break;
    case 3: s = snow(b); break;
    case 4: s = mud(b); break;
    case 5: s = flagstones(b); break;
    case 6: s = cracked_clay(b); break;
    default: s = dirt_track(b); break;
  }
  // The road darkens and sinks towards its edge.
  const float e = 0.72f + 0.28f * smooth((road_depth - 0.05f) / 0.4f);
  s.color *= e;
  // Relief reacts far less than colour: at e = 0.72 it still keeps 0.944 of its value.
  s.relief *= 0.8f + 0.2f * e;
  return s;
}

}  // namespace kestrune::visuals::terrain
