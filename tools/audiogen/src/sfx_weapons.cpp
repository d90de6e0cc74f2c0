// Shots: what a tower sounds like when it fires.
#include <cmath>

#include "effects.hpp"
#include "filters.hpp"
#include "sfx.hpp"
#include "sfx_kit.hpp"

namespace audiogen::recipes {

using namespace kit;

namespace {

// A plucked string that dies fast: a bow or a crossbow's cord. The lowpass keeps it a
// twang rather than a hiss; the slight upward bend is the cord snapping taut.
Mono cord(Rng& rng, float frequency, float brightness, float seconds, float tau) {
  PluckedString string(frequency, brightness, 0.994f, rng.next_u64());
  Svf tone(2400.0f, 0.9f);
  Mono out(samples_for(seconds));
  Oscillator body(Wave::Triangle);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = seconds_at(i);
    const float bend = 1.0f + 0.06f * std::exp(-t / 0.03f);
    const float s = tone.lowpass(string.next()) + 0.5f * body.next(frequency * bend);
    out[i] = s * strike(t, 0.001f, tau);
  }
  return out;
}

}  // namespace

Mono arrow(Rng& rng, int variant) {
  const float p = variant_pitch(variant) * rng.range(0.97f, 1.03f);
  Mono out = cord(rng, 196.0f * p, 0.55f, 0.3f, 0.08f);
  add(out, thump(260.0f * p, 150.0f * p, 0.02f, 0.12f, 0.03f), 0.0f, 0.35f);
  // The shaft leaving: a quick whoosh that falls in pitch as it flies away.
  add(out, noise_burst(rng, 0.3f, Pass::Band, 2800.0f * p, 900.0f * p, 1.4f, 0.025f, 0.07f), 0.015f, 0.45f);
  return out;
}

Mono catapult(Rng& rng, int variant) {
  const float p = variant_pitch(variant);
  // The arm slams into the cross-beam the moment the stone flies (the shot event), the
  // rope swishes, then the winch creaks and ratchets as the arm is wound back.
  Mono out = thump(115.0f * p, 46.0f * p, 0.04f, 0.5f, 0.13f);
  add(out, wood_knock(rng, 170.0f * p, 0.05f), 0.0f, 0.7f);
  add(out, noise_burst(rng, 0.35f, Pass::Band, 1400.0f, 380.0f, 1.0f, 0.01f, 0.09f), 0.0f, 0.6f);
  const float creak_start = 0.14f;
  const float creak_end = 0.5f + 0.05f * static_cast<float>(variant);
  for (float t = creak_start; t < creak_end;) {
    const float x = (t - creak_start) / (creak_end - creak_start);
    const float f = 620.0f * p * rng.range(0.93f, 1.07f);
    add(out, noise_burst(rng, 0.03f, Pass::Band, f, f, 9.0f, 0.0005f, 0.005f), t, 0.35f * (1.0f - 0.6f * x));
    t += 1.0f / (26.0f + 10.0f * std::sin(pi * x));
  }
  return out;
}

Mono frost_cast(Rng& rng, int variant) {
  const float p = variant_pitch(variant);
  Mono out = noise_burst(rng, 0.7f, Pass::Band, 1500.0f * p, 6500.0f * p, 2.0f, 0.16f, 0.18f);
  for (float& s : out) s *= 0.6f;
  add(out, pings(rng, 16, 0.45f, 2600.0f * p, 6800.0f * p, 0.055f, 0.8f), 0.04f, 0.55f);
  add_note(out, Instrument::Bell, 88.0f + 12.0f * std::log2(p), 0.05f, 0.1f, 0.3f, 0.6f, rng.next_u64());
  add_note(out, Instrument::Bell, 95.0f + 12.0f * std::log2(p), 0.12f, 0.1f, 0.2f, 0.5f, rng.next_u64());
  return limit(with_reverb(out, 0.5f, 0.3f, 1.2f, 0.3f), 1.0f);
}

Mono arcane_cast(Rng& rng, int variant) {
  const float p = variant_pitch(variant);
  // A rising tone and its fifth, warbling, with sparkles around them.
  const Adsr env{0.05f, 0.2f, 0.6f, 0.25f};
  Mono out(samples_for(0.6), 0.0f);
  FmPair voice, fifth;
  const float n = static_cast<float>(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float x = static_cast<float>(i) / n;
    const float t = seconds_at(i);
    const float f = 320.0f * p * std::pow(3.0f, x) * (1.0f + 0.02f * std::sin(two_pi * 9.0f * t));
    out[i] = (voice.next(f, 2.0, 1.2f) + 0.5f * fifth.next(f * 1.5, 1.0, 0.6f)) * env.at(t, 0.35f) * 0.6f;
  }
  add(out, pings(rng, 12, 0.5f, 1800.0f * p, 4800.0f * p, 0.07f, 1.0f), 0.05f, 0.35f);
  add(out, noise_burst(rng, 0.5f, Pass::Band, 900.0f, 3500.0f, 1.5f, 0.2f, 0.15f), 0.0f, 0.2f);
  return limit(with_reverb(out, 0.6f, 0.4f, 1.6f, 0.4f), 1.0f);
}

Mono ballista(Rng& rng, int variant) {
  const float p = variant_pitch(variant);
  // A heavy cord snaps forward, the frame clacks, the bolt whistles off.
  Mono out = cord(rng, 98.0f * p, 0.7f, 0.45f, 0.1f);
  add(out, wood_knock(rng, 340.0f * p, 0.02f), 0.0f, 0.7f);
  add(out, noise_burst(rng, 0.02f, Pass::High, 3000.0f, 3000.0f, 0.7f, 0.0003f, 0.004f), 0.0f, 0.5f);
  add(out, thump(95.0f * p, 50.0f * p, 0.03f, 0.3f, 0.08f), 0.0f, 0.7f);
  add(out, noise_burst(rng, 0.4f, Pass::Band, 2000.0f * p, 600.0f * p, 1.3f, 0.02f, 0.11f), 0.02f, 0.6f);
  return out;
}

Mono mortar(Rng& rng, int variant) {
  const float p = variant_pitch(variant);
  // A deep tube thump, the barrel's resonance, and the brew gurgling inside the vial.
  Mono out = thump(140.0f * p, 48.0f * p, 0.03f, 0.6f, 0.15f);
  add(out, noise_burst(rng, 0.4f, Pass::Band, 320.0f * p, 160.0f * p, 3.0f, 0.002f, 0.1f), 0.0f, 0.8f);
  add(out, noise_burst(rng, 0.08f, Pass::Low, 3000.0f, 800.0f, 0.7f, 0.001f, 0.015f), 0.0f, 0.4f);
  for (int b = 0; b < 3 + variant; ++b) {
    const float f = rng.range(350.0f, 700.0f) * p;
    add(out, tone(Wave::Sine, f, f * 2.4f, 0.05f, {0.003f, 0.01f, 0.6f, 0.025f}),
        0.08f + 0.06f * static_cast<float>(b) + rng.range(0.0f, 0.03f), 0.25f);
  }
  return out;
}

Mono beam_ignite(Rng& rng, int) {
  // A rising ignition whoosh over an electric hum that settles in, with crackle.
  Mono out = noise_burst(rng, 0.7f, Pass::Band, 400.0f, 3200.0f, 0.9f, 0.12f, 0.22f);
  Mono hum(samples_for(0.7), 0.0f);
  FmPair buzz;
  Svf tone_filter(1800.0f, 0.8f);
  for (std::size_t i = 0; i < hum.size(); ++i) {
    const float t = seconds_at(i);
    const float env = std::min(1.0f, t / 0.15f) * std::exp(-std::max(0.0f, t - 0.15f) / 0.25f);
    hum[i] = tone_filter.lowpass(buzz.next(110.0, 2.0, 2.5f)) * env;
  }
  add(out, hum, 0.05f, 0.6f);
  add(out, grains(rng, 14, 0.55f, 2000.0f, 6000.0f, 2.0f, 0.003f, 1.0f), 0.05f, 0.5f);
  return out;
}

}  // namespace audiogen::recipes
