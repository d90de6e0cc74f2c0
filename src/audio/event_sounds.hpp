#pragma once
// The sounds that follow the simulation's events, and the stingers at the end of a run.
#include <optional>

#include "audio/sfx.hpp"
#include "engine/prelude.hpp"
#include "kr_sim/sim/sim.hpp"
#include "sim_bridge/frame_events.hpp"

namespace kestrune::audio {

// One sound for an event: positioned when `at` is set.
struct EventSound {
  Sfx sfx;
  std::optional<kr_sim::grid::Vec2> at;
  friend bool operator==(const EventSound&, const EventSound&) = default;
};

// The sound an event makes, if any. Towers, enemies, tower types and abilities are looked up in
// `sim`, so the choice follows the configuration's ids.
std::optional<EventSound> sound_for_event(const kr_sim::sim::SimEvent& event, const kr_sim::sim::Sim& sim);

// Every frame in the simulation-visuals set: one request per sounding event, in event order.
void sim_events_to_sfx(engine::prelude::Res<sim_bridge::FrameEvents> frame,
                       engine::prelude::Res<kr_sim::sim::Sim> sim,
                       engine::prelude::MessageWriter<PlaySfx> plain,
                       engine::prelude::MessageWriter<PlaySfxAt> positioned);

// Run once on entering Victory and GameOver.
void play_victory_stinger(engine::prelude::MessageWriter<PlaySfx> sounds);
void play_defeat_stinger(engine::prelude::MessageWriter<PlaySfx> sounds);

}  // namespace kestrune::audio
