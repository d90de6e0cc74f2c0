#pragma once
// The shared prop material a plain decoration piece asks for.
#include <cstdint>

namespace kestrune::visuals::props {

// 0 or 1: which of the shared prop materials replaces the piece's standard material once the
// prop textures are loaded.
struct PropSurface {
  std::uint8_t surface = 0;
  bool operator==(const PropSurface&) const = default;
};

}  // namespace kestrune::visuals::props
