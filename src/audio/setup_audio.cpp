/*
 * Builds the sound library and the playlists from the asset server and stores both as resources
 * for the per-frame systems.
 */
#include "audio/setup_audio.hpp"

#include "audio/music_tracks.hpp"
#include "audio/sfx_library.hpp"

namespace kestrune::audio {

void setup_audio(engine::prelude::Res<engine::assets::AssetServer> server,
                 engine::prelude::Commands commands) {
  commands.insert_resource(load_sfx_library(*server));
  commands.insert_resource(load_music_playlists(*server));
}

}  // namespace kestrune::audio
