#pragma once

#include <cstdint>
#include <vector>

#include "instruments.hpp"
#include "signal.hpp"

namespace audiogen {

// A note on the beat grid: start and length in beats, pitch as a (fractional) MIDI number.
struct Note {
  double beat;
  double beats;
  float midi;
  float velocity;
};

// One instrument's line: its notes, level, place in the stereo field and reverb send.
struct Part {
  Instrument instrument;
  float gain = 0.5f;
  float pan = 0.0f;
  float reverb = 0.2f;
  std::vector<Note> notes;
};

struct Song {
  double bpm = 100.0;
  int beats_per_bar = 4;
  int bars = 32;
  float room = 0.8f;  // reverb size 0..1
  float damp = 0.4f;  // reverb darkness 0..1
  std::uint64_t seed = 1;
  std::vector<Part> parts;

  double seconds_per_beat() const { return 60.0 / bpm; }
};

// Renders the song to exactly `seconds` of stereo audio that loops without a seam: what
// rings past the end (note releases, the room) is folded back onto the start, and the room
// is run over the loop twice so its state at the start is the state at the end.
Stereo render_song(const Song& song, double seconds);

}  // namespace audiogen
