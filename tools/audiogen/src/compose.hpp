#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "sequencer.hpp"

// Helpers that write chords, bass lines, arpeggios, melodies and drum patterns into parts.
// Bars are counted from 0; a progression gives one scale degree (0-based) per bar.
namespace audiogen::compose {

struct Key {
  int root;                  // MIDI number of the tonic
  std::array<int, 7> steps;  // semitones of the seven scale degrees above the tonic
};

Key major(int root);
Key minor(int root);
Key dorian(int root);
Key phrygian(int root);

// MIDI number of a scale degree (any integer: 7 is the tonic an octave up).
float pitch(const Key& key, int degree);

// Sustained triads, one per bar of the progression, from first_bar on.
void chords(Part& part, const Key& key, std::span<const int> progression, int first_bar, int beats_per_bar,
            int octave, float velocity);

// A pattern per bar, one character a step of step_beats:
// '0' '1' '2' the chord's root, third and fifth, '3' the root an octave up, '.' rest,
// '-' holds the previous note one step longer.
void arpeggio(Part& part, const Key& key, std::span<const int> progression, int first_bar, int beats_per_bar,
              int octave, std::string_view pattern, double step_beats, float velocity);

// Short chords at the pattern's 'x' (accent 'X') steps; '-' lengthens the chord before it.
void stabs(Part& part, const Key& key, std::span<const int> progression, int first_bar, int beats_per_bar,
           int octave, std::string_view pattern, double step_beats, float velocity);

// Drum hits per bar: 'x' a hit, 'X' an accent, 'o' a soft one, '.' rest. midi tunes toms.
void drums(Part& part, std::string_view pattern, double step_beats, int first_bar, int bars,
           int beats_per_bar, float midi, float velocity);

enum class Feel { Calm, Flowing, Heroic, Driving };

// A melody over the progression. The theme seed fixes its rhythm and contour, so the same
// theme over the same chords repeats, and phrases of four bars close on a long chord tone.
void melody(Part& part, const Key& key, std::span<const int> progression, int first_bar, int beats_per_bar,
            int octave, Feel feel, std::uint64_t theme, float velocity);

// The degrees of bars first..last (exclusive) of a progression that repeats forever.
std::vector<int> bars_of(std::span<const int> progression, int first, int last);

}  // namespace audiogen::compose
