#include "sequencer.hpp"

#include <algorithm>
#include <cmath>

#include "effects.hpp"
#include "rng.hpp"

namespace audiogen {

namespace {

constexpr float music_peak = 0.8f;

void fold(std::vector<float>& channel, std::size_t length) {
  for (std::size_t i = length; i < channel.size(); ++i) channel[i % length] += channel[i];
  channel.resize(length);
}

}  // namespace

namespace {

// What one group of parts renders into: the dry mix and the mono feed of the room.
struct Bus {
  Stereo dry;
  Mono send;
};

void render_part(const Song& song, std::size_t p, Bus& bus) {
  const double spb = song.seconds_per_beat();
  const Part& part = song.parts[p];
  for (std::size_t n = 0; n < part.notes.size(); ++n) {
    const Note& note = part.notes[n];
    const std::uint64_t seed = seed_of("note", static_cast<int>(p)) ^ (song.seed + n * 0x9E3779B97F4A7C15ull);
    // A player is never exactly on the grid: a few milliseconds late, a little
    // softer or louder, a hair off pitch.
    Rng feel(seed);
    const double late = feel.range(0.0f, 0.012f);
    const float velocity = std::clamp(note.velocity * feel.range(0.9f, 1.08f), 0.0f, 1.0f);
    const float midi = note.midi + feel.range(-0.04f, 0.04f);
    const Mono voice = render_note(part.instrument,
                                   {midi_to_hz(midi), static_cast<float>(note.beats * spb), velocity, seed});
    const std::size_t at = samples_for(note.beat * spb + late);
    const float level = part.gain * (0.35f + 0.65f * velocity);
    mix_into(bus.dry, voice, at, level, part.pan);
    if (part.reverb > 0.0f) mix_into(bus.send, voice, at, level * part.reverb);
  }
}

}  // namespace

Stereo render_song(const Song& song, double seconds) {
  const std::size_t length = samples_for(seconds);
  // One bus for all parts: several songs render at once, and memory is what runs out first.
  Bus bus;
  bus.dry.resize(length);
  bus.send.resize(length, 0.0f);
  for (std::size_t p = 0; p < song.parts.size(); ++p) render_part(song, p, bus);
  Stereo dry = std::move(bus.dry);
  Mono send = std::move(bus.send);
  fold(dry.left, length);
  fold(dry.right, length);
  fold(send, length);

  Reverb room(song.room, song.damp);
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < length; ++i) {
      float l = 0.0f;
      float r = 0.0f;
      room.process(send[i], send[i], l, r, 0.7f);
      if (pass == 1) {
        dry.left[i] += l;
        dry.right[i] += r;
      }
    }
  }
  // Gentle bus saturation tames drum peaks so the level can sit higher.
  const float before = peak(dry);
  if (before > 0.0f) {
    for (std::size_t i = 0; i < length; ++i) {
      dry.left[i] = saturate(dry.left[i] / before * 1.3f, 1.0f);
      dry.right[i] = saturate(dry.right[i] / before * 1.3f, 1.0f);
    }
  }
  normalize(dry, music_peak);
  return dry;
}

}  // namespace audiogen
