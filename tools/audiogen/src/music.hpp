#pragma once

#include <span>
#include <string_view>

#include "sequencer.hpp"
#include "signal.hpp"

namespace audiogen {

// One music track the game loads: its path below the asset folder, its exact length, and
// the piece that fills it.
struct MusicPiece {
  std::string_view path;
  double seconds;
  Song (*compose)(double seconds);
};

// Every track of the game's music table, in table order.
std::span<const MusicPiece> music_pieces();

// Renders a piece to a seamless stereo loop of exactly its length.
Stereo render_music(const MusicPiece& piece);

}  // namespace audiogen
