#pragma once
// The view side's random generator (scenery, decoration, creatures). Each user keeps its own
// state and seeds it itself, so visuals never touch the simulation's generator.
#include <cstdint>

namespace kestrune::visuals {

struct Wyrand {
  std::uint64_t state = 0;

  // The next 64-bit draw.
  std::uint64_t next_u64() {
    state += 0x2d358dccaa6c78a5ull;
    const unsigned __int128 t =
        static_cast<unsigned __int128>(state) * (state ^ 0x8bb84b93962eacc9ull);
    return static_cast<std::uint64_t>(t >> 64) ^ static_cast<std::uint64_t>(t);
  }

  // Uniform in [0, 1): draws that round up to 1.0 are drawn again.
  float next_f32() {
    for (;;) {
      const float f = static_cast<float>(next_u64() >> 1) * 0x1p-63f;
      if (f < 1.0f) return f;
    }
  }

  // Uniform in [0, n) without modulo bias; n must not be 0.
  std::uint64_t below(std::uint64_t n);
};

}  // namespace kestrune::visuals
