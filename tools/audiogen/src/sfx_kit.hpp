#pragma once

#include "envelopes.hpp"
#include "instruments.hpp"
#include "oscillators.hpp"
#include "rng.hpp"
#include "signal.hpp"

// Building blocks the effect recipes share: bursts, thumps, grains and struck objects.
namespace audiogen::kit {

enum class Pass { Low, Band, High };

// Noise through a filter whose cutoff glides exponentially from f0 to f1, under a
// rise-then-exponential-fall envelope.
Mono noise_burst(Rng& rng, float seconds, Pass pass, float f0, float f1, float q, float attack, float tau);

// A sine whose pitch falls from f0 towards f1 with time constant glide: kicks, booms, thuds.
Mono thump(float f0, float f1, float glide, float seconds, float tau);

// An oscillator gliding from f0 to f1 (exponentially) under an envelope.
Mono tone(Wave wave, float f0, float f1, float seconds, const Adsr& env);

// Many short events scattered over spread seconds (denser early when curve > 1):
// ringing noise grains between f_lo and f_hi with quality q and decay tau.
Mono grains(Rng& rng, int count, float spread, float f_lo, float f_hi, float q, float tau, float curve);

// Short sine pings (glass, ice, sparkle) scattered the same way.
Mono pings(Rng& rng, int count, float spread, float f_lo, float f_hi, float tau, float curve);

// A struck metal coin: a few inharmonic partials that ring briefly.
Mono coin(Rng& rng, float frequency);

// A knock on wood: a resonant noise impulse with a short body tone.
Mono wood_knock(Rng& rng, float frequency, float tau);

// A creature's voice: saws through vowel formants, pitch gliding from f0 to f1, with
// roughness (amplitude wobble) for snarls.
Mono growl(Rng& rng, float f0, float f1, float seconds, float formant_shift, float roughness);

// Saturates a whole signal in place: weight and grit for impacts and roars.
void drive(Mono& signal, float amount);

// Filters a whole signal in place.
void filter(Mono& signal, Pass pass, float cutoff, float q);

// Cuts a signal to at most `seconds`, fading over the last fade seconds, so long rings and
// room tails never make an effect drag on.
Mono limit(Mono signal, float seconds, float fade = 0.25f);

// mix_into at a time in seconds.
void add(Mono& dst, const Mono& src, float at_seconds, float gain);

// Plays an instrument note into dst at a time in seconds.
void add_note(Mono& dst, Instrument instrument, float midi, float at_seconds, float hold, float gain,
              float velocity, std::uint64_t seed);

// Pitch ratio for a variant, so that variants differ audibly even before the noise does.
float variant_pitch(int variant);

}  // namespace audiogen::kit
