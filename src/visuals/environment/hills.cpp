/*
 * Builds and spawns the ring of hills around the terrain. The theme gives a style, the terrain
 * shape gives the radii, and the mesh builder samples layered noise at each vertex for height and
 * colour. Noise seeds are fixed, so the same shape, palette and style give the same mesh. Haze
 * toward the sky colour is baked into the vertex colours, which is why the material turns fog off.
 */
#include "visuals/environment/hills.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/mesh/ops.hpp"
#include "engine/render/components.hpp"
#include "engine/transform/transform.hpp"
#include "map/map_grid.hpp"
#include "visuals/terrain/road_surface.hpp"
#include "visuals/terrain/surface_noise.hpp"

namespace kestrune::visuals::environment {

using namespace engine::prelude;

namespace {

// 41 rings enclose 40 bands, and 221 vertices enclose 220 segments, the last vertex repeating the
// angle of the first to close the circle. The literals 40 and 220 further down must change
// together with these.
constexpr std::uint32_t rings = 41;
constexpr std::uint32_t around = 221;

// Expects t from 0 to 1, so callers clamp first; outside that range the curve turns back.
float smoothstep01(float t) { return t * t * (3.0f - 2.0f * t); }
float clamp01(float t) { return std::min(std::max(t, 0.0f), 1.0f); }

// k octaves of ground noise at (x scale + offset, z scale), normalised.
float octaves(float x, float z, float scale, float offset, std::uint32_t seed, std::uint32_t k) {
  // Each octave has half the amplitude and twice the frequency of the one before. Two octaves
  // weigh 0.5 and 0.25, and dividing by 0.75 brings the sum back to the range of a single noise
  // sample.
  float sum = 0.0f, norm = 0.0f, amplitude = 0.5f, frequency = 1.0f;
  for (std::uint32_t o = 0; o < k; ++o) {
    sum += amplitude *
           terrain::noise1((x * scale + offset) * frequency, (z * scale) * frequency, seed + 131 * o);
    norm += amplitude;
    amplitude *= 0.5f;
    frequency *= 2.0f;
  }
  return sum / norm;
}

}  // namespace

std::optional<HillStyle> hill_style(std::string_view theme) {
  if (theme == "sky") return std::nullopt;
  if (theme == "hell" || theme == "void" || theme == "volcano" || theme == "crystal")
    return HillStyle{19, 1.0f, 2.0f};
  if (theme == "storm") return HillStyle{22, 0.95f, 0.55f};
  if (theme == "frost") return HillStyle{20, 0.8f, 0.4f};
  if (theme == "desert" || theme == "canyon") return HillStyle{9, 0.3f, 2.0f};
  if (theme == "verdant" || theme == "graveyard") return HillStyle{17, 0.7f, 0.75f};
  return HillStyle{};
}

// For half sizes of 20 and 12 without liquid, the far edge is 29, the rise 39, the outer edge 129
// and the inner edge 19. With liquid the hills rise at 61 and end at 151.
HillRadii hill_radii(const terrain::TerrainShape& shape, bool liquid) {
  HillRadii r{};
  // A NaN half depth would spread into every vertex, so the width alone is used then.
  const bool depth_ok = !std::isnan(shape.half_depth);
  r.far_edge = depth_ok ? std::max(shape.half_width, shape.half_depth) + 9.0f : shape.half_width + 9.0f;
  r.rise = r.far_edge + (liquid ? 32.0f : 10.0f);
  r.outer = r.rise + 90.0f;
  r.inner = depth_ok ? std::min(shape.half_width, shape.half_depth) + 9.0f - 1.0f : shape.half_width + 8.0f;
  return r;
}

engine::render::Mesh distant_hills_mesh(const terrain::TerrainShape& shape, const ThemePalette& palette,
                                        const HillStyle& style) {
  const HillRadii radii = hill_radii(shape, palette.liquid.has_value());
  const glm::vec3 c1 = 0.75f * terrain::rgb(palette.ground_dark_color);
  const glm::vec3 c2 =
      0.85f * (0.65f * terrain::rgb(palette.ground_color) + 0.35f * terrain::rgb(palette.rock_color));
  const glm::vec3 c3 = 0.8f * terrain::rgb(palette.rock_color);
  const glm::vec3 sky = terrain::rgb(palette.sky_color);
  const glm::vec3 snow{0.86f, 0.9f, 0.95f};

  engine::render::Mesh mesh;
  mesh.positions.reserve(rings * around);
  mesh.colors.reserve(rings * around);
  for (std::uint32_t i = 0; i < rings; ++i) {
    const float t = static_cast<float>(i) / 40.0f;
    // Squaring t packs the rings closely near the terrain and spaces them widely in the distance.
    const float r = radii.inner + (radii.outer - radii.inner) * t * t;
    const float far = clamp01((r - radii.far_edge) / (radii.outer - radii.far_edge));
    const float haze = 0.08f + 0.42f * smoothstep01(far);
    const float q = clamp01((r - radii.rise) / 90.0f);
    // The foothills reach full strength 13.5 units past the rise. The main lift starts at 4.5
    // units and is full at 31.5, and the last quarter fades to 40 percent.
    const float foot = smoothstep01(clamp01(q / 0.15f));
    const float lift = style.height * smoothstep01(clamp01((q - 0.05f) / 0.3f));
    const float fade = 1.0f - 0.6f * smoothstep01(clamp01((q - 0.75f) * 4.0f));
    for (std::uint32_t j = 0; j < around; ++j) {
      const float angle = static_cast<float>(j) / 220.0f * 2.0f * std::numbers::pi_v<float>;
      const float x = r * std::cos(angle), z = r * std::sin(angle);
      const float base = 0.6f * octaves(x, z, 0.08f, 0.0f, 901, 2) - 2.8f;
      const float swell = octaves(x, z, 0.035f, 7.0f, 903, 3);
      const float broad = octaves(x, z, 0.012f, 0.0f, 907, 4);
      const float crest = octaves(x, z, 0.035f, 3.0f, 911, 4);
      float y = base;
      // At the rise itself both foot and lift are zero, so the hills start from the skirt without
      // a step.
      if (r >= radii.rise) {
        // Highest where the noise is 0.5, which draws crest lines. The noise must stay within 0 to
        // 1, as a negative base would give NaN.
        const float ridge = std::pow(1.0f - std::abs(2.0f * crest - 1.0f), 1.5f);
        const float shape_term = style.ridge_weight * ridge + (1.0f - style.ridge_weight) * broad;
        y = base + (5.0f * swell * foot + (0.35f + 0.65f * shape_term) * lift) * fade;
      }
      mesh.positions.emplace_back(x, y, z);
      const float speck = octaves(x, z, 0.1f, 0.0f, 913, 2);
      const float h = y + 2.8f;
      glm::vec3 low, high;
      float s = 0.0f;
      if (y < 0.0f) {
        low = c1;
        high = c2;
        s = smoothstep01(clamp01(h / 2.8f));
      } else {
        low = c2;
        high = c3;
        s = smoothstep01(clamp01((h / style.height - 0.05f) / 0.35f));
      }
      const glm::vec3 mix = low * (1.0f - s) + high * s;
      const float light = 0.8f + 0.45f * smoothstep01(clamp01(h / (0.8f * style.height + 2.8f)));
      const float grain = 0.85f + 0.3f * speck;
      // Snow goes from none to full over 0.08 of relative height, and the speck noise makes its
      // edge ragged.
      const float white = smoothstep01(clamp01((h / style.height + (speck - 0.5f) * 0.1f - style.snow_line) /
                                               ((style.snow_line + 0.08f) - style.snow_line)));
      const glm::vec3 c = white * snow + (1.0f - white) * light * grain * mix;
      mesh.colors.emplace_back(c * (1.0f - haze) + haze * sky, 1.0f);
    }
  }
  mesh.indices.reserve(40 * 220 * 6);
  for (std::uint32_t i = 0; i < 40; ++i) {
    for (std::uint32_t j = 0; j < 220; ++j) {
      const std::uint32_t v = around * i + j, up = around * (i + 1) + j;
      // Both triangles wind so that their normals point up. The last j is 219, so v + 1 stays
      // within its ring.
      mesh.indices.insert(mesh.indices.end(), {v, up + 1, up, v, v + 1, up + 1});
    }
  }
  // Needs the finished positions and indices, so it comes last.
  engine::mesh::compute_smooth_normals(mesh);
  return mesh;
}

void spawn_distant_hills(Commands& commands, engine::assets::Assets<engine::render::Mesh>& meshes,
                         engine::assets::Assets<engine::render::StandardMaterial>& materials,
                         engine::render::Mesh mesh) {
  engine::render::StandardMaterial m;
  m.perceptual_roughness = 1.0f;
  m.metallic = 0.0f;
  m.reflectance = 0.1f;
  m.fog_enabled = false;
  commands.spawn(engine::render::Mesh3d{meshes.add(std::move(mesh))},
                 engine::render::MeshMaterial3d{materials.add(std::move(m))}, Transform{},
                 engine::render::NotShadowCaster{}, map::MapTile{});
}

}  // namespace kestrune::visuals::environment
