/*
 * Advances the music by one frame over the entities that carry a MusicTrack. The steps depend on
 * their order: tracks near their end are flagged as stopping first, then a track is spawned if the
 * frame's mood has no unflagged one, then fades and volumes move. The stopping flag carries the
 * first step's decision to the other two, while MusicMemory remembers the last index per mood
 * across frames.
 */
#include "audio/music_player.hpp"

#include <algorithm>

#include "engine/audio/audio_plugin.hpp"

namespace kestrune::audio {

using namespace engine::prelude;

namespace {

constexpr float rotate_before_end = 3.0f;  // seconds
constexpr float fade_per_second = 0.5f;
constexpr float music_gain = 0.55f;
constexpr float paused_gain = 0.45f;

void mark_ending_tracks(MusicTracks& tracks) {
  for (auto [entity, track, sink] : tracks) {
    if (!sink || !track.get().rotates || track.get().stopping) continue;
    // A track of 72 s is flagged from 69 s on. A full fade takes two seconds at half a unit per
    // second, so it is silent before its sound runs out; finished() covers a sink that ended
    // before the position test caught it.
    if (sink.get().position() >= track.get().length - rotate_before_end || sink.get().finished())
      track->stopping = true;
  }
}

// Stopping tracks do not count, so a replacement starts while the old track is still fading, and
// the overlap is the cross-fade.
bool mood_is_playing(MusicTracks& tracks, MusicMood mood) {
  for (auto [entity, track, sink] : tracks)
    if (track.get().mood == mood && !track.get().stopping) return true;
  return false;
}

void start_track(MusicMood mood, const MusicPlaylists& playlists, MusicMemory& memory, Commands& commands) {
  const auto& list = playlists.of(mood);
  auto& last = memory.last[static_cast<std::size_t>(mood)];
  const std::size_t index = choose_track(last, list.size(), memory.rng);
  last = index;
  // A mood with a single track loops it and is never flagged by mark_ending_tracks. The volume
  // starts at zero because fade_tracks raises it.
  const bool rotates = list.size() > 1;
  const auto playback =
      (rotates ? engine::audio::PlaybackSettings::once() : engine::audio::PlaybackSettings::loop())
          .with_volume(0.0f);
  commands.spawn(engine::audio::AudioPlayer{list[index].source}, playback,
                 MusicTrack{rotates, list[index].length, 0.0f, 1.0f, false, mood});
}

void fade_tracks(const MusicFrame& frame, MusicTracks& tracks, Commands& commands) {
  const float gain = frame.music_volume * music_gain * (frame.paused ? paused_gain : 1.0f);
  for (auto [entity, track, sink] : tracks) {
    // If the mood comes back during a fade-out, an unflagged track rises again from its current
    // level; a stopping one keeps falling.
    const float target = track.get().mood == frame.mood && !track.get().stopping ? 1.0f : 0.0f;
    const float fade = step_fade(track.get().fade, target, frame.dt);
    track->fade_target = target;
    track->fade = fade;
    // Both tests are needed: a new track also has fade 0 when dt is 0, but its target of 1 keeps
    // it alive.
    if (fade == 0.0f && target == 0.0f) {
      commands.entity(entity).despawn();
    } else if (sink) {
      sink->set_volume(fade * gain);
    }
  }
}

}  // namespace

std::size_t choose_track(std::optional<std::size_t> last, std::size_t count, std::mt19937& rng) {
  // Also returns 0 for an empty list, so the caller must rule that out before indexing, as
  // run_music does.
  if (count <= 1) return 0;
  if (!last) return std::uniform_int_distribution<std::size_t>(0, count - 1)(rng);
  // With 3 tracks and last 2, the draw is 0 or 1, giving (2 + 1 + 0) % 3 = 0 or (2 + 1 + 1) % 3 =
  // 1, but never 2.
  return (*last + 1 + std::uniform_int_distribution<std::size_t>(0, count - 2)(rng)) % count;
}

// The bounds are 0 and 1 rather than the target itself, so the target must be one of those two.
// Landing on exactly 0 is what lets fade_tracks compare with equality.
float step_fade(float fade, float target, float dt) {
  const float step = fade_per_second * dt;
  if (fade < target) return std::min(fade + step, 1.0f);
  if (fade > target) return std::max(fade - step, 0.0f);
  return fade;
}

void run_music(const MusicFrame& frame, const MusicPlaylists& playlists, MusicTracks& tracks,
               MusicMemory& memory, Commands& commands) {
  mark_ending_tracks(tracks);
  if (!mood_is_playing(tracks, frame.mood) && !playlists.of(frame.mood).empty())
    start_track(frame.mood, playlists, memory, commands);
  fade_tracks(frame, tracks, commands);
}

}  // namespace kestrune::audio
