// Abilities the player casts and the traits enemies show.
#include <array>
#include <cmath>

#include "effects.hpp"
#include "filters.hpp"
#include "sfx.hpp"
#include "sfx_kit.hpp"

namespace audiogen::recipes {

using namespace kit;

Mono meteor_fall(Rng& rng, int) {
  // A burning rock screaming down: a falling whistle inside a roar that swells.
  Mono out = tone(Wave::Sine, 2300.0f, 480.0f, 1.5f, {0.3f, 0.0f, 1.0f, 0.15f});
  for (float& s : out) s *= 0.25f;
  add(out, noise_burst(rng, 1.5f, Pass::Band, 2600.0f, 300.0f, 1.2f, 1.25f, 0.2f), 0.0f, 1.0f);
  add(out, noise_burst(rng, 1.5f, Pass::Low, 150.0f, 250.0f, 0.8f, 1.3f, 0.15f), 0.0f, 1.2f);
  add(out, grains(rng, 30, 1.3f, 1200.0f, 5000.0f, 3.0f, 0.004f, 0.6f), 0.1f, 0.25f);
  return out;
}

Mono meteor_impact(Rng& rng, int) {
  // The ground shakes: sub boom, a long roaring blast, debris raining back down.
  Mono out = thump(62.0f, 27.0f, 0.08f, 2.0f, 0.45f);
  add(out, noise_burst(rng, 2.0f, Pass::Low, 8000.0f, 150.0f, 0.7f, 0.002f, 0.33f), 0.0f, 1.0f);
  add(out, grains(rng, 50, 1.5f, 300.0f, 3000.0f, 3.0f, 0.01f, 2.2f), 0.05f, 0.45f);
  drive(out, 2.0f);
  return with_reverb(out, 0.8f, 0.5f, 1.0f, 0.8f);
}

Mono blizzard(Rng& rng, int) {
  // Howling wind whose pitch wanders, ice tinkling in it, swelling in and dying away.
  const Breakpoints swell{{0.0f, 0.0f}, {0.5f, 1.0f}, {2.0f, 0.9f}, {2.6f, 0.0f}};
  Mono out(samples_for(2.6), 0.0f);
  Noise noise(rng.next_u64());
  Svf low_wind, high_wind;
  const float phase = rng.range(0.0f, two_pi);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = seconds_at(i);
    if (i % 16 == 0) {
      low_wind.set(
          700.0f + 380.0f * std::sin(two_pi * 0.7f * t + phase) + 250.0f * std::sin(two_pi * 1.3f * t), 4.0f);
      high_wind.set(1700.0f + 500.0f * std::sin(two_pi * 0.45f * t + 1.0f), 6.0f);
    }
    const float w = noise.white();
    out[i] = (low_wind.bandpass(w) + 0.5f * high_wind.bandpass(w) + 0.3f * noise.brown()) * swell.at(t);
  }
  add(out, pings(rng, 25, 2.3f, 3000.0f, 7000.0f, 0.05f, 1.0f), 0.1f, 0.25f);
  return out;
}

Mono barricade_up(Rng& rng, int) {
  // Timber slams down into the road, beam by beam, then settles in the dirt.
  Mono out;
  constexpr std::array<std::pair<float, float>, 3> beams = {
      {{0.0f, 170.0f}, {0.17f, 205.0f}, {0.33f, 150.0f}}};
  for (const auto& [at, f] : beams) add(out, wood_knock(rng, f * rng.range(0.97f, 1.03f), 0.06f), at, 0.8f);
  add(out, thump(105.0f, 55.0f, 0.03f, 0.35f, 0.07f), 0.33f, 0.9f);
  add(out, noise_burst(rng, 0.35f, Pass::Low, 1500.0f, 500.0f, 0.7f, 0.003f, 0.08f), 0.34f, 0.5f);
  return out;
}

Mono barricade_break(Rng& rng, int) {
  // Planks give way: a sharp crack, splinters flying, beams knocking as they fall.
  Mono out = noise_burst(rng, 0.08f, Pass::High, 2500.0f, 1800.0f, 0.7f, 0.0003f, 0.015f);
  add(out, thump(92.0f, 45.0f, 0.03f, 0.4f, 0.09f), 0.02f, 0.8f);
  add(out, grains(rng, 45, 0.5f, 700.0f, 5000.0f, 7.0f, 0.008f, 1.8f), 0.0f, 0.55f);
  for (int k = 0; k < 3; ++k)
    add(out, wood_knock(rng, rng.range(140.0f, 260.0f), 0.05f), rng.range(0.1f, 0.45f), 0.5f);
  drive(out, 1.4f);
  return out;
}

Mono time_rift(Rng& rng, int) {
  // Time bends: a warbling tone that sags and recovers, a reversed swell, a clock slowing.
  Mono out(samples_for(1.7), 0.0f);
  FmPair warp;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = seconds_at(i);
    const float bend = std::pow(2.0f, -1.3f * std::sin(pi * t / 1.7f));
    const float f = 330.0f * bend * (1.0f + 0.03f * std::sin(two_pi * 6.5f * t));
    const float env = std::min(1.0f, t / 0.2f) * std::min(1.0f, (1.7f - t) / 0.4f);
    out[i] = warp.next(f, 1.5, 1.8f) * env * 0.45f;
  }
  add(out, noise_burst(rng, 1.2f, Pass::Band, 500.0f, 3000.0f, 1.5f, 1.0f, 0.12f), 0.0f, 0.4f);
  constexpr std::array<float, 6> ticks = {0.08f, 0.22f, 0.4f, 0.63f, 0.92f, 1.27f};
  for (float at : ticks) add(out, wood_knock(rng, 1900.0f, 0.012f), at, 0.35f);
  return limit(with_reverb(out, 0.8f, 0.3f, 1.5f, 0.6f), 2.0f);
}

Mono holy_strike(Rng& rng, int variant) {
  // Heaven's blow: a bright bell and a brief choir chord over the impact.
  constexpr std::array<std::array<float, 3>, 2> chords = {{{72.0f, 76.0f, 79.0f}, {74.0f, 78.0f, 81.0f}}};
  const auto& chord = chords[static_cast<std::size_t>(variant - 1)];
  Mono out = thump(160.0f, 60.0f, 0.03f, 0.5f, 0.1f);
  add(out, noise_burst(rng, 0.3f, Pass::High, 4000.0f, 6000.0f, 0.8f, 0.001f, 0.05f), 0.0f, 0.5f);
  add_note(out, Instrument::Bell, chord[0] + 12.0f, 0.0f, 0.2f, 0.6f, 0.9f, rng.next_u64());
  add_note(out, Instrument::Bell, chord[2] + 12.0f, 0.03f, 0.2f, 0.35f, 0.8f, rng.next_u64());
  for (float note : chord) add_note(out, Instrument::Choir, note, 0.0f, 0.35f, 0.25f, 0.8f, rng.next_u64());
  add(out, pings(rng, 10, 0.5f, 3000.0f, 6500.0f, 0.06f, 1.0f), 0.02f, 0.25f);
  return limit(with_reverb(out, 0.75f, 0.3f, 1.3f, 0.5f), 1.4f);
}

Mono gold_rush(Rng& rng, int) {
  // A cascade of coins pouring out, with a rising sparkle.
  Mono out;
  constexpr int coins = 18;
  for (int k = 0; k < coins; ++k) {
    const float at = 1.1f * std::pow(static_cast<float>(k) / coins, 1.3f) + rng.range(0.0f, 0.03f);
    add(out, coin(rng, rng.range(2100.0f, 3900.0f)), at, rng.range(0.4f, 0.9f));
  }
  constexpr std::array<float, 4> sparkle = {84.0f, 88.0f, 91.0f, 96.0f};
  for (std::size_t k = 0; k < sparkle.size(); ++k) {
    add_note(out, Instrument::Bell, sparkle[k], 0.1f + 0.09f * static_cast<float>(k), 0.1f, 0.25f, 0.6f,
             rng.next_u64());
  }
  return limit(with_reverb(out, 0.5f, 0.4f, 0.8f, 0.3f), 1.6f);
}

Mono war_horn(Rng& rng, int) {
  // A great horn, deeper than the wave call, rising a fourth, with a war drum under it.
  Mono out;
  add_note(out, Instrument::Brass, 38.0f, 0.0f, 0.55f, 1.0f, 0.85f, rng.next_u64());
  add_note(out, Instrument::Brass, 43.0f, 0.6f, 1.5f, 1.0f, 1.0f, rng.next_u64());
  add_note(out, Instrument::Brass, 31.0f, 0.6f, 1.5f, 0.5f, 0.7f, rng.next_u64());
  add_note(out, Instrument::Tom, 33.0f, 0.0f, 0.1f, 0.8f, 1.0f, rng.next_u64());
  add_note(out, Instrument::Tom, 33.0f, 0.6f, 0.1f, 0.9f, 1.0f, rng.next_u64());
  return with_reverb(out, 0.85f, 0.4f, 1.1f, 0.7f);
}

Mono rage(Rng& rng, int variant) {
  const float p = variant_pitch(variant);
  // A snarling roar: a low voice with heavy roughness, driven hard.
  Mono out = growl(rng, 92.0f * p, 135.0f * p, 0.8f, 0.8f + 0.1f * static_cast<float>(variant), 0.9f);
  for (float& s : out) s *= 3.0f;
  drive(out, 2.5f);
  add(out, noise_burst(rng, 0.6f, Pass::Band, 500.0f, 900.0f, 1.0f, 0.05f, 0.2f), 0.0f, 0.3f);
  add(out, thump(70.0f, 45.0f, 0.05f, 0.5f, 0.15f), 0.0f, 0.5f);
  return out;
}

Mono boss_phase(Rng& rng, int) {
  // The boss changes: a huge low boom, a dissonant brass cluster swelling, a deep roar.
  Mono out = thump(56.0f, 30.0f, 0.1f, 2.0f, 0.55f);
  add_note(out, Instrument::Timpani, 33.0f, 0.0f, 0.5f, 0.8f, 1.0f, rng.next_u64());
  for (float note : {33.0f, 34.0f, 40.0f})
    add_note(out, Instrument::Brass, note, 0.05f, 1.3f, 0.55f, 0.9f, rng.next_u64());
  Mono roar = growl(rng, 72.0f, 54.0f, 1.6f, 0.7f, 0.8f);
  drive(roar, 2.0f);
  add(out, roar, 0.12f, 0.8f);
  return with_reverb(out, 0.85f, 0.5f, 1.0f, 0.6f);
}

Mono shield_pulse(Rng&, int) {
  // A humming ward that flares: a rising tone through a sweeping resonant filter.
  Mono out(samples_for(0.65), 0.0f);
  Oscillator body(Wave::Saw);
  FmPair shine;
  Svf wah;
  const float n = static_cast<float>(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float x = static_cast<float>(i) / n;
    const float t = seconds_at(i);
    if (i % 16 == 0) wah.set(300.0f + 1300.0f * std::sin(pi * std::min(1.0f, x * 1.4f)), 5.0f);
    const float f = 180.0f + 80.0f * x;
    const float env = std::min(1.0f, t / 0.08f) * std::pow(1.0f - x, 1.3f);
    out[i] = (wah.bandpass(body.next(f)) + 0.25f * shine.next(f * 4.0f, 1.5, 1.0f)) * env;
  }
  return with_reverb(out, 0.5f, 0.4f, 0.8f, 0.3f);
}

}  // namespace audiogen::recipes
