/*
 * Writes notes into a Part from a key and a progression of scale degrees, one degree per bar. The
 * writers append to the part's notes and leave earlier ones alone, so calls can be layered or
 * chained by first_bar. Times are in beats, and tuned voices get their MIDI numbers through
 * pitch(), with the octave added afterwards. The melody is the one random writer, and its
 * generators are seeded from the theme and bar position, not from shared state.
 */
#include "compose.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "rng.hpp"

namespace audiogen::compose {

Key major(int root) { return {root, {0, 2, 4, 5, 7, 9, 11}}; }
Key minor(int root) { return {root, {0, 2, 3, 5, 7, 8, 10}}; }
Key dorian(int root) { return {root, {0, 2, 3, 5, 7, 9, 10}}; }
Key phrygian(int root) { return {root, {0, 1, 3, 5, 7, 8, 10}}; }

// The octave is rounded down, not towards zero, so that `within` stays in 0..6 for negative
// degrees. With root 60 in major, degree -1 gives octave -1 and within 6: 60 - 12 + 11 = 59, the
// seventh just below the tonic.
float pitch(const Key& key, int degree) {
  const int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
  const int within = degree - octave * 7;
  return static_cast<float>(key.root + 12 * octave + key.steps[static_cast<std::size_t>(within)]);
}

void chords(Part& part, const Key& key, std::span<const int> progression, int first_bar, int beats_per_bar,
            int octave, float velocity) {
  for (std::size_t b = 0; b < progression.size(); ++b) {
    const double at = static_cast<double>((first_bar + static_cast<int>(b)) * beats_per_bar);
    // These are scale steps, not semitones, so the key decides the triad's quality: on degree 1 of
    // a major key they give 2, 5 and 9 semitones above the tonic, a minor chord.
    for (int tone : {0, 2, 4}) {
      const float midi = pitch(key, progression[b] + tone) + 12.0f * static_cast<float>(octave);
      part.notes.push_back({at, beats_per_bar * 0.98, midi, velocity});
    }
  }
}

// The pattern starts afresh in each bar and its length is not compared with the bar, so steps
// times step_beats should match beats_per_bar: eight steps of 0.5 fill four beats. A longer
// pattern overlaps the next bar.
void arpeggio(Part& part, const Key& key, std::span<const int> progression, int first_bar, int beats_per_bar,
              int octave, std::string_view pattern, double step_beats, float velocity) {
  for (std::size_t b = 0; b < progression.size(); ++b) {
    const double bar_start = static_cast<double>((first_bar + static_cast<int>(b)) * beats_per_bar);
    // An index at or past the end of the notes means there is nothing to hold, so a '-' that opens
    // a bar does not stretch the last note of the bar before.
    std::size_t held = part.notes.size();  // none yet
    for (std::size_t s = 0; s < pattern.size(); ++s) {
      const char c = pattern[s];
      if (c == '-') {
        // Adds a whole step to the shortened first one: "0--" with steps of 0.5 lasts 0.45 + 1.0 =
        // 1.45 beats.
        if (held < part.notes.size()) part.notes[held].beats += step_beats;
        continue;
      }
      if (c < '0' || c > '3') {
        // Points past the end so that a '-' after a rest extends nothing. Any character other than
        // '0' to '3' and '-' lands here as a rest.
        held = part.notes.size() + 1;
        continue;
      }
      // Triad tones lie two scale degrees apart, so '1' becomes 2 and '2' becomes 4; '3' breaks
      // that rule and becomes 7, the octave.
      const int tone = c == '3' ? 7 : (c - '0') * 2;
      const float midi = pitch(key, progression[b] + tone) + 12.0f * static_cast<float>(octave);
      const float accent = s == 0 ? 1.0f : 0.85f;
      held = part.notes.size();
      part.notes.push_back(
          {bar_start + static_cast<double>(s) * step_beats, step_beats * 0.9, midi, velocity * accent});
    }
  }
}

void stabs(Part& part, const Key& key, std::span<const int> progression, int first_bar, int beats_per_bar,
           int octave, std::string_view pattern, double step_beats, float velocity) {
  for (std::size_t b = 0; b < progression.size(); ++b) {
    const double bar_start = static_cast<double>((first_bar + static_cast<int>(b)) * beats_per_bar);
    for (std::size_t s = 0; s < pattern.size(); ++s) {
      if (pattern[s] != 'x' && pattern[s] != 'X') continue;
      // Looks ahead over the dashes, which the outer loop then skips as non-hits. "x--" with steps
      // of 0.5 lasts 3 * 0.5 * 0.85 = 1.275 beats, and the count stops at the pattern's end.
      std::size_t steps = 1;
      while (s + steps < pattern.size() && pattern[s + steps] == '-') ++steps;
      const float v = velocity * (pattern[s] == 'X' ? 1.0f : 0.8f);
      for (int tone : {0, 2, 4}) {
        const float midi = pitch(key, progression[b] + tone) + 12.0f * static_cast<float>(octave);
        part.notes.push_back({bar_start + static_cast<double>(s) * step_beats,
                              static_cast<double>(steps) * step_beats * 0.85, midi, v});
      }
    }
  }
}

void drums(Part& part, std::string_view pattern, double step_beats, int first_bar, int bars,
           int beats_per_bar, float midi, float velocity) {
  for (int b = 0; b < bars; ++b) {
    const double bar_start = static_cast<double>((first_bar + b) * beats_per_bar);
    for (std::size_t s = 0; s < pattern.size(); ++s) {
      const char c = pattern[s];
      // Unknown characters get 0 and are skipped like rests.
      const float v = c == 'X' ? 1.0f : c == 'x' ? 0.75f : c == 'o' ? 0.45f : 0.0f;
      if (v <= 0.0f) continue;
      part.notes.push_back({bar_start + static_cast<double>(s) * step_beats, step_beats, midi, velocity * v});
    }
  }
}

namespace {

// Rhythm cells in beats for one 4/4 bar; 3/4 bars take the first three beats' worth.
std::vector<std::vector<double>> cells(Feel feel) {
  switch (feel) {
    case Feel::Calm: return {{2, 1, 1}, {3, 1}, {1, 1, 2}, {1.5, 0.5, 2}, {2, 2}};
    case Feel::Flowing: return {{1, 0.5, 0.5, 1, 1}, {1.5, 0.5, 1, 1}, {0.5, 0.5, 1, 2}, {1, 1, 1, 1}};
    case Feel::Heroic: return {{1.5, 0.5, 1, 1}, {0.75, 0.25, 1, 2}, {1, 1, 1.5, 0.5}, {2, 0.75, 0.25, 1}};
    case Feel::Driving: return {{0.5, 0.5, 1, 0.5, 0.5, 1}, {1, 0.5, 0.5, 1, 1}, {0.75, 0.25, 0.5, 0.5, 2}};
  }
  return {{4}};
}

// Cuts or pads a cell to exactly one bar: {1.5, 0.5, 2} in three beats becomes {1.5, 0.5, 1}, and
// {2, 2} in five gains a final 1. The small tolerance keeps rounding from adding a sliver of a
// note.
std::vector<double> fit(std::vector<double> cell, int beats_per_bar) {
  std::vector<double> out;
  double total = 0.0;
  for (double d : cell) {
    if (total >= beats_per_bar - 1e-9) break;
    d = std::min(d, beats_per_bar - total);
    out.push_back(d);
    total += d;
  }
  if (total < beats_per_bar) out.push_back(beats_per_bar - total);
  return out;
}

int nearest_chord_tone(int degree, int chord_root, Rng& rng) {
  int best = degree;
  int best_distance = 100;
  for (int octave = -2; octave <= 2; ++octave) {
    for (int tone : {0, 2, 4}) {
      const int candidate = chord_root + tone + 7 * octave;
      // Distance is doubled so that the random 0 or 1 settles ties without letting a farther tone
      // win. From degree 3 over root 0, tones 2 and 4 both score 2 or 3, so either may be chosen.
      const int distance = std::abs(candidate - degree) * 2 + rng.below(2);
      if (distance < best_distance) {
        best_distance = distance;
        best = candidate;
      }
    }
  }
  return best;
}

}  // namespace

void melody(Part& part, const Key& key, std::span<const int> progression, int first_bar, int beats_per_bar,
            int octave, Feel feel, std::uint64_t theme, float velocity) {
  const auto rhythm_cells = cells(feel);
  int degree = 4;  // start near the fifth, in the middle of the range
  for (std::size_t b = 0; b < progression.size(); ++b) {
    const bool cadence = b % 4 == 3;
    const int phrase_bar = static_cast<int>(b % 4);
    // Bars 0 and 2 of a phrase share their rhythm, which gives the line a shape.
    Rng rhythm_rng(theme + static_cast<std::uint64_t>(phrase_bar == 2 ? 0 : phrase_bar) * 7919u);
    // Pitch draws repeat every eight bars, but `degree` carries over from bar to bar, so the notes
    // also depend on where the line stood.
    Rng pitch_rng(theme * 31u + static_cast<std::uint64_t>(b % 8) * 104729u);
    // The cadence bar is one beat plus a long note, 1 + 3 in 4/4, so beats_per_bar must be at
    // least 2.
    std::vector<double> rhythm = cadence ? std::vector<double>{1.0, static_cast<double>(beats_per_bar) - 1.0}
                                         : fit(rhythm_cells[static_cast<std::size_t>(
                                                   rhythm_rng.below(static_cast<int>(rhythm_cells.size())))],
                                               beats_per_bar);
    const int chord = progression[b];
    double beat = 0.0;
    for (std::size_t k = 0; k < rhythm.size(); ++k) {
      const bool strong = std::fmod(beat, 2.0) < 1e-9;
      if (cadence && k + 1 == rhythm.size()) {
        degree = nearest_chord_tone(degree, chord, pitch_rng);
      } else if (strong) {
        // The nudge of -1 to 1 before snapping lets strong beats move to another chord tone
        // instead of sticking to the nearest.
        degree = nearest_chord_tone(degree + pitch_rng.below(3) - 1, chord, pitch_rng);
      } else {
        const int step = pitch_rng.below(5) - 2;  // -2..2 scale steps
        // A zero step becomes 1, so a weak note does not repeat the one before it.
        degree += step == 0 ? 1 : step;
      }
      // Keep the line within about an octave and a half around its centre.
      while (degree > 11) degree -= 2;
      while (degree < -2) degree += 2;
      const double at = static_cast<double>((first_bar + static_cast<int>(b)) * beats_per_bar) + beat;
      const float accent = strong ? 1.0f : 0.85f;
      part.notes.push_back(
          {at, rhythm[k] * 0.92, pitch(key, degree) + 12.0f * static_cast<float>(octave), velocity * accent});
      beat += rhythm[k];
    }
  }
}

// Wraps by modulo: bars 2 to 6 of a four-bar progression give entries 2, 3, 0, 1. The progression
// must not be empty when first < last, and first must not be negative.
std::vector<int> bars_of(std::span<const int> progression, int first, int last) {
  std::vector<int> out;
  for (int b = first; b < last; ++b)
    out.push_back(progression[static_cast<std::size_t>(b) % progression.size()]);
  return out;
}

}  // namespace audiogen::compose
