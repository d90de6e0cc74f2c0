#include "visuals/mod/wyrand.hpp"

#include "visuals/meshgen/expect.hpp"

namespace kestrune::visuals {

std::uint64_t Wyrand::below(std::uint64_t n) {
  expect(n != 0, "uniform index below 0");
  // (2^64 - n) mod n: the low products under it would make small indices likelier.
  const std::uint64_t threshold = (0 - n) % n;
  for (;;) {
    const unsigned __int128 m = static_cast<unsigned __int128>(next_u64()) * n;
    if (static_cast<std::uint64_t>(m) >= threshold) return static_cast<std::uint64_t>(m >> 64);
  }
}

}  // namespace kestrune::visuals
