#include "visuals/terrain/bake/srgb_bytes.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/render/color.hpp"

namespace kestrune::visuals::terrain::bake {

std::uint8_t srgb_byte_direct(float v) {
  if (std::isnan(v)) return 0;
  const float c = std::clamp(v, 0.0f, 1.0f);
  const float byte = std::round(engine::render::linear_to_srgb(c) * 255.0f);
  return static_cast<std::uint8_t>(std::clamp(byte, 0.0f, 255.0f));
}

SrgbBytes::SrgbBytes() {
  // The transfer rises with its input, so each threshold is found by bisecting the bits of the
  // non-negative floats in [0, 1].
  const std::uint32_t one = std::bit_cast<std::uint32_t>(1.0f);
  for (std::uint32_t k = 1; k <= 255; ++k) {
    std::uint32_t lo = 0, hi = one + 1;  // the answer lies in [lo, hi)
    while (lo < hi) {
      const std::uint32_t mid = lo + (hi - lo) / 2;
      if (srgb_byte_direct(std::bit_cast<float>(mid)) >= k) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    thresholds_[k - 1] = std::bit_cast<float>(lo);
  }
  // Unused slot of the search; never reached.
  thresholds_[255] = 2.0f;
}

const SrgbBytes& srgb_bytes() {
  static const SrgbBytes table;
  return table;
}

}  // namespace kestrune::visuals::terrain::bake
