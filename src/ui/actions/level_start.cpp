/*
 * Replaces the running level with a fresh one and moves between play, pause and menu. start_level
 * does the replacing: it removes the old entities and effects, creates a new simulation from the
 * run's settings, builds the map from it and resets selections. play_level and quit_to_menu call
 * it first and then request the next state.
 */
#include <algorithm>
#include <memory>

#include "ui/actions/action_context.hpp"

namespace kestrune::ui {

using namespace engine::prelude;

std::vector<Entity> LevelEntities::collect() {
  std::vector<Entity> out;
  for (Entity e : tiles) out.push_back(e);
  for (Entity e : effects) out.push_back(e);
  for (Entity e : particles) out.push_back(e);
  for (Entity e : enemies) out.push_back(e);
  for (Entity e : dying) out.push_back(e);
  for (Entity e : health_bars) out.push_back(e);
  for (Entity e : health_fills) out.push_back(e);
  for (Entity e : damage_numbers) out.push_back(e);
  for (Entity e : towers) out.push_back(e);
  for (Entity e : turrets) out.push_back(e);
  for (Entity e : projectiles) out.push_back(e);
  // An entity with two markers is despawned once.
  std::sort(out.begin(), out.end());
  // unique drops only neighbouring duplicates, so it depends on the sort before it.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

namespace {

// Shake is reset along with the lists, so the new level does not begin with the old one's shaking.
void clear_effects(visuals::vfx::Vfx& vfx) {
  vfx.additive_particles.clear();
  vfx.blended_particles.clear();
  vfx.additive_sprites.clear();
  vfx.blended_sprites.clear();
  vfx.beams.clear();
  vfx.lights.clear();
  vfx.debris.clear();
  vfx.trails.clear();
  vfx.shake = 0.0f;
}

}  // namespace

void ActionContext::pause_game() {
  time->pause();
  next_state->set(state::GameState::Paused);
}

// Expects level_state to hold the mode, challenge, codex and difficulty of the run already, since
// they are read here.
void ActionContext::start_level(std::size_t requested) {
  for (Entity e : level_entities.collect()) commands.entity(e).despawn_recursive();
  entities->clear();
  clear_effects(*vfx);

  const auto& loaded = **config;
  // A request past the end plays the last level: with 5 levels, 9 becomes 4. An empty list gives
  // 0.
  const std::size_t last = loaded.levels.empty() ? 0 : loaded.levels.size() - 1;
  const std::size_t level = std::min(requested, last);
  state::LevelState& run = *level_state;
  run.level = level;

  // A gauntlet run passes an empty codex, so the bought ranks do not reach its configuration.
  const bool gauntlet = run.mode.kind == state::GameMode::Kind::GauntletRun;
  const std::vector<std::uint8_t> codex = gauntlet ? std::vector<std::uint8_t>{} : run.codex;
  auto run_config = std::make_shared<const kr_sim::config::GameConfig>(loaded.for_run(codex, run.challenge));
  // The chosen difficulty counts only in a campaign level without a challenge; everything else is
  // played at 1.
  const bool normal = run.challenge != state::no_challenge || run.mode.kind != state::GameMode::Kind::Campaign;
  const std::uint8_t difficulty = normal ? std::uint8_t{1} : run.difficulty;
  *sim = kr_sim::sim::Sim::create(std::move(run_config), level, difficulty);
  if (gauntlet) {
    kr_sim::sim::Sim& s = *sim;
    // Raised to at least 1 first, because clamp needs an upper bound no lower than its lower one.
    // A maximum of 0 with 7 lives becomes 1 and 1.
    s.max_lives = std::max(run.mode.max_lives, 1);
    s.lives = std::clamp(run.mode.lives, 1, s.max_lives);
  }

  // Reads the new simulation's grid, so it must follow the creation of the simulation.
  map::build_map_grid(commands, level, sim.get().grid, *map_grid);
  selected_build->tower.reset();
  selected_entity->entity.reset();
  // Ids restart at 1: an armed sale or target would act on the new level's first tower or click.
  sell_confirm->pending.reset();
  targeting.set_if_neq(AbilityTargeting{});
  time->unpause();
}

void ActionContext::play_level(std::size_t level) {
  start_level(level);
  next_state->set(state::GameState::Gameplay);
}

// Restarts the current level before leaving, so the menu state is entered with an unplayed level
// and running time.
void ActionContext::quit_to_menu() {
  start_level(level_state.get().level);
  next_state->set(state::GameState::MainMenu);
}

}  // namespace kestrune::ui
