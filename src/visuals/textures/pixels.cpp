#include "visuals/textures/pixels.hpp"

#include "visuals/meshgen/expect.hpp"
#include "visuals/textures/rows.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrune::visuals::textures {
namespace {

// Rounded half away from zero and clamped; an undefined value gives 0. Exact without a libm
// call: the fraction v - trunc(v) of a value below 2^23 is exact. Selects, not branches.
std::uint8_t to_byte(float v) {
  const float c = std::min(std::max(0.0f, v), 255.0f);
  const auto whole = static_cast<std::int32_t>(c);
  return static_cast<std::uint8_t>(whole + (c - static_cast<float>(whole) >= 0.5f));
}

// to_byte(clamp(c, 0, 1) * 255), the product needing no second clamp; a NaN channel gives 0
// as there.
std::uint8_t unit_to_byte(float c) {
  const float v = std::min(std::max(0.0f, c), 1.0f) * 255.0f;
  const auto whole = static_cast<std::int32_t>(v);
  return static_cast<std::uint8_t>(whole + (v - static_cast<float>(whole) >= 0.5f));
}

// unit_to_byte of n floats. With SSE2, sixteen at a time: its max and min are exactly the
// selects of unit_to_byte (NaN and -0 give 0), which the compiler will not use for them itself.
void units_to_bytes(const float* in, std::size_t n, std::uint8_t* out) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), full = _mm_set1_ps(255.0f);
  const __m128 half = _mm_set1_ps(0.5f);
  const __m128i up = _mm_set1_epi32(1);
  for (; i + 16 <= n; i += 16) {
    __m128i whole[4];
    for (int j = 0; j < 4; ++j) {
      const __m128 v = _mm_mul_ps(_mm_min_ps(_mm_max_ps(_mm_loadu_ps(in + i + 4 * j), zero), one), full);
      const __m128i w = _mm_cvttps_epi32(v);
      const __m128 rounds_up = _mm_cmpge_ps(_mm_sub_ps(v, _mm_cvtepi32_ps(w)), half);
      whole[j] = _mm_add_epi32(w, _mm_and_si128(_mm_castps_si128(rounds_up), up));
    }
    const __m128i bytes =
        _mm_packus_epi16(_mm_packs_epi32(whole[0], whole[1]), _mm_packs_epi32(whole[2], whole[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), bytes);
  }
#endif
  for (; i < n; ++i) out[i] = unit_to_byte(in[i]);
}

// The sums of the 2 x 2 source pixels of each pixel of output row y, one run of nw per channel.
void sum_quads(const std::uint8_t* src, std::uint32_t w, std::uint32_t h, std::uint32_t nw, std::uint32_t y,
               std::uint32_t* sums) {
  const std::uint32_t y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
  const std::uint8_t* row0 = src + std::size_t{y0} * w * 4;
  const std::uint8_t* row1 = src + std::size_t{y1} * w * 4;
  // An even width clamps no column: pixel x sums bytes 8x + c and 8x + 4 + c, which vectorises.
  const std::size_t paired = w % 2 == 0 ? nw : 0;
  for (std::size_t x = 0; x < paired; ++x) {
    for (std::size_t c = 0; c < 4; ++c) {
      sums[c * nw + x] =
          std::uint32_t{row0[8 * x + c]} + row0[8 * x + 4 + c] + row1[8 * x + c] + row1[8 * x + 4 + c];
    }
  }
  for (std::uint32_t x = static_cast<std::uint32_t>(paired); x < nw; ++x) {
    const std::uint32_t x0 = std::min(2 * x, w - 1) * 4, x1 = std::min(2 * x + 1, w - 1) * 4;
    for (std::uint32_t c = 0; c < 4; ++c)
      sums[c * nw + x] = std::uint32_t{row0[x0 + c]} + row0[x1 + c] + row1[x0 + c] + row1[x1 + c];
  }
}

// A quarter of a sum of four bytes, rounded half away from zero, in integers: exactly the
// rounded float average.
std::uint8_t average(std::uint32_t sum) { return static_cast<std::uint8_t>((sum + 2) >> 2); }

// The averaged vectors renormalised, as bytes; (127.5, 127.5, 255) rounded where one has no
// length. Selects rather than branches, so the row vectorises.
void renormalise_row(const std::uint32_t* sums, std::size_t nw, std::uint8_t* out) {
  for (std::size_t x = 0; x < nw; ++x) {
    const float nx = (0.25f * static_cast<float>(sums[x])) / 127.5f - 1.0f;
    const float ny = (0.25f * static_cast<float>(sums[nw + x])) / 127.5f - 1.0f;
    const float nz = (0.25f * static_cast<float>(sums[2 * nw + x])) / 127.5f - 1.0f;
    const float reciprocal = 1.0f / std::sqrt(nx * nx + ny * ny + nz * nz);
    const bool unit = (reciprocal > 0.0f) & (reciprocal <= std::numeric_limits<float>::max());
    out[x * 4 + 0] = unit ? to_byte((nx * reciprocal * 0.5f + 0.5f) * 255.0f) : std::uint8_t{128};
    out[x * 4 + 1] = unit ? to_byte((ny * reciprocal * 0.5f + 0.5f) * 255.0f) : std::uint8_t{128};
    out[x * 4 + 2] = unit ? to_byte((nz * reciprocal * 0.5f + 0.5f) * 255.0f) : std::uint8_t{255};
    out[x * 4 + 3] = average(sums[3 * nw + x]);
  }
}

// Rows first..end of the next level (nw wide) of `src` (w x h) into `dst`.
void halve_rows(const std::uint8_t* src, std::uint32_t w, std::uint32_t h, std::uint8_t* dst,
                std::uint32_t nw, std::uint32_t first, std::uint32_t end, bool normal_map) {
  std::vector<std::uint32_t> sums(std::size_t{nw} * 4);
  for (std::uint32_t y = first; y < end; ++y) {
    sum_quads(src, w, h, nw, y, sums.data());
    std::uint8_t* out = dst + std::size_t{y} * nw * 4;
    if (normal_map) {
      renormalise_row(sums.data(), nw, out);
      continue;
    }
    for (std::size_t x = 0; x < nw; ++x) {
      out[x * 4 + 0] = average(sums[x]);
      out[x * 4 + 1] = average(sums[nw + x]);
      out[x * 4 + 2] = average(sums[2 * nw + x]);
      out[x * 4 + 3] = average(sums[3 * nw + x]);
    }
  }
}

// Writes the next level (nw x nh) of `src` (w x h) to `dst`.
void halve(const std::uint8_t* src, std::uint32_t w, std::uint32_t h, std::uint8_t* dst, std::uint32_t nw,
           std::uint32_t nh, bool normal_map) {
  for_row_bands(nh, std::size_t{nw} * 4, [=](std::uint32_t first, std::uint32_t end) {
    halve_rows(src, w, h, dst, nw, first, end, normal_map);
  });
}

engine::render::SamplerSettings repeating_sampler(std::uint16_t anisotropy) {
  engine::render::SamplerSettings s;
  s.address_u = engine::render::AddressMode::Repeat;
  s.address_v = engine::render::AddressMode::Repeat;
  s.address_w = engine::render::AddressMode::ClampToEdge;
  s.mag_filter = s.min_filter = s.mip_filter = engine::render::FilterMode::Linear;
  s.lod_min = 0.0f;
  s.lod_max = 32.0f;
  s.anisotropy = anisotropy;
  return s;
}

engine::render::Image make_image(std::uint32_t w, std::uint32_t h, std::uint32_t layers, bool srgb) {
  engine::render::Image image;
  image.width = w;
  image.height = h;
  image.layers = layers;
  image.format = srgb ? engine::render::ImageFormat::Rgba8Srgb : engine::render::ImageFormat::Rgba8Unorm;
  image.dimension = layers > 1 ? engine::render::ImageDimension::D2Array : engine::render::ImageDimension::D2;
  image.keep_cpu_copy = false;
  return image;
}

}  // namespace

void pixels_to_rgba8(std::span<const glm::vec3> pixels, std::span<std::uint8_t> out) {
  expect(out.size() == pixels.size() * 4, "pixels_to_rgba8: four bytes a pixel");
  if (pixels.empty()) return;
  // The channels as one flat run first, which vectorises; then spread into RGBA.
  constexpr std::size_t run = 512;
  std::uint8_t bytes[run * 3];
  const float* in = &pixels[0][0];
  std::uint8_t* to = out.data();
  for (std::size_t done = 0; done < pixels.size(); done += run) {
    const std::size_t n = std::min(run, pixels.size() - done);
    units_to_bytes(in + done * 3, n * 3, bytes);
    for (std::size_t i = 0; i < n; ++i) {
      // One 32-bit store a pixel; the bytes in memory stay R, G, B, A on any byte order.
      const std::uint32_t r = bytes[i * 3], g = bytes[i * 3 + 1], b = bytes[i * 3 + 2];
      const std::uint32_t word = std::endian::native == std::endian::little
                                     ? r | g << 8 | b << 16 | 0xFF000000u
                                     : r << 24 | g << 16 | b << 8 | 0xFFu;
      std::memcpy(to + (done + i) * 4, &word, 4);
    }
  }
}

std::vector<std::uint8_t> pixels_to_rgba8(std::span<const glm::vec3> pixels) {
  std::vector<std::uint8_t> out(pixels.size() * 4);
  // Bands of 4096 pixels, as if rows, so large images convert on every core.
  constexpr std::size_t band = 4096;
  const auto rows = static_cast<std::uint32_t>((pixels.size() + band - 1) / band);
  for_row_bands(rows, band, [&](std::uint32_t first, std::uint32_t end) {
    const std::size_t begin = std::size_t{first} * band,
                      stop = std::min(pixels.size(), std::size_t{end} * band);
    pixels_to_rgba8(pixels.subspan(begin, stop - begin),
                    std::span(out).subspan(begin * 4, (stop - begin) * 4));
  });
  return out;
}

MipChain allocate_mip_chain(std::uint32_t width, std::uint32_t height) {
  expect(width > 0 && height > 0, "a mip chain needs a size of at least 1 x 1");
  std::size_t total = 0;
  for (std::uint32_t w = width, h = height;; w = std::max(w / 2, 1u), h = std::max(h / 2, 1u)) {
    total += std::size_t{w} * h * 4;
    if (w == 1 && h == 1) break;
  }
  MipChain chain;
  chain.bytes.resize(total);
  return chain;
}

void make_mip_levels(MipChain& chain, std::uint32_t width, std::uint32_t height, bool normal_map) {
  chain.levels = 1;
  std::size_t at = 0;
  for (std::uint32_t w = width, h = height; w > 1 || h > 1;) {
    const std::uint32_t nw = std::max(w / 2, 1u), nh = std::max(h / 2, 1u);
    const std::size_t next = at + std::size_t{w} * h * 4;
    halve(chain.bytes.data() + at, w, h, chain.bytes.data() + next, nw, nh, normal_map);
    at = next;
    w = nw;
    h = nh;
    ++chain.levels;
  }
}

MipChain encode_pixels(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> level0,
                       bool normal_map) {
  expect(width > 0 && height > 0 && level0.size() == std::size_t{width} * height * 4,
         "encode_pixels: level 0 must hold width x height RGBA pixels");
  MipChain chain = allocate_mip_chain(width, height);
  std::copy(level0.begin(), level0.end(), chain.bytes.begin());
  make_mip_levels(chain, width, height, normal_map);
  return chain;
}

engine::render::Image image_from_chain(std::uint32_t width, std::uint32_t height, MipChain chain, bool srgb) {
  engine::render::Image image = make_image(width, height, 1, srgb);
  image.mip_levels = chain.levels;
  image.data = std::move(chain.bytes);
  image.sampler = repeating_sampler(8);
  return image;
}

engine::render::Image image_from_pixels(std::uint32_t width, std::uint32_t height,
                                        std::span<const std::uint8_t> level0, bool srgb) {
  return image_from_chain(width, height, encode_pixels(width, height, level0, !srgb), srgb);
}

std::optional<engine::render::Image> stack_texture_layers(std::span<const TextureLayer> layers, bool srgb) {
  if (layers.empty()) return std::nullopt;
  const std::uint32_t w = layers[0].width, h = layers[0].height;
  for (const TextureLayer& layer : layers) {
    if (layer.width != w || layer.height != h) return std::nullopt;
    // Decoded data of the wrong length is refused like a mismatched size.
    if (w == 0 || h == 0 || layer.bytes.size() != std::size_t{w} * h * 4) return std::nullopt;
  }
  engine::render::Image image = make_image(w, h, static_cast<std::uint32_t>(layers.size()), srgb);
  // A single layer is still an array to the shaders that sample it.
  image.dimension = engine::render::ImageDimension::D2Array;
  for (const TextureLayer& layer : layers) {
    MipChain chain = encode_pixels(w, h, layer.bytes, !srgb);
    image.mip_levels = chain.levels;
    image.data.insert(image.data.end(), chain.bytes.begin(), chain.bytes.end());
  }
  image.sampler = repeating_sampler(16);
  return image;
}

}  // namespace kestrune::visuals::textures
