#pragma once
// The shared prop material a plain decoration piece asks for.
#include <cstdint>

namespace kestrune::visuals::props {

// On a prop that takes a shared material when it is spawned: 0 the culled one, else two-sided.
struct PropSurface {
  std::uint8_t value = 0;
};

}  // namespace kestrune::visuals::props
