/*
 * Paints a terrain modifier's ground cover into three images and drapes them over a thin grid mesh
 * that follows the terrain. level_fx_mesh gathers the cells in a set, clamps their bounds to the
 * grid, then fills one Texel per image point from path and set distances roughened by layered
 * noise. Encoding to colour, normal and roughness bytes is a second pass, because each normal
 * reads the heights of neighbouring texels. Painting works in cell units counted from the grid's
 * corner, while the mesh is in world units centred on the grid.
 */
#include "visuals/level_fx/decal.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "engine/mesh/ops.hpp"
#include "engine/mesh/tangents.hpp"
#include "visuals/terrain/height.hpp"
#include "visuals/terrain/surface_noise.hpp"

namespace kestrune::visuals::level_fx {
namespace {

// Image detail per cell side: a footprint of 5 by 4 cells gives 160 by 128 texels. Doubling it
// makes the images and the painting loop four times as large.
constexpr int texels_per_cell = 32;
// Mesh quads per cell side, independent of the image detail. The same 5 by 4 footprint has 50 by
// 40 quads, and more of them follow uneven ground more closely.
constexpr int steps_per_cell = 10;

// Eases from 0 at `a` to 1 at `b` and stays flat outside. It divides by b - a, so the two must
// differ. A quarter of the way gives 0.0625 x 2.5 = 0.156.
float smoothstep(float a, float b, float v) {
  const float t = std::clamp((v - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// Rounds before clamping, so 0.5 gives 127.5 and then 128, and values outside [0, 1] end at 0 or
// 255 instead of wrapping.
std::uint8_t byte_of(float v) {
  return static_cast<std::uint8_t>(std::clamp(std::round(v * 255.0f), 0.0f, 255.0f));
}

struct CellKeyHash {
  std::size_t operator()(std::int64_t key) const noexcept { return std::hash<std::int64_t>{}(key); }
};
using CellSet = std::unordered_set<std::int64_t, CellKeyHash>;
// Packs x into the high and z into the low 32 bits. The mask stops a negative z from spreading its
// sign bits over x: z = -1 becomes 0xFFFFFFFF.
std::int64_t key_of(std::int64_t x, std::int64_t z) { return (x << 32) ^ (z & 0xFFFFFFFF); }

// Takes signed coordinates because callers ask about neighbours of border cells, such as x = -1.
// Everything off the grid counts as not path, so paths fade out at the grid's border too.
bool is_path(const map::MapGrid& grid, std::int64_t x, std::int64_t z) {
  if (x < 0 || z < 0 || x >= static_cast<std::int64_t>(grid.width) ||
      z >= static_cast<std::int64_t>(grid.depth))
    return false;
  const auto& column = grid.cells[static_cast<std::size_t>(x)];
  const auto row = static_cast<std::size_t>(z);
  // Columns are separate vectors and may be shorter than the grid's depth; a missing row is
  // treated as not path.
  if (row >= column.size()) return false;
  const std::uint8_t kind = column[row];
  return kind >= 1 && kind <= 3;
}

// The distance from (u, v) inside the cell to its sides whose neighbour `inside` refuses, from 2.
template <class Inside>
float side_distance(std::int64_t cx, std::int64_t cz, float u, float v, Inside&& inside) {
  // Distances inside a unit cell are at most 1, so a result of 2 means that all four neighbours
  // are accepted. Diagonal neighbours are not looked at. With u = 0.25, v = 0.5 and just the left
  // neighbour refused, the result is 0.25.
  float e = 2.0f;
  if (!inside(cx - 1, cz)) e = std::min(e, u);
  if (!inside(cx + 1, cz)) e = std::min(e, 1.0f - u);
  if (!inside(cx, cz - 1)) e = std::min(e, v);
  if (!inside(cx, cz + 1)) e = std::min(e, 1.0f - v);
  return e;
}

// One painted point before encoding, with linear colour. The defaults are what unpainted texels
// keep: zero coverage makes them invisible, and zero height is what their painted neighbours slope
// towards.
struct Texel {
  glm::vec3 color{0.0f};
  float coverage = 0.0f;
  float height = 0.0f;
  float roughness = 1.0f;
};

// Wraps tightly packed RGBA bytes, w x h x 4 of them. `srgb` must be set for colour alone:
// decoding would bend normals and roughness, which are plain numbers. Clamped addressing keeps
// filtering at one border from picking up texels of the opposite one.
engine::render::Image decal_image(std::uint32_t w, std::uint32_t h, std::vector<std::uint8_t> bytes,
                                  bool srgb) {
  engine::render::Image image;
  image.width = w;
  image.height = h;
  image.format = srgb ? engine::render::ImageFormat::Rgba8Srgb : engine::render::ImageFormat::Rgba8Unorm;
  image.data = std::move(bytes);
  image.keep_cpu_copy = false;
  auto& s = image.sampler;
  s.address_u = s.address_v = s.address_w = engine::render::AddressMode::ClampToEdge;
  s.mag_filter = s.min_filter = engine::render::FilterMode::Linear;
  s.mip_filter = engine::render::FilterMode::Nearest;
  s.anisotropy = 1;
  return image;
}

}  // namespace

// Octave weights halve from 0.5, and dividing by their sum keeps the range of a single octave
// whatever the count: three octaves sum to 0.875. Zero octaves return 0 instead of dividing by
// zero.
float layered_noise(float x, float z, std::uint32_t seed, std::uint32_t octaves) {
  float sum = 0.0f, norm = 0.0f, weight = 0.5f, scale = 1.0f;
  for (std::uint32_t i = 0; i < octaves; ++i) {
    sum += weight * terrain::noise1(x * scale, z * scale, seed + 131u * i);
    norm += weight;
    weight *= 0.5f;
    scale *= 2.0f;
  }
  return norm > 0.0f ? sum / norm : 0.0f;
}

TerrainDecal level_fx_mesh(const map::MapGrid& grid, const terrain::TerrainShape& shape,
                           std::span<const kr_sim::config::Cell> cells, TerrainDecalStyle style) {
  CellSet set;
  std::int64_t minx = 0, maxx = 0, minz = 0, maxz = 0;
  bool any = false;
  for (const auto& c : cells) {
    // The cap keeps both coordinates within 32 signed bits, so that key_of gives different cells
    // different keys.
    const auto x = static_cast<std::int64_t>(std::min<std::size_t>(c.col, INT32_MAX));
    const auto z = static_cast<std::int64_t>(std::min<std::size_t>(c.row, INT32_MAX));
    set.insert(key_of(x, z));
    minx = any ? std::min(minx, x) : x;
    maxx = any ? std::max(maxx, x) : x;
    minz = any ? std::min(minz, z) : z;
    maxz = any ? std::max(maxz, z) : z;
    any = true;
  }
  // Far-off cells would make the images unbounded; cells outside the grid paint nothing anyway.
  const auto w_cells = static_cast<std::int64_t>(grid.width), d_cells = static_cast<std::int64_t>(grid.depth);
  // Grows the bounds by one cell for the soft edge, within -1 to the grid's width. Cells 3 to 5 on
  // a 10-wide grid give 2 to 6, so W is 5. Without cells the bounds stay at 0, which still gives a
  // small, valid but fully transparent decal.
  std::int64_t x0 = std::clamp<std::int64_t>(minx - 1, -1, std::max<std::int64_t>(w_cells, 0));
  std::int64_t x1 = std::clamp<std::int64_t>(maxx + 1, -1, std::max<std::int64_t>(w_cells, 0));
  std::int64_t z0 = std::clamp<std::int64_t>(minz - 1, -1, std::max<std::int64_t>(d_cells, 0));
  std::int64_t z1 = std::clamp<std::int64_t>(maxz + 1, -1, std::max<std::int64_t>(d_cells, 0));
  const std::int64_t W = x1 - x0 + 1, H = z1 - z0 + 1;
  const auto tw = static_cast<std::uint32_t>(W * texels_per_cell),
             th = static_cast<std::uint32_t>(H * texels_per_cell);
  // Moves each style to its own noise seeds: 0, 6 or 12 further on. Any direct layered_noise call
  // below has to add it by hand.
  const std::uint32_t seed_shift = 6u * static_cast<std::uint32_t>(style);
  auto field = [&](float x, float z, float scale, std::uint32_t seed, std::uint32_t octaves) {
    return layered_noise(x * scale, z * scale, seed + seed_shift, octaves);
  };
  auto in_set = [&](std::int64_t x, std::int64_t z) { return set.count(key_of(x, z)) != 0; };

  std::vector<Texel> texels(std::size_t{tw} * th);
  for (std::uint32_t r = 0; r < th; ++r) {
    for (std::uint32_t c = 0; c < tw; ++c) {
      // Samples at texel centres: with x0 = 2 the first column lies at 2 + 0.5 / 32 = 2.0156.
      const float x = static_cast<float>(x0) + (static_cast<float>(c) + 0.5f) / texels_per_cell;
      const float z = static_cast<float>(z0) + (static_cast<float>(r) + 0.5f) / texels_per_cell;
      const auto cx = static_cast<std::int64_t>(std::floor(x)), cz = static_cast<std::int64_t>(std::floor(z));
      if (!is_path(grid, cx, cz)) continue;
      const float u = x - static_cast<float>(cx), v = z - static_cast<float>(cz);
      const float e =
          side_distance(cx, cz, u, v, [&](std::int64_t i, std::int64_t j) { return is_path(grid, i, j); });
      const float a = field(x, z, 4.0f, 613, 2), b = field(x, z, 1.1f, 602, 3);
      // Fades the paint towards the path's edge, with noise shifting the border so that it looks
      // ragged. At noise 0.5 the fade starts 0.12 cells inside the edge and is complete at 0.26.
      const float pf = smoothstep(0.12f, 0.26f, e + 0.9f * (b - 0.5f) + 0.2f * (a - 0.5f));
      // Signed distance to the listed cells, positive inside and negative outside. The start value
      // is far below the fade range of `mf`, so texels with no listed cell nearby stay empty.
      float sd = -9.0f;
      if (!set.empty()) {
        if (in_set(cx, cz)) {
          sd = side_distance(cx, cz, u, v, in_set);
        } else {
          float best = -1.0f;
          for (std::int64_t ex = cx - 1; ex <= cx + 1; ++ex) {
            for (std::int64_t ez = cz - 1; ez <= cz + 1; ++ez) {
              if (!in_set(ex, ez)) continue;
              // Distance to the cell's square along x, 0 when x lies within its span. For x =
              // 3.25, cell 4 gives 0.75 and cell 2 gives 0.25.
              const float dx = std::max({static_cast<float>(ex) - x, x - static_cast<float>(ex + 1), 0.0f});
              const float dz = std::max({static_cast<float>(ez) - z, z - static_cast<float>(ez + 1), 0.0f});
              const float d = std::sqrt(dx * dx + dz * dz);
              best = best < 0.0f ? d : std::min(best, d);
            }
          }
          if (best >= 0.0f) sd = -best;
        }
      }
      // At noise 0.5 the fade runs from 0.2 cells outside the listed cells to 0.3 inside, which
      // lets the paint spill a little into the margin.
      const float mf = smoothstep(-0.2f, 0.3f, sd + 0.7f * (field(x, z, 1.8f, 603, 4) - 0.5f));
      const float k = pf * mf;
      if (!(k > 0.0f)) continue;
      const float g = field(x, z, 9.0f, 604, 3);
      Texel& t = texels[std::size_t{r} * tw + c];
      switch (style) {
        case TerrainDecalStyle::Bog: {
          // `p` marks the puddles: darker, flat and smoother than the mud around them. Its first
          // factor holds them back from the faded border, where k is below 0.35.
          const float p = smoothstep(0.35f, 0.7f, k) * smoothstep(0.52f, 0.6f, field(x, z, 1.3f, 605, 4));
          const float bright = 0.8f + 0.4f * g;
          t.color = terrain::lerp(glm::vec3(bright * 0.04f, bright * 0.03f, bright * 0.02f),
                                  glm::vec3(0.016f, 0.017f, 0.012f), p);
          t.coverage = k * (0.93f - 0.05f * p);
          t.height = 0.6f * (1.0f - p) * (0.4f + 0.6f * g);
          t.roughness = 0.7f - 0.35f * p;
          break;
        }
        case TerrainDecalStyle::Ice: {
          const float i3 = field(x, z, 4.0f, 606, 3);
          // Cracks follow the lines where noise crosses 0.5: the value is 1 on the line and falls
          // to 0 once the noise is 0.018 away. `c2` does the same at a coarser scale with a wider
          // band.
          const float c1 = 1.0f - smoothstep(0.0f, 0.018f, std::abs(field(x, z, 8.0f, 608, 2) - 0.5f));
          const float c2 = 1.0f - smoothstep(0.0f, 0.03f, std::abs(field(x, z, 3.2f, 607, 3) - 0.5f));
          // Frost grows as k falls, so the thin border turns pale and rough while the middle stays
          // dark and glossy.
          const float rim = 1.0f - smoothstep(0.25f, 0.75f, k);
          const float q = std::min(1.0f, 0.9f * c2 + 0.45f * c1 + 0.75f * rim);
          t.color = terrain::lerp(glm::vec3(0.1f + 0.18f * i3, 0.18f + 0.2f * i3, 0.28f + 0.2f * i3),
                                  glm::vec3(0.82f, 0.9f, 0.97f), q);
          t.coverage = k * (0.78f + 0.18f * q);
          t.height = 0.5f - 0.5f * c2 - 0.25f * c1;
          t.roughness = 0.06f + 0.5f * q;
          break;
        }
        case TerrainDecalStyle::Roots: {
          const float r1w = field(x, z, 1.2f, 609, 3);
          // Bends the sampling point by noise, so the 0.5 lines used as roots wander. The offset
          // is added after scaling, which `field` cannot do.
          const float f1 = layered_noise(1.6f * x + 2.0f * r1w, 1.6f * z - 2.0f * r1w, 610 + seed_shift, 3);
          const float f2 = layered_noise(3.4f * x - 2.0f * r1w, 3.4f * z + 2.0f * r1w, 611 + seed_shift, 2);
          const float r1 = 1.0f - smoothstep(0.02f, 0.09f, std::abs(f1 - 0.5f));
          const float r2 = 1.0f - smoothstep(0.01f, 0.05f, std::abs(f2 - 0.5f));
          const float roots = std::min(1.0f, r1 + 0.6f * r2);
          const float moss = smoothstep(0.45f, 0.65f, field(x, z, 2.2f, 612, 3)) * (1.0f - roots);
          // The stronger of moss and roots decides the whole colour, without a blend. Where both
          // are weak the coverage below goes to 0 and the ground shows through.
          t.color = moss < roots ? (0.7f + 0.6f * g) * glm::vec3(0.1f, 0.065f, 0.04f)
                                 : (0.8f + 0.4f * g) * glm::vec3(0.13f, 0.2f, 0.07f);
          t.coverage = k * std::max(0.85f * moss, roots);
          t.height = roots * (0.7f + 0.3f * g);
          t.roughness = 0.85f;
          break;
        }
      }
    }
  }

  const float strength = style == TerrainDecalStyle::Bog   ? 2.0f
                         : style == TerrainDecalStyle::Ice ? 1.5f
                                                           : 4.0f;
  std::vector<std::uint8_t> color(std::size_t{tw} * th * 4), normal(color.size()), rough(color.size());
  // Clamps to the border, so edge texels use a one-sided difference instead of reading outside the
  // array.
  auto height_at = [&](std::int64_t r, std::int64_t c) {
    r = std::clamp<std::int64_t>(r, 0, th - 1);
    c = std::clamp<std::int64_t>(c, 0, tw - 1);
    return texels[static_cast<std::size_t>(r) * tw + static_cast<std::size_t>(c)].height;
  };
  for (std::uint32_t r = 0; r < th; ++r) {
    for (std::uint32_t c = 0; c < tw; ++c) {
      const std::size_t at = std::size_t{r} * tw + c;
      const Texel& t = texels[at];
      std::uint8_t* px = color.data() + at * 4;
      for (int ch = 0; ch < 3; ++ch)
        px[ch] = byte_of(std::pow(std::clamp(t.color[ch], 0.0f, 1.0f), 1.0f / 2.2f));
      // Colour is gamma-encoded because its image is read back as sRGB; coverage goes into alpha
      // unchanged.
      px[3] = byte_of(std::clamp(t.coverage, 0.0f, 1.0f));
      // Left minus right, so ground rising towards +x tilts the normal to -x. Heights 0.2 and 0.6
      // at strength 2 give -0.8, which is -0.625 after normalising and is stored as 48. Flat
      // ground stores 128, 128, 255.
      const float nx = (height_at(r, std::int64_t{c} - 1) - height_at(r, std::int64_t{c} + 1)) * strength;
      const float ny = (height_at(std::int64_t{r} - 1, c) - height_at(std::int64_t{r} + 1, c)) * strength;
      const float n = 1.0f / std::sqrt(nx * nx + ny * ny + 1.0f);
      std::uint8_t* nm = normal.data() + at * 4;
      nm[0] = byte_of(std::clamp(nx * n * 0.5f + 0.5f, 0.0f, 1.0f));
      nm[1] = byte_of(std::clamp(ny * n * 0.5f + 0.5f, 0.0f, 1.0f));
      nm[2] = byte_of(std::clamp(n * 0.5f + 0.5f, 0.0f, 1.0f));
      nm[3] = 255;
      std::uint8_t* rg = rough.data() + at * 4;
      rg[0] = 255;
      rg[1] = byte_of(std::clamp(t.roughness, 0.0f, 1.0f));
      rg[2] = 0;
      rg[3] = 255;
    }
  }

  TerrainDecal decal;
  decal.color_image = decal_image(tw, th, std::move(color), true);
  decal.normal_image = decal_image(tw, th, std::move(normal), false);
  decal.roughness_image = decal_image(tw, th, std::move(rough), false);

  const auto nx = static_cast<std::uint32_t>(W * steps_per_cell),
             nz = static_cast<std::uint32_t>(H * steps_per_cell);
  const float s = grid.cell_size;
  // World x of the footprint's left edge, with the grid centred on the origin: x0 = 2, cell size 2
  // and width 10 give 4 - 10 = -6.
  const float xl = static_cast<float>(x0) * s - static_cast<float>(grid.width) * s / 2.0f;
  const float zt = static_cast<float>(z0) * s - static_cast<float>(grid.depth) * s / 2.0f;
  auto& mesh = decal.mesh;
  mesh.positions.reserve(std::size_t{nx + 1} * (nz + 1));
  for (std::uint32_t j = 0; j <= nz; ++j) {
    for (std::uint32_t i = 0; i <= nx; ++i) {
      const float fx = static_cast<float>(i) / static_cast<float>(nx),
                  fz = static_cast<float>(j) / static_cast<float>(nz);
      const float x = xl + fx * static_cast<float>(W) * s;
      const float z = zt + fz * static_cast<float>(H) * s;
      // The small lift keeps the surface from flickering against the ground it follows.
      mesh.positions.emplace_back(x, terrain::terrain_height(shape, x, z) + 0.012f, z);
      mesh.uv0.emplace_back(fx, fz);
    }
  }
  const std::uint32_t n = nx + 1;
  for (std::uint32_t j = 0; j < nz; ++j) {
    for (std::uint32_t i = 0; i < nx; ++i) {
      // `n` is the vertex count of a row, so a + n is the vertex one step further in z. This order
      // makes the triangles face up; swapping two indices would turn them and their normals
      // downwards.
      const std::uint32_t a = j * n + i;
      mesh.indices.insert(mesh.indices.end(), {a, a + n, a + 1, a + 1, a + n, a + n + 1});
    }
  }
  // Normals come first because tangents are built from them and the uvs.
  engine::mesh::compute_smooth_normals(mesh);
  (void)engine::mesh::generate_tangents(mesh);
  return decal;
}

}  // namespace kestrune::visuals::level_fx
