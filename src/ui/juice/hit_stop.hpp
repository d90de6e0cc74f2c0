#pragma once
// Heavy moments (a boss killed or entering a phase, a meteor, a leak) slow the game clock for a
// moment of real time.
#include <cstdint>
#include <unordered_set>

#include "engine/prelude.hpp"
#include "kr_sim/sim/sim.hpp"
#include "sim_bridge/frame_events.hpp"
#include "state/resources.hpp"

namespace kestrune::ui::juice {

struct HitStop {
  float remaining = 0.0f;  // real seconds left of the current one
  float scale = 0.0f;      // factor on the game speed while it lasts
  bool active = false;     // the clock is slowed and not yet restored
  friend bool operator==(const HitStop&, const HitStop&) = default;
};

// Takes a hit-stop of `duration` and `scale` when it is stronger than what is left of the
// current one, strength being (1 - scale) x duration.
void offer_hit_stop(HitStop& hit_stop, float duration, float scale);

// The ids of bosses seen spawning, for the battle they belong to. Ids restart at 1 in every
// battle, so a new battle (another level, or time gone back) empties the set.
struct BossIds {
  std::unordered_set<std::uint32_t> ids;
  std::size_t level = 0;
  float elapsed = 0.0f;
};

// Every frame while trailer mode is off: offers the hit-stops of this frame's events, then runs
// the current one down on the real clock, the virtual clock at GameSpeed x scale meanwhile.
void apply_hit_stop(engine::prelude::Res<sim_bridge::FrameEvents> frame, engine::prelude::Res<kr_sim::sim::Sim> sim,
                    engine::prelude::Res<engine::time::RealTime> time, engine::prelude::Res<state::GameSpeed> speed,
                    engine::prelude::ResMut<engine::time::VirtualTime> game_time,
                    engine::prelude::ResMut<HitStop> hit_stop, engine::prelude::Local<BossIds> bosses);

}  // namespace kestrune::ui::juice
