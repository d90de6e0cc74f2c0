// The interface, the economy, the waves, and the stingers that end a run.
#include <array>
#include <cmath>

#include "effects.hpp"
#include "sfx.hpp"
#include "sfx_kit.hpp"

namespace audiogen::recipes {

using namespace kit;

namespace {

struct Timed {
  float at;
  float midi;
  float hold;
};

void play(Mono& out, Instrument instrument, std::span<const Timed> notes, float gain, float velocity,
          Rng& rng) {
  for (const Timed& n : notes)
    add_note(out, instrument, n.midi, n.at, n.hold, gain, velocity, rng.next_u64());
}

}  // namespace

Mono leak(Rng& rng, int) {
  // An enemy reached the keep: the gate is struck and a low bell tolls, a half step off.
  Mono out = thump(82.0f, 40.0f, 0.05f, 0.6f, 0.14f);
  add(out, noise_burst(rng, 0.3f, Pass::Low, 1800.0f, 300.0f, 0.7f, 0.001f, 0.06f), 0.0f, 0.6f);
  add_note(out, Instrument::Bell, 45.0f, 0.02f, 0.4f, 1.0f, 0.9f, rng.next_u64());
  add_note(out, Instrument::Bell, 46.0f, 0.02f, 0.4f, 0.45f, 0.7f, rng.next_u64());
  return limit(with_reverb(out, 0.7f, 0.5f, 0.9f, 0.5f), 1.6f);
}

Mono wave_horn(Rng& rng, int) {
  // The enemy is coming: one long horn blast on A with its octave beneath.
  Mono out;
  add_note(out, Instrument::Brass, 45.0f, 0.0f, 1.3f, 1.0f, 0.95f, rng.next_u64());
  add_note(out, Instrument::Brass, 33.0f, 0.0f, 1.3f, 0.45f, 0.7f, rng.next_u64());
  add_note(out, Instrument::Brass, 52.0f, 0.05f, 1.2f, 0.25f, 0.8f, rng.next_u64());
  return with_reverb(out, 0.85f, 0.4f, 1.0f, 0.6f);
}

Mono build(Rng& rng, int variant) {
  const float p = variant_pitch(variant);
  // Hammer blows on timber, then the frame settles.
  constexpr std::array<std::array<float, 4>, 2> hits = {
      {{0.0f, 0.14f, 0.28f, -1.0f}, {0.0f, 0.1f, 0.22f, 0.34f}}};
  Mono out;
  float last = 0.0f;
  for (float at : hits[static_cast<std::size_t>(variant - 1)]) {
    if (at < 0.0f) continue;
    add(out, wood_knock(rng, 240.0f * p * rng.range(0.95f, 1.05f), 0.035f), at, 0.8f);
    last = at;
  }
  add(out, thump(110.0f * p, 60.0f, 0.03f, 0.3f, 0.07f), last + 0.02f, 0.8f);
  add(out, noise_burst(rng, 0.3f, Pass::Low, 1400.0f, 500.0f, 0.7f, 0.003f, 0.06f), last + 0.02f, 0.4f);
  return out;
}

Mono upgrade(Rng& rng, int) {
  // Better: a quick rising major arpeggio with a bell on top and a shimmer.
  constexpr std::array<Timed, 4> arpeggio = {
      {{0.0f, 72.0f, 0.1f}, {0.07f, 76.0f, 0.1f}, {0.14f, 79.0f, 0.1f}, {0.21f, 84.0f, 0.3f}}};
  Mono out;
  play(out, Instrument::Harp, arpeggio, 0.7f, 0.8f, rng);
  add_note(out, Instrument::Bell, 96.0f, 0.21f, 0.2f, 0.3f, 0.6f, rng.next_u64());
  add(out, noise_burst(rng, 0.4f, Pass::Band, 1500.0f, 6000.0f, 1.5f, 0.2f, 0.1f), 0.0f, 0.15f);
  add(out, pings(rng, 8, 0.4f, 3500.0f, 7000.0f, 0.05f, 1.0f), 0.2f, 0.2f);
  return limit(with_reverb(out, 0.5f, 0.4f, 0.8f, 0.4f), 1.2f);
}

Mono sell(Rng& rng, int variant) {
  const float p = variant_pitch(variant);
  // Coins into the purse: a few clinks and the pouch closing.
  constexpr std::array<std::array<float, 3>, 2> coins = {
      {{2600.0f, 3150.0f, 2350.0f}, {2900.0f, 2450.0f, -1.0f}}};
  Mono out;
  float at = 0.0f;
  for (float f : coins[static_cast<std::size_t>(variant - 1)]) {
    if (f < 0.0f) continue;
    add(out, coin(rng, f * p), at, 0.8f);
    at += rng.range(0.06f, 0.09f);
  }
  add(out, noise_burst(rng, 0.12f, Pass::Low, 1500.0f, 700.0f, 0.7f, 0.005f, 0.03f), at, 0.3f);
  return limit(out, 0.5f);
}

Mono ui_click(Rng& rng, int) {
  // Short and dry: a broadband tick with a little body, no room.
  Mono out = noise_burst(rng, 0.035f, Pass::High, 2500.0f, 2500.0f, 0.7f, 0.0002f, 0.0025f);
  add(out, thump(2100.0f, 1700.0f, 0.004f, 0.03f, 0.004f), 0.0f, 0.5f);
  add(out, thump(650.0f, 500.0f, 0.004f, 0.03f, 0.005f), 0.0f, 0.35f);
  return out;
}

Mono victory(Rng& rng, int) {
  // A brass fanfare climbing the C major chord to a held top C, drums and crash under it.
  constexpr std::array<Timed, 7> fanfare = {{{0.0f, 67.0f, 0.12f},
                                             {0.16f, 72.0f, 0.12f},
                                             {0.32f, 76.0f, 0.12f},
                                             {0.48f, 79.0f, 0.5f},
                                             {1.1f, 76.0f, 0.12f},
                                             {1.26f, 79.0f, 0.12f},
                                             {1.42f, 84.0f, 1.5f}}};
  constexpr std::array<Timed, 4> chord = {
      {{1.42f, 60.0f, 1.5f}, {1.42f, 64.0f, 1.5f}, {1.42f, 67.0f, 1.5f}, {1.42f, 48.0f, 1.5f}}};
  Mono out;
  play(out, Instrument::Brass, fanfare, 0.8f, 1.0f, rng);
  play(out, Instrument::Brass, chord, 0.45f, 0.8f, rng);
  play(out, Instrument::Strings, chord, 0.35f, 0.8f, rng);
  constexpr std::array<Timed, 3> drums = {{{0.0f, 43.0f, 0.2f}, {0.48f, 43.0f, 0.2f}, {1.42f, 36.0f, 0.5f}}};
  play(out, Instrument::Timpani, drums, 0.8f, 1.0f, rng);
  add_note(out, Instrument::Cymbal, 60.0f, 1.42f, 0.1f, 0.45f, 1.0f, rng.next_u64());
  for (int k = 0; k < 8; ++k) {
    constexpr std::array<float, 8> scale = {72.0f, 74.0f, 76.0f, 77.0f, 79.0f, 81.0f, 83.0f, 84.0f};
    add_note(out, Instrument::Harp, scale[static_cast<std::size_t>(k)],
             1.12f + 0.035f * static_cast<float>(k), 0.1f, 0.3f, 0.8f, rng.next_u64());
  }
  return with_reverb(out, 0.8f, 0.4f, 0.9f, 0.8f);
}

Mono defeat(Rng& rng, int) {
  // The keep falls: a slow line sinking through D minor onto a dark low chord and a drum.
  constexpr std::array<Timed, 4> line = {
      {{0.0f, 69.0f, 0.38f}, {0.45f, 65.0f, 0.38f}, {0.9f, 62.0f, 0.38f}, {1.35f, 61.0f, 0.35f}}};
  constexpr std::array<Timed, 4> chord = {
      {{1.8f, 50.0f, 1.6f}, {1.8f, 53.0f, 1.6f}, {1.8f, 57.0f, 1.6f}, {1.8f, 38.0f, 1.6f}}};
  Mono out;
  play(out, Instrument::Strings, line, 0.8f, 0.55f, rng);
  play(out, Instrument::Brass, line, 0.35f, 0.4f, rng);
  play(out, Instrument::Strings, chord, 0.55f, 0.45f, rng);
  play(out, Instrument::Brass, chord, 0.4f, 0.35f, rng);
  add_note(out, Instrument::Timpani, 38.0f, 1.8f, 0.6f, 0.9f, 1.0f, rng.next_u64());
  add_note(out, Instrument::Tom, 31.0f, 1.8f, 0.1f, 0.7f, 1.0f, rng.next_u64());
  return with_reverb(out, 0.85f, 0.5f, 0.9f, 0.8f);
}

}  // namespace audiogen::recipes
