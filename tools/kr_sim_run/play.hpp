#pragma once
// Playing a whole level headless, for the tool and for the campaign checks.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kr_sim/config/game_config.hpp"
#include "kr_sim/sim/sim.hpp"

namespace kr_sim_run {

constexpr float step_seconds = 1.0f / 60.0f;
// One hour of game time.
constexpr std::uint64_t default_max_ticks = 60ull * 60 * 60;

enum class Player : std::uint8_t {
  idle,    // calls the first wave and then does nothing
  greedy,  // GreedyStrategy with the default ability loadout
};

struct Played {
  kr_sim::sim::Sim sim;
  std::uint64_t ticks = 0;
};

// The known enemy kinds among `ids` and every kind they release (broods, death spawns, boss
// phases), however deep.
std::set<std::string> with_released(const kr_sim::config::GameConfig& config, std::vector<std::string> ids);

// The abilities a player who never chose a loadout has on the sim's level.
void equip_default_loadout(kr_sim::sim::Sim& sim);

// Sees the events of each step (those of the commands applied before it included), numbered
// from 0.
using StepObserver = std::function<void(std::uint64_t step, const std::vector<kr_sim::sim::SimEvent>&)>;

// Plays the level until the run ends or `max_ticks` steps have passed; events are drained
// after every step and handed to `observe` when one is given.
Played play_level(std::shared_ptr<const kr_sim::config::GameConfig> config, std::size_t level,
                  std::uint8_t difficulty, Player player, std::uint64_t max_ticks = default_max_ticks,
                  const StepObserver& observe = {});

// "state=Won ticks=... wave=.../... gold=... lives=.../... score=... kills=... leaks=..."
std::string summary_line(const kr_sim::sim::Sim& sim, std::uint64_t ticks);

}  // namespace kr_sim_run
