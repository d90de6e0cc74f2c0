#pragma once
// Linear values to sRGB bytes without a power per value: the bake encodes three colour channels
// and a glow for millions of texels.
#include <array>
#include <cstdint>

namespace kestrune::visuals::terrain::bake {

// The byte of the sRGB transfer of clamp(v, 0, 1) times 255, rounded half away from zero; the
// same byte as computing it directly, found among the 255 values where the byte changes.
class SrgbBytes {
 public:
  SrgbBytes();
  std::uint8_t operator()(float v) const {
    // Branch-free binary search: thresholds_[k] is the least value that gives byte k + 1 or more.
    std::uint32_t k = 0;
    for (std::uint32_t step = 128; step != 0; step >>= 1) {
      k += (v >= thresholds_[k + step - 1]) ? step : 0;
    }
    return static_cast<std::uint8_t>(k);
  }

 private:
  std::array<float, 256> thresholds_{};
};

// The direct computation, for the table and its tests.
std::uint8_t srgb_byte_direct(float v);

const SrgbBytes& srgb_bytes();

}  // namespace kestrune::visuals::terrain::bake
