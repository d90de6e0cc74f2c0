/*
 * Holds the fixed list of music files and sorts it into one playlist per mood, using the mood's
 * enum value as the index.
 */
#include "audio/music_tracks.hpp"

namespace kestrune::audio {

// Rows of one mood keep this order in its playlist. Menu and Boss have one row each, so they loop
// instead of rotating.
const std::array<MusicTrackInfo, 8> music_table = {{
    {"audio/music_menu.ogg", MusicMood::Menu, 72.5f},
    {"audio/music_build.ogg", MusicMood::Build, 72.0f},
    {"audio/music_build_2.ogg", MusicMood::Build, 158.6f},
    {"audio/music_build_3.ogg", MusicMood::Build, 105.5f},
    {"audio/music_battle.ogg", MusicMood::Battle, 108.0f},
    {"audio/music_battle_2.ogg", MusicMood::Battle, 76.0f},
    {"audio/music_battle_3.ogg", MusicMood::Battle, 90.8f},
    {"audio/music_boss.ogg", MusicMood::Boss, 123.5f},
}};

MusicPlaylists load_music_playlists(const engine::assets::AssetServer& server) {
  MusicPlaylists playlists;
  for (const MusicTrackInfo& track : music_table)
    playlists.moods[static_cast<std::size_t>(track.mood)].push_back(
        {server.load<engine::audio::AudioSource>(track.path), track.length});
  return playlists;
}

}  // namespace kestrune::audio
