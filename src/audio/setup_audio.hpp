#pragma once
// Start-up: asks for every sound effect and music track and inserts the library and the
// playlists as resources.
#include "engine/assets/server.hpp"
#include "engine/prelude.hpp"

namespace kestrune::audio {

void setup_audio(engine::prelude::Res<engine::assets::AssetServer> server,
                 engine::prelude::Commands commands);

}  // namespace kestrune::audio
