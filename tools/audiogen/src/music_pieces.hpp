#pragma once

#include "sequencer.hpp"

// The game's pieces; each fills exactly `seconds`, its tempo following from its bar count.
namespace audiogen::pieces {

// Calm moods (music_calm.cpp).
Song menu(double seconds);
Song build(double seconds);
Song build_2(double seconds);
Song build_3(double seconds);
// Fighting moods (music_battle.cpp).
Song battle(double seconds);
Song battle_2(double seconds);
Song battle_3(double seconds);
Song boss(double seconds);

// A song of `bars` bars whose tempo makes it last `seconds`.
Song start_song(int bars, int beats_per_bar, double seconds, std::uint64_t seed);

inline Part part(Instrument instrument, float gain, float pan, float reverb) {
  return {instrument, gain, pan, reverb, {}};
}

}  // namespace audiogen::pieces
