/*
 * Turns the sound requests of a frame into spawned audio players. Plain and positioned requests
 * are merged into one list with a gain each, and that list then passes through the limiter, the
 * variant choice and the speed jitter. One random engine, local to the system, serves both random
 * steps.
 */
#include "audio/sfx_playback.hpp"

#include <algorithm>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/audio/audio_plugin.hpp"

namespace kestrune::audio {

using namespace engine::prelude;

namespace {

constexpr float full_gain_distance = 13.0f;
constexpr float fade_distance = 6.0f;
constexpr float sound_height = 0.3f;
constexpr float min_gain = 0.01f;

struct Request {
  Sfx sfx;
  float gain;
};

// Plain requests come first in the list, so they claim limiter slots before positioned ones of the
// same sound; nearness plays no part.
std::vector<Request> collect_requests(MessageReader<PlaySfx>& plain, MessageReader<PlaySfxAt>& positioned,
                                      std::optional<glm::vec3> listener) {
  std::vector<Request> requests;
  for (const PlaySfx& r : plain.read()) requests.push_back({r.sfx, 1.0f});
  for (const PlaySfxAt& r : positioned.read()) {
    const float gain = distance_gain(listener, r.position);
    // Dropping inaudible requests here keeps them from using up limiter slots.
    if (gain > min_gain) requests.push_back({r.sfx, gain});
  }
  return requests;
}

}  // namespace

float distance_gain(std::optional<glm::vec3> listener, kr_sim::grid::Vec2 position) {
  if (!listener) return 0.0f;
  const float d = glm::distance(*listener, glm::vec3(position.x, sound_height, position.z));
  const float t = std::clamp((d - full_gain_distance) / fade_distance, 0.0f, 1.0f);
  // Smoothstep, turned to fall from 1 to 0. At 16 units t is 0.5 and the gain 1 - 0.25 x 2 = 0.5;
  // at 14.5 units t is 0.25 and the gain about 0.84.
  return 1.0f - t * t * (3.0f - 2.0f * t);
}

std::size_t choose_variant(std::size_t count, std::mt19937& rng) {
  return std::uniform_int_distribution<std::size_t>(0, count - 1)(rng);
}

float jitter_speed(float jitter, std::mt19937& rng) {
  // 24 random bits give r exactly in [0, 1); a float distribution may round up to 1.
  const float r = static_cast<float>(rng() >> 8) * 0x1p-24f;
  // For a jitter of 0.05, r = 0 gives 0.95 and r = 0.5 gives 1; a jitter of 0 leaves the speed at
  // exactly 1.
  return 1.0f + jitter * (2.0f * r - 1.0f);
}

void play_sfx(MessageReader<PlaySfx> plain, MessageReader<PlaySfxAt> positioned, Res<SfxLibrary> library,
              ResMut<SfxLimiter> limiter, Res<save::GameSettings> settings, Res<RealTime> clock,
              Query<const Transform&, With<input::MainCamera>> cameras, Local<AudioRandom> random,
              Commands commands) {
  std::optional<glm::vec3> listener;
  if (auto camera = cameras.single()) listener = camera->translation;
  // Comes before the volume check so that requests made while muted are still read and not left
  // waiting in the readers.
  const std::vector<Request> requests = collect_requests(plain, positioned, listener);
  const float volume_setting = settings->sfx_volume;
  if (volume_setting <= 0.0f) return;
  const float now = clock->elapsed_secs();
  for (const Request& request : requests) {
    const auto& variants = library->of(request.sfx);
    // The empty test must come first: it spares a limiter slot and keeps choose_variant from
    // computing 0 - 1 on an unsigned count.
    if (variants.empty() || !limiter->try_start(request.sfx, now)) continue;
    const SfxInfo& info = sfx_info(request.sfx);
    const auto& source = variants[choose_variant(variants.size(), random->engine)];
    const float speed = jitter_speed(info.jitter, random->engine);
    commands.spawn(engine::audio::AudioPlayer{source},
                   engine::audio::PlaybackSettings::despawn()
                       .with_volume(info.volume * request.gain * volume_setting)
                       .with_speed(speed));
  }
}

}  // namespace kestrune::audio
