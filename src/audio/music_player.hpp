#pragma once
// Plays the music of a mood: starts a track when none of that mood plays, rotates moods of
// several tracks shortly before a track ends, never repeats a track back to back, and
// cross-fades by moving each track's fade level towards its target.
#include <array>
#include <cstddef>
#include <optional>
#include <random>

#include "audio/music_tracks.hpp"
#include "engine/audio/output.hpp"
#include "engine/prelude.hpp"

namespace kestrune::audio {

// What the music system keeps between frames.
struct MusicMemory {
  std::array<std::optional<std::size_t>, music_mood_count> last;  // index last started per mood
  std::mt19937 rng{std::random_device{}()};
};

// The inputs of one frame besides the tracks.
struct MusicFrame {
  MusicMood mood;
  bool paused;         // the game is paused: the music plays quieter
  float dt;            // seconds since the last frame
  float music_volume;  // the player's setting, 0..1
};

using MusicTracks = engine::prelude::Query<engine::prelude::Entity, MusicTrack&,
                                           engine::prelude::Optional<engine::audio::AudioSink&>>;

// A track index among `count` (at least 1): uniform at first, then never `last` again.
std::size_t choose_track(std::optional<std::size_t> last, std::size_t count, std::mt19937& rng);

// Moves a fade level towards its target by half a unit per second, never past it.
float step_fade(float fade, float target, float dt);

// One frame of the music: rotation, start, fades, volumes, despawns.
void run_music(const MusicFrame& frame, const MusicPlaylists& playlists, MusicTracks& tracks,
               MusicMemory& memory, engine::prelude::Commands& commands);

}  // namespace kestrune::audio
