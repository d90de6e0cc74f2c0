#pragma once
// value_noise with the lattice values of recently used cells remembered. Painting a texture row
// by row, nearly every sample falls into a cell the previous pixel used, so the hashes are
// mostly skipped. Results are bit-identical to value_noise. One cache per thread.
#include <cstdint>
#include <vector>

namespace kestrune::visuals::textures {

class NoiseCache {
 public:
  // Call before each pixel: the n-th noise call of a pixel reuses the n-th slot.
  void next_pixel() { slot_ = 0; }
  float noise(float x, float y, std::uint32_t period, std::uint32_t seed);
  // texture_fbm through the cache.
  float fbm(float u, float v, std::uint32_t scale, std::uint32_t octaves, std::uint32_t seed);

 private:
  struct Slot {
    std::uint32_t period = 0;
    std::uint32_t seed = 0;
    std::int32_t y0 = -1;
    std::uint32_t epoch = 0;
    // Lattice values of columns 0..period-1 on rows y0 and y0 + 1, valid where stamp == epoch.
    std::vector<float> top, bottom;
    std::vector<std::uint32_t> stamp;
  };
  std::vector<Slot> slots_;
  std::size_t slot_ = 0;
};

}  // namespace kestrune::visuals::textures
