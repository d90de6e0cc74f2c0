/*
 * Synthesises short mono sounds and layers them into effects. Filtered noise bursts and decaying
 * sines are the two base generators: grains scatter the first, pings the second, and coins and
 * wood knocks stack both. A recipe usually takes one generated buffer as its base, adds further
 * layers at chosen times, then saturates or shortens the sum. Nothing is kept between calls, but
 * random draws come from the caller's Rng, so adding or reordering a draw changes every sound
 * generated after it from the same generator.
 */
#include "sfx_kit.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "effects.hpp"
#include "filters.hpp"

namespace audiogen::kit {

namespace {

float pass_output(Svf& f, Pass pass, float x) {
  const Svf::Out o = f.process(x);
  switch (pass) {
    case Pass::Low: return o.low;
    case Pass::Band: return o.band;
    case Pass::High: return o.high;
  }
  return o.low;
}

// Moves by equal ratios, not equal steps: 200 to 800 gives 400 at x = 0.5. Both ends must be
// non-zero and of the same sign, since f1 / f0 goes into pow.
float glide(float f0, float f1, float x) { return f0 * std::pow(f1 / f0, std::clamp(x, 0.0f, 1.0f)); }

}  // namespace

Mono noise_burst(Rng& rng, float seconds, Pass pass, float f0, float f1, float q, float attack, float tau) {
  Mono out(samples_for(seconds));
  Noise noise(rng.next_u64());
  Svf f(f0, q);
  const float n = static_cast<float>(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    // The cutoff moves in steps of 16 samples, which spares a pow and a filter update on each
    // sample.
    if (i % 16 == 0) f.set(glide(f0, f1, static_cast<float>(i) / n), q);
    const float t = seconds_at(i);
    // Fades the last 20 ms to zero so the cut end doesn't click. A burst shorter than that starts
    // already reduced: 0.01 s begins at 0.5.
    const float tail = std::min(1.0f, (seconds - t) / 0.02f);
    out[i] = pass_output(f, pass, noise.white()) * strike(t, attack, tau) * tail;
  }
  return out;
}

Mono thump(float f0, float f1, float glide_tau, float seconds, float tau) {
  Mono out(samples_for(seconds));
  Oscillator osc(Wave::Sine);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = seconds_at(i);
    // The pitch nears f1 without a fixed arrival time: 78 to 38 Hz with glide_tau 0.05 is at about
    // 52.7 Hz after 0.05 s.
    const float f = f1 + (f0 - f1) * std::exp(-t / glide_tau);
    out[i] = osc.next(f) * strike(t, 0.0015f, tau) * std::min(1.0f, (seconds - t) / 0.02f);
  }
  return out;
}

Mono tone(Wave wave, float f0, float f1, float seconds, const Adsr& env) {
  // Takes the release out of the total length so that it fits inside the buffer: 0.04 s with a
  // 0.02 s release holds for 0.02 s.
  const float hold = std::max(0.0f, seconds - env.release);
  Mono out(samples_for(seconds));
  Oscillator osc(wave);
  const float n = static_cast<float>(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = osc.next(glide(f0, f1, static_cast<float>(i) / n)) * env.at(seconds_at(i), hold);
  }
  return out;
}

Mono grains(Rng& rng, int count, float spread, float f_lo, float f_hi, float q, float tau, float curve) {
  // Leaves room for an event starting at the very end of the spread: 0.5 s with tau 0.008 gives
  // 0.5 + 0.048 + 0.02 = 0.568 s.
  Mono out(samples_for(spread + tau * 6.0f + 0.02f), 0.0f);
  for (int g = 0; g < count; ++g) {
    // A draw of 0.5 lands at a quarter of the spread with curve 2, but at about two thirds with
    // curve 0.6.
    const float at = spread * std::pow(rng.uniform(), curve);
    const float f = glide(f_lo, f_hi, rng.uniform());
    const float gain = rng.range(0.3f, 1.0f);
    Mono grain = noise_burst(rng, tau * 6.0f, Pass::Band, f, f * rng.range(0.8f, 1.1f), q, 0.0005f, tau);
    add(out, grain, at, gain);
  }
  return out;
}

Mono pings(Rng& rng, int count, float spread, float f_lo, float f_hi, float tau, float curve) {
  Mono out(samples_for(spread + tau * 6.0f + 0.02f), 0.0f);
  for (int g = 0; g < count; ++g) {
    const float at = spread * std::pow(rng.uniform(), curve);
    const float f = glide(f_lo, f_hi, rng.uniform());
    Mono ping = thump(f * 1.02f, f, 0.01f, tau * 6.0f, tau);
    add(out, ping, at, rng.range(0.25f, 1.0f));
  }
  return out;
}

Mono coin(Rng& rng, float frequency) {
  constexpr std::array<float, 4> ratios = {1.0f, 2.32f, 4.25f, 6.63f};
  constexpr std::array<float, 4> gains = {1.0f, 0.6f, 0.35f, 0.2f};
  Mono out(samples_for(0.6), 0.0f);
  for (std::size_t k = 0; k < ratios.size(); ++k) {
    const float f = frequency * ratios[k] * rng.range(0.995f, 1.005f);
    // Higher partials die sooner, with tau 0.18, 0.09, 0.06 and 0.045. Equal frequencies keep the
    // pitch steady, yet the glide time must stay non-zero because thump divides by it.
    Mono partial = thump(f, f, 1.0f, 0.6f, 0.18f / (1.0f + static_cast<float>(k)));
    add(out, partial, 0.0f, gains[k]);
  }
  // The strike itself: a tiny bright tick.
  add(out, noise_burst(rng, 0.01f, Pass::High, 5000.0f, 5000.0f, 0.7f, 0.0003f, 0.002f), 0.0f, 0.4f);
  return out;
}

Mono wood_knock(Rng& rng, float frequency, float tau) {
  // The noise decays twice as fast as the sine below, so the knock opens rough and ends on its
  // body tone.
  Mono out =
      noise_burst(rng, tau * 6.0f, Pass::Band, frequency * 2.2f, frequency * 1.8f, 3.0f, 0.0005f, tau * 0.5f);
  add(out, thump(frequency * 1.3f, frequency, 0.01f, tau * 6.0f, tau), 0.0f, 0.8f);
  add(out, noise_burst(rng, 0.015f, Pass::High, 3000.0f, 2000.0f, 0.7f, 0.0003f, 0.003f), 0.0f, 0.3f);
  return out;
}

Mono growl(Rng& rng, float f0, float f1, float seconds, float formant_shift, float roughness) {
  Mono out(samples_for(seconds));
  Oscillator voice(Wave::Saw), wobble(Wave::Sine);
  Noise noise(rng.next_u64());
  // These resonances stay put while the voice's pitch glides, which keeps the vowel recognisable.
  // A shift of 0.85 moves them to 552.5, 918 and 2082.5 Hz.
  std::array<Svf, 3> formants = {Svf(650.0f * formant_shift, 6.0f), Svf(1080.0f * formant_shift, 8.0f),
                                 Svf(2450.0f * formant_shift, 10.0f)};
  constexpr std::array<float, 3> gains = {1.0f, 0.7f, 0.3f};
  const float rate = rng.range(24.0f, 34.0f);
  const float n = static_cast<float>(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float x = static_cast<float>(i) / n;
    const float t = seconds_at(i);
    const float jitter = 1.0f + 0.03f * noise.brown();
    const float src = voice.next(glide(f0, f1, x) * jitter) + 0.3f * noise.white();
    float s = 0.0f;
    for (std::size_t k = 0; k < formants.size(); ++k) s += formants[k].bandpass(src) * gains[k];
    // Swings the level between 1 and 1 - roughness, so 0.35 dips to 0.65 at the wobble's peak.
    const float rough = 1.0f - roughness * 0.5f * (1.0f + wobble.next(rate));
    const float env = std::min(1.0f, t / 0.03f) * std::pow(1.0f - x, 1.5f);
    out[i] = s * rough * env;
  }
  return out;
}

void drive(Mono& signal, float amount) {
  for (float& s : signal) s = saturate(s, amount);
}

void filter(Mono& signal, Pass pass, float cutoff, float q) {
  Svf f(cutoff, q);
  for (float& s : signal) s = pass_output(f, pass, s);
}

Mono limit(Mono signal, float seconds, float fade) {
  // A signal already short enough returns unchanged, without a fade.
  if (signal.size() > samples_for(seconds)) {
    signal.resize(samples_for(seconds));
    fade_out(signal, fade);
  }
  return signal;
}

void add(Mono& dst, const Mono& src, float at_seconds, float gain) {
  mix_into(dst, src, samples_for(at_seconds), gain);
}

// Fractional midi values are allowed, so a recipe can follow a pitch ratio p by adding 12 *
// log2(p).
void add_note(Mono& dst, Instrument instrument, float midi, float at_seconds, float hold, float gain,
              float velocity, std::uint64_t seed) {
  add(dst, render_note(instrument, {midi_to_hz(midi), hold, velocity, seed}), at_seconds, gain);
}

// Variants count from 1, and values outside 1 to 4 take the nearest end: 0 gives 1.0 and 9 gives
// 0.94.
float variant_pitch(int variant) {
  constexpr std::array<float, 4> ratios = {1.0f, 0.89f, 1.12f, 0.94f};
  return ratios[static_cast<std::size_t>(std::clamp(variant - 1, 0, 3))];
}

}  // namespace audiogen::kit
