#pragma once
// The music follows the phase of the game: menu, calm building, battle, and the boss track for
// the last waves and for enemies that split on death.
#include "audio/music_player.hpp"
#include "engine/prelude.hpp"
#include "kr_sim/sim/sim.hpp"
#include "save/save_data.hpp"
#include "state/game_state.hpp"

namespace kestrune::audio {

MusicMood choose_mood(state::GameState state, const kr_sim::sim::Sim& sim);

// Every frame. Fades run on the real clock, so a paused game keeps cross-fading instead of
// leaving two tracks stuck half-way.
void update_music(engine::prelude::Res<engine::prelude::State<state::GameState>> state,
                  engine::prelude::Res<kr_sim::sim::Sim> sim, engine::prelude::Res<MusicPlaylists> playlists,
                  engine::prelude::Res<save::GameSettings> settings,
                  engine::prelude::Res<engine::prelude::RealTime> clock, MusicTracks tracks,
                  engine::prelude::Local<MusicMemory> memory, engine::prelude::Commands commands);

}  // namespace kestrune::audio
