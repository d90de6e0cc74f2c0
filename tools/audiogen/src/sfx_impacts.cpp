// Hits, deaths and the sounds of a tower being disabled.
#include <array>
#include <cmath>

#include "effects.hpp"
#include "filters.hpp"
#include "sfx.hpp"
#include "sfx_kit.hpp"

namespace audiogen::recipes {

using namespace kit;

Mono arrow_hit(Rng& rng, int variant) {
  const float p = variant_pitch(variant) * rng.range(0.95f, 1.05f);
  // A dull thunk into hide or wood, short and low.
  Mono out = thump(210.0f * p, 90.0f * p, 0.015f, 0.2f, 0.04f);
  add(out, noise_burst(rng, 0.12f, Pass::Low, 2200.0f, 600.0f, 0.7f, 0.0005f, 0.022f), 0.0f, 0.7f);
  add(out, wood_knock(rng, 420.0f * p * rng.range(0.9f, 1.1f), 0.025f), 0.0f, 0.45f);
  return out;
}

Mono stone_impact(Rng& rng, int variant) {
  const float p = variant_pitch(variant);
  // A boulder lands: boom, crunch, and rubble skittering after it.
  Mono out = thump(78.0f * p, 38.0f * p, 0.05f, 0.8f, 0.17f);
  add(out, noise_burst(rng, 0.5f, Pass::Low, 4200.0f, 300.0f, 0.8f, 0.001f, 0.08f), 0.0f, 0.9f);
  add(out, grains(rng, 22, 0.5f, 500.0f, 3000.0f, 4.0f, 0.008f, 1.8f), 0.03f, 0.55f);
  drive(out, 1.5f);
  return out;
}

Mono ice_hit(Rng& rng, int variant) {
  const float p = variant_pitch(variant);
  // Ice shattering: a crisp crack, then glassy shards falling apart.
  Mono out = noise_burst(rng, 0.06f, Pass::High, 3200.0f, 2000.0f, 0.7f, 0.0003f, 0.012f);
  add(out, pings(rng, 20, 0.35f, 2200.0f * p, 7600.0f * p, 0.04f, 2.0f), 0.005f, 0.6f);
  add(out, grains(rng, 16, 0.3f, 3000.0f, 9000.0f, 12.0f, 0.01f, 1.5f), 0.0f, 0.5f);
  add(out, thump(190.0f * p, 100.0f * p, 0.02f, 0.15f, 0.035f), 0.0f, 0.45f);
  return out;
}

Mono magic_hit(Rng& rng, int variant) {
  const float p = variant_pitch(variant);
  // An arcane zap: a bright FM chirp diving down, a pop, a glittering tail.
  Mono out(samples_for(0.35), 0.0f);
  FmPair zap;
  const float n = static_cast<float>(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float x = static_cast<float>(i) / n;
    const float t = seconds_at(i);
    const float f = 1400.0f * p * std::pow(0.22f, x);
    out[i] = zap.next(f, 1.5, 4.0f * std::exp(-t / 0.08f)) * strike(t, 0.002f, 0.09f);
  }
  add(out, noise_burst(rng, 0.05f, Pass::Band, 1300.0f * p, 900.0f, 1.2f, 0.0005f, 0.01f), 0.0f, 0.6f);
  add(out, pings(rng, 8, 0.3f, 2000.0f * p, 5200.0f * p, 0.05f, 1.2f), 0.02f, 0.4f);
  return limit(with_reverb(out, 0.4f, 0.4f, 1.0f, 0.25f), 0.6f);
}

Mono vial_shatter(Rng& rng, int variant) {
  const float p = variant_pitch(variant);
  // Thin glass breaks, then the brew splashes and bubbles.
  Mono out = noise_burst(rng, 0.04f, Pass::High, 4500.0f, 3500.0f, 0.7f, 0.0003f, 0.008f);
  add(out, pings(rng, 18, 0.25f, 2600.0f * p, 8200.0f * p, 0.03f, 1.8f), 0.0f, 0.55f);
  add(out, grains(rng, 12, 0.2f, 4000.0f, 9500.0f, 14.0f, 0.006f, 1.6f), 0.0f, 0.4f);
  add(out, noise_burst(rng, 0.3f, Pass::Low, 1300.0f, 400.0f, 0.9f, 0.005f, 0.07f), 0.02f, 0.6f);
  for (int b = 0; b < 6; ++b) {
    const float f = rng.range(380.0f, 900.0f) * p;
    add(out, tone(Wave::Sine, f, f * 2.5f, 0.04f, {0.002f, 0.01f, 0.6f, 0.02f}), rng.range(0.06f, 0.4f),
        0.3f);
  }
  return out;
}

Mono blast(Rng& rng, int) {
  // An explosion: a low boom under a roaring burst, with crackling debris.
  Mono out = thump(92.0f, 35.0f, 0.06f, 1.0f, 0.24f);
  add(out, noise_burst(rng, 1.0f, Pass::Low, 6500.0f, 200.0f, 0.7f, 0.002f, 0.2f), 0.0f, 1.0f);
  add(out, grains(rng, 30, 0.6f, 800.0f, 4000.0f, 3.0f, 0.006f, 2.0f), 0.02f, 0.4f);
  drive(out, 1.8f);
  return limit(with_reverb(out, 0.6f, 0.5f, 0.8f, 0.4f), 1.2f);
}

Mono enemy_death(Rng& rng, int variant) {
  constexpr std::array<float, 4> vowels = {1.0f, 0.85f, 1.18f, 0.93f};
  const float p = variant_pitch(variant);
  const float length = 0.42f + 0.06f * static_cast<float>(variant);
  // A dying groan that sinks, then the body hits the ground.
  Mono out = growl(rng, 210.0f * p, 80.0f * p, length, vowels[static_cast<std::size_t>(variant - 1)], 0.35f);
  const float fall = length * 0.7f;
  add(out, thump(125.0f * p, 58.0f, 0.03f, 0.3f, 0.07f), fall, 0.7f);
  add(out, noise_burst(rng, 0.2f, Pass::Low, 900.0f, 400.0f, 0.7f, 0.002f, 0.05f), fall, 0.45f);
  return out;
}

Mono tower_frozen(Rng& rng, int) {
  // Frost creeping over the tower: crackle that thickens, a cold gust, then a glassy lock.
  Mono out = noise_burst(rng, 1.0f, Pass::Band, 800.0f, 4200.0f, 1.6f, 0.4f, 0.3f);
  for (float& s : out) s *= 0.5f;
  add(out, grains(rng, 40, 0.8f, 2000.0f, 8000.0f, 8.0f, 0.006f, 0.6f), 0.0f, 0.45f);
  add(out, pings(rng, 16, 0.8f, 3000.0f, 7200.0f, 0.05f, 0.7f), 0.0f, 0.35f);
  add(out, noise_burst(rng, 0.06f, Pass::High, 3000.0f, 2500.0f, 0.7f, 0.0003f, 0.012f), 0.78f, 0.8f);
  add_note(out, Instrument::Bell, 91.0f, 0.78f, 0.1f, 0.3f, 0.7f, rng.next_u64());
  return limit(with_reverb(out, 0.5f, 0.3f, 0.9f, 0.4f), 1.3f);
}

Mono tower_bind(Rng& rng, int) {
  // Void tendrils: a beating dark drone, a sinking moan, and rattling chains.
  Mono out(samples_for(1.1), 0.0f);
  Oscillator a(Wave::Saw), b(Wave::Saw, 0.5);
  Svf dark;
  const float n = static_cast<float>(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float x = static_cast<float>(i) / n;
    if (i % 16 == 0) dark.set(200.0f + 700.0f * std::sin(pi * x), 2.5f);
    const float env = std::min(1.0f, x / 0.25f) * std::min(1.0f, (1.0f - x) / 0.3f);
    out[i] = dark.lowpass(a.next(55.0) + b.next(58.3)) * env * 0.7f;
  }
  add(out, tone(Wave::Sine, 420.0f, 110.0f, 0.9f, {0.15f, 0.2f, 0.7f, 0.4f}), 0.0f, 0.35f);
  for (int c = 0; c < 7; ++c) {
    add(out, coin(rng, rng.range(900.0f, 1500.0f)),
        0.15f + 0.09f * static_cast<float>(c) + rng.range(0.0f, 0.04f), 0.18f);
  }
  return limit(with_reverb(out, 0.7f, 0.5f, 1.2f, 0.5f), 1.4f);
}

Mono tower_smash(Rng& rng, int) {
  // A heavy blow: a deep thud, a crunch, splinters and falling stone.
  Mono out = thump(72.0f, 34.0f, 0.05f, 0.9f, 0.2f);
  add(out, noise_burst(rng, 0.6f, Pass::Low, 5200.0f, 250.0f, 0.8f, 0.001f, 0.11f), 0.0f, 1.0f);
  add(out, grains(rng, 30, 0.5f, 800.0f, 4000.0f, 6.0f, 0.01f, 1.6f), 0.01f, 0.5f);
  add(out, grains(rng, 20, 0.7f, 300.0f, 1500.0f, 3.0f, 0.015f, 2.0f), 0.05f, 0.5f);
  drive(out, 1.8f);
  return out;
}

}  // namespace audiogen::recipes
