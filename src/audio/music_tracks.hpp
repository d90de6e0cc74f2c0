#pragma once
// The music table, the playlists built from it, and the component on each playing track.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/assets/handle.hpp"
#include "engine/assets/server.hpp"
#include "engine/audio/source.hpp"

namespace kestrune::audio {

enum class MusicMood : std::uint8_t { Menu = 0, Build = 1, Battle = 2, Boss = 3 };

inline constexpr std::size_t music_mood_count = 4;

struct MusicTrackInfo {
  std::string_view path;
  MusicMood mood;
  float length;  // seconds; a rotating track is replaced shortly before this
};

extern const std::array<MusicTrackInfo, 8> music_table;

struct PlaylistEntry {
  engine::assets::Handle<engine::audio::AudioSource> source;
  float length = 0.0f;
};

struct MusicPlaylists {
  // For each mood, its tracks in table order.
  std::array<std::vector<PlaylistEntry>, music_mood_count> moods;

  const std::vector<PlaylistEntry>& of(MusicMood mood) const { return moods[static_cast<std::size_t>(mood)]; }
};

// On each playing music entity.
struct MusicTrack {
  bool rotates = false;  // the mood has more than one track, so this one is replaced before it ends
  float length = 0.0f;
  float fade = 0.0f;  // 0..1
  float fade_target = 1.0f;
  bool stopping = false;  // on its way out
  MusicMood mood = MusicMood::Menu;
};

// Starts loading every track of the table.
MusicPlaylists load_music_playlists(const engine::assets::AssetServer& server);

}  // namespace kestrune::audio
