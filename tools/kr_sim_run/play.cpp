/*
 * Runs a level from creation to its end or a tick limit, with either the greedy planner or a
 * single wave call as the player, and formats the final state as one line. Each step takes
 * decisions first, then ticks, then hands the events to the observer and clears them. A separate
 * helper follows enemy releases through the configuration, and the planner uses it to learn what a
 * level can bring.
 */
#include "play.hpp"

#include <cstdio>
#include <numeric>

#include "strategy.hpp"

namespace kr_sim_run {

using kr_sim::sim::RunState;
using kr_sim::sim::Sim;

std::set<std::string> with_released(const kr_sim::config::GameConfig& config, std::vector<std::string> ids) {
  std::set<std::string> out;
  while (!ids.empty()) {
    const std::string id = std::move(ids.back());
    ids.pop_back();
    const auto* enemy = config.enemy(id);
    // Inserting before following the releases is what ends the walk when kinds release each other
    // or themselves. Ids the configuration does not know are dropped here.
    if (!enemy || !out.insert(id).second) continue;
    if (enemy->brood) ids.push_back(enemy->brood->enemy_id);
    if (enemy->on_death_spawn) ids.push_back(enemy->on_death_spawn->enemy_id);
    if (enemy->boss) {
      for (const auto& phase : enemy->boss->phases) {
        if (phase.spawn) ids.push_back(phase.spawn->enemy_id);
      }
    }
  }
  return out;
}

void equip_default_loadout(Sim& sim) {
  constexpr std::size_t loadout_size = 3;
  sim.allowed_abilities = sim.config->level_abilities(sim.level_index, {}, loadout_size);
}

Played play_level(std::shared_ptr<const kr_sim::config::GameConfig> config, std::size_t level,
                  std::uint8_t difficulty, Player player, std::uint64_t max_ticks,
                  const StepObserver& observe) {
  Played run{Sim::create(std::move(config), level, difficulty), 0};
  Sim& sim = run.sim;
  std::optional<GreedyStrategy> strategy;
  if (player == Player::greedy) {
    equip_default_loadout(sim);
    strategy.emplace(sim);
  } else {
    sim.apply(kr_sim::sim::command::CallNextWave{});
  }
  while (sim.state == RunState::Running && run.ticks < max_ticks) {
    if (strategy) {
      for (const auto& c : strategy->decide(sim)) sim.apply(c);
    }
    sim.tick(step_seconds);
    // Must run before the count goes up and the events are cleared: the observer gets step 0
    // first, and its reference is to the sim's own vector, so it must copy what it wants to keep.
    if (observe) observe(run.ticks, sim.events);
    ++run.ticks;
    sim.events.clear();
  }
  return run;
}

std::string summary_line(const Sim& sim, std::uint64_t ticks) {
  const char* state = sim.state == RunState::Won ? "Won" : sim.state == RunState::Lost ? "Lost" : "Running";
  const auto sum = [](const std::vector<std::uint32_t>& v) {
    // The 0ull start makes the sum 64 bits wide, which also matches the %llu in the format.
    return std::accumulate(v.begin(), v.end(), 0ull);
  };
  // The index counts from 0, so an active wave at index 2 prints as wave 3; with no wave active it
  // prints 0.
  const std::size_t started = sim.wave_active ? sim.wave_index + 1 : 0;
  char line[256];
  std::snprintf(line, sizeof line,
                "state=%s ticks=%llu wave=%zu/%zu gold=%d lives=%d/%d score=%d kills=%llu leaks=%llu", state,
                static_cast<unsigned long long>(ticks), started, sim.wave_count(), sim.gold, sim.lives,
                sim.max_lives, sim.score, sum(sim.stats.killed), sum(sim.stats.leaked));
  return line;
}

}  // namespace kr_sim_run
