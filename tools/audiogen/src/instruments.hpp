#pragma once

#include <cstdint>

#include "signal.hpp"

namespace audiogen {

// The voices both the music and the effects play.
enum class Instrument {
  Pluck,    // lute-like plucked string
  Harp,     // bright plucked string that rings on
  Pad,      // soft detuned saws, slow swell
  Strings,  // bowed section with vibrato
  Brass,    // horn: saws through a lowpass that opens with the attack
  Flute,    // breathy sine
  Bell,     // inharmonic FM bell
  Bass,     // plucky filtered saw
  Choir,    // saws through vowel formants
  Kick,
  Snare,
  HatClosed,
  HatOpen,
  Tom,      // frequency sets the drum's pitch; low ones are taiko-like
  Timpani,  // frequency sets the kettle's pitch
  Cymbal,
};

struct NoteSpec {
  float frequency = 220.0f;
  float hold = 0.5f;       // seconds the note is held; the release comes after
  float velocity = 0.8f;   // 0..1, louder and brighter
  std::uint64_t seed = 1;  // noise and pick shapes
};

// Renders one note, release tail included; starts and ends at zero.
Mono render_note(Instrument instrument, const NoteSpec& note);

float midi_to_hz(float midi);

}  // namespace audiogen
