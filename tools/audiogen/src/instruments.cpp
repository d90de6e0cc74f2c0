/*
 * Synthesises single notes into mono buffers. render_note picks a recipe by instrument, and the
 * recipe sizes its buffer from the hold time plus a tail, or from a fixed length for most drums.
 * It then fills the buffer sample by sample from local oscillators, noise and filters, shaped by
 * an envelope. Those generators carry state, so samples must be produced in order, while the
 * envelopes depend on time alone. Velocity acts on brightness here, and no recipe multiplies its
 * output by it.
 */
#include "instruments.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "effects.hpp"
#include "envelopes.hpp"
#include "filters.hpp"
#include "oscillators.hpp"

namespace audiogen {

// Note 69 is 440 Hz and every 12 steps double it, so 57 gives 220 Hz.
float midi_to_hz(float midi) { return 440.0f * std::pow(2.0f, (midi - 69.0f) / 12.0f); }

namespace {

// Svf::set computes a tangent, so sweeps refresh the cutoff every 16th sample instead of each one.
constexpr std::size_t filter_block = 16;  // samples between cutoff updates in sweeps

// Turns a pitch offset into a frequency ratio: 1200 gives 2, -1200 gives 0.5.
float cents(float c) { return std::pow(2.0f, c / 1200.0f); }

// Returns a factor for the frequency. It stays at 1 until delay and reaches full depth 0.4 s
// later; with depth 0.004 it then swings between 0.996 and 1.004.
float vibrato(float t, float rate, float depth, float delay) {
  const float fade = std::clamp((t - delay) / 0.4f, 0.0f, 1.0f);
  return 1.0f + depth * fade * std::sin(two_pi * rate * t);
}

Mono plucked(const NoteSpec& n, float brightness, float feedback, float ring) {
  PluckedString string(n.frequency, brightness, feedback, n.seed);
  // The string model supplies the decay, so this envelope only smooths the two ends. Zero decay is
  // fine because held_level goes straight to sustain without dividing by it.
  const Adsr env{0.002f, 0.0f, 1.0f, 0.12f};
  // ring lengthens the hold, so the string sounds on before the release. A hold of 0.5 with ring
  // 0.15 gives 0.65 + 0.12 = 0.77 s in all.
  const float hold = n.hold + ring;
  Mono out(samples_for(env.length(hold)));
  Svf tone(std::min(6000.0f, n.frequency * 10.0f), 0.6f);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = tone.lowpass(string.next()) * env.at(seconds_at(i), hold);
  }
  return out;
}

// Detuned saws through a lowpass whose cutoff follows cutoff_at(t).
template <typename Cutoff>
Mono saw_stack(const NoteSpec& n, const Adsr& env, std::span<const float> detune_cents, float vibrato_depth,
               float q, Cutoff cutoff_at, float scoop_cents = 0.0f) {
  std::vector<Oscillator> oscillators;
  std::vector<float> ratios;
  for (std::size_t i = 0; i < detune_cents.size(); ++i) {
    oscillators.emplace_back(Wave::Saw, static_cast<double>(i) * 0.31);
    ratios.push_back(cents(detune_cents[i]));
  }
  Mono out(samples_for(env.length(n.hold)));
  Svf filter;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = seconds_at(i);
    // This also fires at sample 0, so the filter's default cutoff is never heard.
    if (i % filter_block == 0) filter.set(cutoff_at(t), q);
    // The pitch offset shrinks with a 40 ms time constant. From -40 cents it is about -15 at 40 ms
    // and -0.02 at 0.3 s, so switching to a plain 1 there makes no audible step.
    const float scoop = t < 0.3f && scoop_cents != 0.0f ? cents(scoop_cents * std::exp(-t / 0.04f)) : 1.0f;
    const float f = n.frequency * vibrato(t, 5.3f, vibrato_depth, 0.25f) * scoop;
    float s = 0.0f;
    for (std::size_t k = 0; k < oscillators.size(); ++k) {
      s += oscillators[k].next(f * ratios[k]);
    }
    // Dividing by the number of saws keeps the level comparable between stacks of two and three.
    out[i] = filter.lowpass(s / static_cast<float>(oscillators.size())) * env.at(t, n.hold);
  }
  return out;
}

Mono pad(const NoteSpec& n) {
  const std::array<float, 3> detune = {-8.0f, 0.0f, 7.0f};
  const Adsr env{0.45f, 0.6f, 0.8f, 1.1f};
  const float base = 500.0f + 700.0f * n.velocity;
  return saw_stack(n, env, detune, 0.0f, 0.7f,
                   [&](float t) { return base * (1.0f + 0.15f * std::sin(two_pi * 0.3f * t)); });
}

Mono strings(const NoteSpec& n) {
  const std::array<float, 3> detune = {-6.0f, 1.0f, 5.0f};
  const Adsr env{0.09f, 0.2f, 0.85f, 0.3f};
  // The second limit keeps low notes from getting too many harmonics: at velocity 0.8 a 110 Hz
  // note gets 990 Hz, not 2960.
  const float cutoff = std::min(1200.0f + 2200.0f * n.velocity, n.frequency * 9.0f);
  return saw_stack(n, env, detune, 0.004f, 0.7f, [&](float) { return cutoff; });
}

Mono brass(const NoteSpec& n) {
  const std::array<float, 2> detune = {-3.0f, 3.0f};
  const Adsr env{0.04f, 0.18f, 0.78f, 0.2f};
  // Uses the same hold and release as the amplitude envelope, so the filter closes as the note
  // fades. At 220 Hz and velocity 0.8 the cutoff climbs from 264 to 2924 Hz in 60 ms, then settles
  // at 1860.
  const Adsr filter_env{0.06f, 0.3f, 0.6f, 0.2f};
  const float open = std::min(900.0f + 2200.0f * n.velocity, n.frequency * 14.0f);
  // Horn players lip up into the note from a little below.
  Mono out = saw_stack(
      n, env, detune, 0.003f, 0.9f,
      [&](float t) { return n.frequency * 1.2f + open * filter_env.at(t, n.hold); }, -40.0f);
  // Saturation comes after the envelope, so the loud attack is driven harder than the quiet tail.
  for (float& s : out) s = saturate(s * 1.6f, 1.4f);
  return out;
}

Mono flute(const NoteSpec& n) {
  const Adsr env{0.07f, 0.1f, 0.88f, 0.16f};
  Mono out(samples_for(env.length(n.hold)));
  Oscillator one(Wave::Sine), two(Wave::Sine), three(Wave::Sine);
  Noise noise(n.seed);
  Svf breath(n.frequency * 2.0f, 2.0f);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = seconds_at(i);
    const float f = n.frequency * vibrato(t, 5.0f, 0.005f, 0.3f);
    // All three partials follow the same f, so vibrato moves them together.
    const float tone = one.next(f) + 0.18f * two.next(2.0 * f) + 0.06f * three.next(3.0 * f);
    out[i] = (tone + 0.35f * breath.bandpass(noise.white())) * env.at(t, n.hold) * 0.8f;
  }
  return out;
}

Mono bell(const NoteSpec& n) {
  const float length = n.hold + 1.8f;
  // The extra 1.8 s is room for the bell to ring after the hold, as strike() has no release stage.
  Mono out(samples_for(length));
  FmPair body, shimmer;
  // High bells get less modulation so their sidebands stay below Nyquist.
  const float brightness = std::min(1.0f, 1200.0f / n.frequency);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = seconds_at(i);
    // The modulation falls from its peak towards a small constant, so the bell starts bright and
    // mellows. At velocity 0.8 the index goes from 2.3 to 0.3, before the brightness factor.
    const float index = (2.5f * n.velocity * std::exp(-t / 0.35f) + 0.3f) * brightness;
    const float s = body.next(n.frequency, 3.5, index) * strike(t, 0.002f, 0.9f) +
                    0.35f * shimmer.next(n.frequency * 2.76, 1.41, 1.2f) * strike(t, 0.002f, 0.25f);
    // An exponential fall never reaches zero, so the last 50 ms are also faded linearly to avoid a
    // click at the cut. The drums below end the same way.
    out[i] = s * std::min(1.0f, (length - t) / 0.05f) * 0.7f;
  }
  return out;
}

Mono bass(const NoteSpec& n) {
  const Adsr env{0.004f, 0.25f, 0.7f, 0.08f};
  Mono out(samples_for(env.length(n.hold)));
  Oscillator saw(Wave::Saw), sub(Wave::Square);
  Svf filter;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = seconds_at(i);
    if (i % filter_block == 0) {
      // The cutoff drops to the second harmonic, which makes the pluck: a 55 Hz note at velocity
      // 0.8 goes from 990 Hz towards 110.
      filter.set(n.frequency * 2.0f + 1100.0f * n.velocity * std::exp(-t / 0.12f), 1.1f);
    }
    // The square runs an octave below the saw to add weight.
    const float s = 0.7f * saw.next(n.frequency) + 0.4f * sub.next(n.frequency * 0.5);
    out[i] = filter.lowpass(s) * env.at(t, n.hold);
  }
  return out;
}

Mono choir(const NoteSpec& n) {
  const Adsr env{0.35f, 0.3f, 0.85f, 0.8f};
  Mono out(samples_for(env.length(n.hold)));
  std::array<Oscillator, 3> voices = {Oscillator(Wave::Saw, 0.0), Oscillator(Wave::Saw, 0.4),
                                      Oscillator(Wave::Saw, 0.7)};
  const std::array<float, 3> ratios = {cents(-9.0f), 1.0f, cents(8.0f)};
  // The vowel "ah": three formants.
  std::array<Svf, 3> formants = {Svf(700.0f, 5.0f), Svf(1220.0f, 7.0f), Svf(2600.0f, 9.0f)};
  const std::array<float, 3> formant_gain = {1.0f, 0.6f, 0.3f};
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = seconds_at(i);
    const float f = n.frequency * vibrato(t, 4.8f, 0.006f, 0.2f);
    float src = 0.0f;
    for (std::size_t k = 0; k < voices.size(); ++k) src += voices[k].next(f * ratios[k]);
    float s = 0.0f;
    // The formants filter the same source side by side at fixed frequencies, so the vowel stays
    // put while the pitch changes.
    for (std::size_t k = 0; k < formants.size(); ++k) s += formants[k].bandpass(src) * formant_gain[k];
    out[i] = s * env.at(t, n.hold) * 0.9f;
  }
  return out;
}

// Pitch and length are fixed; only the seed is read from the note.
Mono kick(const NoteSpec& n) {
  Mono out(samples_for(0.45));
  Oscillator body(Wave::Sine);
  Noise noise(n.seed);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = seconds_at(i);
    // The pitch drops from 160 Hz towards 45, passing about 87 Hz at 35 ms, which gives the thump.
    const float f = 45.0f + 115.0f * std::exp(-t / 0.035f);
    const float click = noise.white() * strike(t, 0.0005f, 0.003f) * 0.3f;
    out[i] = (body.next(f) * strike(t, 0.001f, 0.22f) + click) * std::min(1.0f, (0.45f - t) / 0.05f);
  }
  return out;
}

Mono snare(const NoteSpec& n) {
  Mono out(samples_for(0.3));
  Oscillator tone(Wave::Triangle);
  Noise noise(n.seed);
  Svf high(1800.0f, 0.7f);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = seconds_at(i);
    const float body = tone.next(185.0f) * strike(t, 0.001f, 0.05f) * 0.6f;
    // The noise outlasts the tone, with a time constant of 85 ms against 50, so the rattle forms
    // the tail.
    const float rattle = high.highpass(noise.white()) * strike(t, 0.001f, 0.085f);
    out[i] = (body + rattle) * std::min(1.0f, (0.3f - t) / 0.03f);
  }
  return out;
}

// Serves both hats: tau sets how fast the sound dies and length where the buffer ends, so a longer
// tau needs a longer length.
Mono hat(const NoteSpec& n, float tau, float length) {
  Mono out(samples_for(length));
  Noise noise(n.seed);
  Svf high(7500.0f, 0.8f);
  Svf ring(10500.0f, 4.0f);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = seconds_at(i);
    // One draw feeds both filters. A second white() call would give the ring a different noise
    // sequence.
    const float w = noise.white();
    out[i] = (high.highpass(w) + 0.5f * ring.bandpass(w)) * strike(t, 0.0008f, tau) * 0.6f *
             std::min(1.0f, (length - t) / 0.02f);
  }
  return out;
}

Mono tom(const NoteSpec& n) {
  Mono out(samples_for(0.8));
  Oscillator body(Wave::Sine);
  Noise noise(n.seed);
  Svf skin(900.0f, 0.8f);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = seconds_at(i);
    // The drum starts at 1.6 times its pitch and slides down to it with a 40 ms time constant.
    const float f = n.frequency * (1.0f + 0.6f * std::exp(-t / 0.04f));
    const float thump = skin.lowpass(noise.white()) * strike(t, 0.001f, 0.03f) * 0.8f;
    out[i] = (body.next(f) * strike(t, 0.002f, 0.28f) + thump) * std::min(1.0f, (0.8f - t) / 0.05f);
  }
  return out;
}

Mono timpani(const NoteSpec& n) {
  // Short notes still get 1.6 s, so the kettle can ring out.
  const float length = std::max(1.6f, n.hold + 0.8f);
  Mono out(samples_for(length));
  Oscillator p1(Wave::Sine), p2(Wave::Sine), p3(Wave::Sine);
  Noise noise(n.seed);
  Svf mallet(600.0f, 0.7f);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = seconds_at(i);
    const float f = n.frequency * (1.0f + 0.04f * std::exp(-t / 0.05f));
    // The upper partials have their own decay on top of the shared strike, so they vanish first.
    // For the second, 0.4 s and 0.55 s combine to a time constant of about 0.23 s.
    const float s = p1.next(f) + 0.45f * p2.next(f * 1.5) * std::exp(-t / 0.4f) +
                    0.25f * p3.next(f * 1.99) * std::exp(-t / 0.3f);
    const float hit = mallet.lowpass(noise.white()) * strike(t, 0.001f, 0.02f);
    out[i] = (s * strike(t, 0.003f, 0.55f) * 0.6f + hit) * std::min(1.0f, (length - t) / 0.1f);
  }
  return out;
}

Mono cymbal(const NoteSpec& n) {
  Mono out(samples_for(2.2));
  Noise noise(n.seed);
  Svf high(4500.0f, 0.7f);
  FmPair metal;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = seconds_at(i);
    // The FM tone is mixed in before the highpass, so only its upper sidebands colour the noise.
    const float s = high.highpass(noise.white() + 0.3f * metal.next(430.0, 1.414, 6.0f));
    out[i] = s * strike(t, 0.002f, 0.6f) * 0.6f * std::min(1.0f, (2.2f - t) / 0.2f);
  }
  return out;
}

}  // namespace

Mono render_note(Instrument instrument, const NoteSpec& n) {
  switch (instrument) {
    // Velocity becomes the brightness of the pick: at 0.8 the lute gets 0.71 and the harp 0.94.
    // The harp's feedback is closer to 1, so it rings longer.
    case Instrument::Pluck: return plucked(n, 0.35f + 0.45f * n.velocity, 0.996f, 0.15f);
    case Instrument::Harp: return plucked(n, 0.7f + 0.3f * n.velocity, 0.9993f, 1.2f);
    case Instrument::Pad: return pad(n);
    case Instrument::Strings: return strings(n);
    case Instrument::Brass: return brass(n);
    case Instrument::Flute: return flute(n);
    case Instrument::Bell: return bell(n);
    case Instrument::Bass: return bass(n);
    case Instrument::Choir: return choir(n);
    case Instrument::Kick: return kick(n);
    case Instrument::Snare: return snare(n);
    case Instrument::HatClosed: return hat(n, 0.018f, 0.08f);
    case Instrument::HatOpen: return hat(n, 0.12f, 0.4f);
    case Instrument::Tom: return tom(n);
    case Instrument::Timpani: return timpani(n);
    case Instrument::Cymbal: return cymbal(n);
  }
  // Reached only by a value outside the enum, which yields an empty buffer.
  return {};
}

}  // namespace audiogen
