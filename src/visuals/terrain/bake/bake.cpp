/*
 * Bakes a terrain's colour, normal and optional glow textures on worker threads. The grid fixes
 * the covered area and the texel counts, then row chunks sample the terrain in parallel, each
 * writing its own slice of the shared buffers. The normal pass follows on the calling thread
 * because it compares neighbouring rows, which may belong to different chunks. Progress runs to
 * 850 over the sampling and on towards 980 over the normals. A cancelled bake returns nothing.
 */
#include "visuals/terrain/bake/bake.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/tasks/scope.hpp"
#include "visuals/terrain/bake/srgb_bytes.hpp"
#include "visuals/textures/pixels.hpp"

namespace kestrune::visuals::terrain::bake {

namespace {

// Truncated toward zero; negative or NaN give 0, too large saturates.
std::uint32_t to_u32(float f) {
  if (!(f > 0.0f)) return 0;
  // Converting a float outside the target's range is undefined, so the limit is tested before the
  // cast.
  if (f >= 4294967296.0f) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(f);
}

std::uint8_t normal_byte(float v) {
  const float b = std::round(v * 255.0f);
  return static_cast<std::uint8_t>(std::clamp(b, 0.0f, 255.0f));
}

// The normal map from the relief differences, on the calling thread.
void normal_pass(const BakeGrid& g, std::span<const float> relief, std::vector<std::uint8_t>& out,
                 std::atomic<std::uint32_t>& progress, const engine::tasks::CancelToken& cancel) {
  const std::uint32_t w = g.width, h = g.height;
  // The distance between the left and right neighbours of a texel, which is two texel widths.
  const float s = 2.0f * g.ex / static_cast<float>(w);
  for (std::uint32_t r = 0; r < h; ++r) {
    if (cancel.is_cancelled()) return;
    const float* row = relief.data() + std::size_t{r} * w;
    // Neighbour rows and columns are clamped to the grid, so border texels use themselves instead
    // of reading outside the buffer.
    const float* up = relief.data() + std::size_t{std::min(r + 1, h - 1)} * w;
    const float* down = relief.data() + std::size_t{r == 0 ? 0 : r - 1} * w;
    std::uint8_t* dst = out.data() + std::size_t{r} * w * 4;
    for (std::uint32_t c = 0; c < w; ++c) {
      const float dx = (row[std::min(c + 1, w - 1)] - row[c == 0 ? 0 : c - 1]) / s * 0.01f * -2.2f;
      const float dz = (up[c] - down[c]) / s * 0.01f * -2.2f;
      // Scales (dx, dz, 1) to unit length. Flat ground has k = 1 and is stored as 128, 128, 255.
      const float k = 1.0f / std::sqrt(dx * dx + dz * dz + 1.0f);
      dst[c * 4 + 0] = normal_byte(dx * k * 0.5f + 0.5f);
      dst[c * 4 + 1] = normal_byte(dz * k * 0.5f + 0.5f);
      dst[c * 4 + 2] = normal_byte(k * 0.5f + 0.5f);
      dst[c * 4 + 3] = 255;
    }
    // With 1024 rows, row 512 reports 850 + 65 = 915.
    if (r % 64 == 0) progress.store(static_cast<std::uint32_t>(850 + std::uint64_t{r} * 130 / h));
  }
}

}  // namespace

BakeGrid bake_grid(const TerrainShape& shape) {
  BakeGrid g;
  // The origin is minus half the extent, so the baked area is centred on zero.
  g.ox = -terrain_margin - shape.half_width;
  g.oz = -terrain_margin - shape.half_depth;
  g.ex = 2.0f * (shape.half_width + terrain_margin);
  g.ez = 2.0f * (shape.half_depth + terrain_margin);
  // The cap lowers only the texel count. The extent stays as it is, so on a large map each texel
  // covers more ground.
  g.width = std::min(to_u32(g.ex * texels_per_unit), max_texels);
  g.height = std::min(to_u32(g.ez * texels_per_unit), max_texels);
  return g;
}

// Rounds up so that the chunks cover all rows: 1000 rows on 16 threads give 63 per chunk, and the
// last one holds 55. Zero threads count as one.
std::uint32_t rows_per_chunk(std::uint32_t height, std::size_t threads) {
  const std::uint64_t t = std::max<std::size_t>(threads, 1);
  return static_cast<std::uint32_t>((std::uint64_t{height} + t - 1) / t);
}

void bake_terrain_rows(std::uint32_t chunk, std::uint32_t rows, const BakeGrid& g, const TerrainShape& shape,
                       const ThemePalette& palette, const SurfaceStyle& style,
                       std::atomic<std::uint32_t>& rows_done, std::atomic<std::uint32_t>& progress,
                       std::span<float> relief, std::span<std::uint8_t> color, std::span<std::uint8_t> glow,
                       const engine::tasks::CancelToken& cancel) {
  const SrgbBytes& encode = srgb_bytes();
  const std::uint32_t w = g.width;
  // Taken from the slice and not from the rows argument, because the last chunk may be shorter.
  // The max avoids dividing by a zero width.
  const std::size_t chunk_rows = relief.size() / std::max<std::uint32_t>(w, 1);
  const float fw = static_cast<float>(w), fh = static_cast<float>(g.height);
  for (std::size_t j = 0; j < chunk_rows; ++j) {
    if (cancel.is_cancelled()) return;
    // Needs the full chunk size even in the short last chunk: chunk 15 of 63 rows starts at row
    // 945.
    const std::uint64_t r = std::uint64_t{chunk} * rows + j;
    // Samples are taken at texel centres. Four texels over an extent of 8 starting at -4 land on
    // -3, -1, 1 and 3.
    const float z = g.oz + (static_cast<float>(r) + 0.5f) / fh * g.ez;
    for (std::uint32_t c = 0; c < w; ++c) {
      const float x = g.ox + (static_cast<float>(c) + 0.5f) / fw * g.ex;
      const TerrainSample s = sample_terrain(shape, x, z, palette, style);
      const std::size_t at = j * w + c;
      relief[at] = s.relief;
      std::uint8_t* px = color.data() + at * 4;
      px[0] = encode(s.color.r);
      px[1] = encode(s.color.g);
      px[2] = encode(s.color.b);
      px[3] = 255;
      if (!glow.empty()) {
        std::uint8_t* gl = glow.data() + at * 4;
        gl[0] = gl[1] = gl[2] = encode(s.glow);
        gl[3] = 255;
      }
    }
    // Counts finished rows across all chunks, so progress does not depend on the order in which
    // they end.
    const std::uint32_t done = rows_done.fetch_add(1) + 1;
    progress.store(static_cast<std::uint32_t>(std::uint64_t{done} * 850 / g.height));
  }
}

engine::render::Image make_baked_image(std::uint32_t width, std::uint32_t height,
                                       std::span<const std::uint8_t> bytes, bool srgb) {
  engine::render::Image image =
      textures::image_from_chain(width, height, textures::encode_pixels(width, height, bytes, !srgb), srgb);
  engine::render::SamplerSettings& s = image.sampler;
  // The texture covers the terrain once, and repeating would blend the opposite edge into the
  // border.
  s.address_u = s.address_v = s.address_w = engine::render::AddressMode::ClampToEdge;
  s.mag_filter = s.min_filter = s.mip_filter = engine::render::FilterMode::Linear;
  s.lod_min = 0.0f;
  s.lod_max = 32.0f;
  s.anisotropy = 16;
  image.keep_cpu_copy = false;
  return image;
}

std::optional<BakedTerrain> bake_terrain_textures(const TerrainShape& shape, const ThemePalette& palette,
                                                  std::string_view theme,
                                                  std::atomic<std::uint32_t>& progress,
                                                  const engine::tasks::CancelToken& cancel,
                                                  std::size_t threads) {
  const BakeGrid g = bake_grid(shape);
  const SurfaceStyle style = surface_style(theme, palette);
  const std::size_t texels = std::size_t{g.width} * g.height;
  std::vector<std::uint8_t> color(texels * 4);
  // Only a glowing theme keeps its glow, so only it pays for the buffer.
  std::vector<std::uint8_t> glow(palette.glow_color ? texels * 4 : 0);
  std::vector<float> relief(texels);

  const std::size_t t = threads != 0 ? threads : engine::tasks::usable_cores();
  const std::uint32_t rows = rows_per_chunk(g.height, t);
  std::atomic<std::uint32_t> rows_done{0};
  engine::tasks::scope([&](engine::tasks::Scope& scope) {
    for (std::uint32_t chunk = 0; rows != 0 && std::uint64_t{chunk} * rows < g.height; ++chunk) {
      const std::size_t first = std::size_t{chunk} * rows;
      const std::size_t count = std::min<std::size_t>(rows, g.height - first);
      const std::size_t begin = first * g.width, size = count * g.width;
      // The loop's own values are captured by copy because they change or end while tasks run. The
      // slices do not overlap, so the buffers need no lock.
      scope.spawn([&, chunk, begin, size] {
        bake_terrain_rows(
            chunk, rows, g, shape, palette, style, rows_done, progress,
            std::span(relief).subspan(begin, size), std::span(color).subspan(begin * 4, size * 4),
            glow.empty() ? std::span<std::uint8_t>{} : std::span(glow).subspan(begin * 4, size * 4), cancel);
      });
    }
  });
  // Cancelled tasks leave rows unfilled, so the buffers must not be used past this point.
  if (cancel.is_cancelled()) return std::nullopt;

  std::vector<std::uint8_t> normal(texels * 4);
  normal_pass(g, relief, normal, progress, cancel);
  if (cancel.is_cancelled()) return std::nullopt;
  relief = {};

  BakedTerrain out;
  // Tests the same condition that sized the glow buffer, so an empty buffer is never turned into
  // an image.
  if (palette.glow_color) out.glow = make_baked_image(g.width, g.height, glow, true);
  glow = {};
  out.color = make_baked_image(g.width, g.height, color, true);
  out.normal = make_baked_image(g.width, g.height, normal, false);
  out.origin = {g.ox, g.oz};
  out.extent = {g.ex, g.ez};
  return out;
}

}  // namespace kestrune::visuals::terrain::bake
