/*
 * Bundles resources, queries and writers into structs that a system can take as single parameters.
 * ActionContext holds what a battle or level start changes and embeds LevelEntities, the queries
 * for what a level leaves in the world; UiResources adds the screen, settings, save and tower
 * lookups. The dispatcher receives both: it writes mode, challenge and difficulty into level_state
 * first and then calls play_level, so the level starts with them in place. The specialisations at
 * the end tell the engine which parameters make up each struct.
 */
#pragma once
// The resources with which buttons, keys and level starts are applied, fetched as one system
// parameter, and the level start itself.
#include <cstddef>
#include <vector>

#include "audio/sfx.hpp"
#include "enemies/components.hpp"
#include "enemies/health_bars.hpp"
#include "engine/ecs/param_bundle.hpp"
#include "engine/prelude.hpp"
#include "kr_sim/sim/sim.hpp"
#include "map/map_grid.hpp"
#include "save/save_data.hpp"
#include "sim_bridge/frame_events.hpp"
#include "state/game_state.hpp"
#include "state/resources.hpp"
#include "towers/tower.hpp"
#include "projectiles/projectile.hpp"
#include "ui/actions/action_state.hpp"
#include "ui/screens/ui_screen.hpp"
#include "visuals/feedback/damage_numbers.hpp"
#include "visuals/particles/particle.hpp"
#include "visuals/vfx/mod/flash_debris.hpp"
#include "visuals/vfx/mod/vfx.hpp"

namespace kestrune::ui {

// Yields entities alone: With filters on the marker without fetching its data.
template <class Marker>
using EntitiesWith = engine::prelude::Query<engine::prelude::Entity, engine::prelude::With<Marker>>;

// Every entity a level start removes: one query per marker, since queries have no Or filter.
struct LevelEntities {
  EntitiesWith<map::MapTile> tiles;
  EntitiesWith<visuals::vfx::VfxEntity> effects;
  EntitiesWith<visuals::particles::Particle> particles;
  EntitiesWith<enemies::Enemy> enemies;
  EntitiesWith<enemies::DyingEnemy> dying;
  EntitiesWith<enemies::FloatingHealthBar> health_bars;
  EntitiesWith<enemies::FloatingHealthBarFill> health_fills;
  EntitiesWith<visuals::feedback::DamageNumber> damage_numbers;
  EntitiesWith<towers::Tower> towers;
  // Listed apart from towers because a turret top is its own top-level entity and would outlive
  // its tower's view.
  EntitiesWith<towers::TurretTop> turrets;
  EntitiesWith<projectiles::Projectile> projectiles;

  // Not const, and gathers the entities into a list of its own, so a caller can despawn them
  // without holding eleven queries.
  std::vector<engine::prelude::Entity> collect();
};

struct ActionContext {
  engine::prelude::Res<state::LoadedConfig> config;
  // Read back by restart, next level and the campaign checks, so mode and challenge must be right
  // before a level starts.
  engine::prelude::ResMut<state::LevelState> level_state;
  engine::prelude::ResMut<map::MapGrid> map_grid;
  engine::prelude::ResMut<kr_sim::sim::Sim> sim;
  // Maps simulation ids to view entities; a sale must erase its entry here as well as despawn the
  // view.
  engine::prelude::ResMut<sim_bridge::SimEntities> entities;
  // The tower kind chosen for placing. It and an armed ability exclude each other: choosing one
  // clears the other.
  engine::prelude::ResMut<state::SelectedBuild> selected_build;
  // Holds a view entity, not a simulation id; selected_tower_id translates it before a command is
  // sent.
  engine::prelude::ResMut<state::SelectedEntity> selected_entity;
  engine::prelude::ResMut<engine::prelude::NextState<state::GameState>> next_state;
  // pause_game stops this clock, so resuming has to unpause it as well as ask for Gameplay.
  engine::prelude::ResMut<engine::time::VirtualTime> time;
  engine::prelude::MessageWriter<audio::PlaySfx> sfx;
  // The chosen speed; a change must also be passed to `time` with set_relative_speed, or the clock
  // keeps its old pace.
  engine::prelude::ResMut<state::GameSpeed> speed;
  engine::prelude::ResMut<visuals::vfx::Vfx> vfx;
  // Optional because the resource may not exist; its absence counts as inactive.
  std::optional<engine::prelude::Res<state::Autopilot>> autopilot;
  engine::prelude::ResMut<SellConfirm> sell_confirm;
  engine::prelude::Res<engine::time::RealTime> real_time;  // the sale confirmation's clock
  // The ability waiting for a map point; it stays armed until a cast, a second press or a build
  // choice clears it.
  engine::prelude::ResMut<AbilityTargeting> targeting;
  engine::prelude::Commands commands;
  LevelEntities level_entities;

  // The presence test comes first, since dereferencing an empty optional is undefined.
  bool autopilot_active() const { return autopilot && (*autopilot)->active; }
  // Pauses the virtual clock and asks for Paused.
  void pause_game();
  // Tears the running level down and sets up level `requested` (clamped to the last level).
  void start_level(std::size_t requested);
  // start_level, then Gameplay.
  void play_level(std::size_t level);
  // start_level with the current level, so the menu shows a fresh copy of it; then MainMenu.
  void quit_to_menu();
};

// The resources outside ActionContext that the dispatcher changes or reads.
struct UiResources {
  // Which menu page and settings tab show. Switching the page does not change the game state, so
  // the dispatcher handles both.
  engine::prelude::ResMut<screens::UiScreen> screen;
  engine::prelude::ResMut<save::GameSettings> settings;
  engine::prelude::ResMut<save::SaveData> save;
  engine::prelude::MessageWriter<engine::app::AppExit> exit;
  // The current state, while ActionContext::next_state only requests one; a request does not show
  // here at once.
  engine::prelude::Res<engine::prelude::State<state::GameState>> state;
  // Resolves the selected entity to its Tower, and so to a simulation id.
  engine::prelude::Query<const towers::Tower&> towers;
  engine::prelude::Query<engine::prelude::Entity, const towers::TurretTop&> turrets;
};

}  // namespace kestrune::ui

// Specialised out here because a template can only be specialised in a namespace that encloses its
// own. The list gives the field types in declaration order, so a field added, removed or moved is
// a change in both places.
template <>
struct engine::ecs::SystemParam<kestrune::ui::LevelEntities>
    : engine::ecs::ParamBundle<kestrune::ui::LevelEntities,
                               kestrune::ui::EntitiesWith<kestrune::map::MapTile>,
                               kestrune::ui::EntitiesWith<kestrune::visuals::vfx::VfxEntity>,
                               kestrune::ui::EntitiesWith<kestrune::visuals::particles::Particle>,
                               kestrune::ui::EntitiesWith<kestrune::enemies::Enemy>,
                               kestrune::ui::EntitiesWith<kestrune::enemies::DyingEnemy>,
                               kestrune::ui::EntitiesWith<kestrune::enemies::FloatingHealthBar>,
                               kestrune::ui::EntitiesWith<kestrune::enemies::FloatingHealthBarFill>,
                               kestrune::ui::EntitiesWith<kestrune::visuals::feedback::DamageNumber>,
                               kestrune::ui::EntitiesWith<kestrune::towers::Tower>,
                               kestrune::ui::EntitiesWith<kestrune::towers::TurretTop>,
                               kestrune::ui::EntitiesWith<kestrune::projectiles::Projectile>> {};

// Same order rule as above, with LevelEntities last as a nested bundle. The optional around
// Autopilot has to match the field.
template <>
struct engine::ecs::SystemParam<kestrune::ui::ActionContext>
    : engine::ecs::ParamBundle<
          kestrune::ui::ActionContext, engine::ecs::Res<kestrune::state::LoadedConfig>,
          engine::ecs::ResMut<kestrune::state::LevelState>, engine::ecs::ResMut<kestrune::map::MapGrid>,
          engine::ecs::ResMut<kr_sim::sim::Sim>, engine::ecs::ResMut<kestrune::sim_bridge::SimEntities>,
          engine::ecs::ResMut<kestrune::state::SelectedBuild>, engine::ecs::ResMut<kestrune::state::SelectedEntity>,
          engine::ecs::ResMut<engine::ecs::NextState<kestrune::state::GameState>>,
          engine::ecs::ResMut<engine::time::VirtualTime>, engine::ecs::MessageWriter<kestrune::audio::PlaySfx>,
          engine::ecs::ResMut<kestrune::state::GameSpeed>, engine::ecs::ResMut<kestrune::visuals::vfx::Vfx>,
          std::optional<engine::ecs::Res<kestrune::state::Autopilot>>,
          engine::ecs::ResMut<kestrune::ui::SellConfirm>, engine::ecs::Res<engine::time::RealTime>,
          engine::ecs::ResMut<kestrune::ui::AbilityTargeting>, engine::ecs::Commands, kestrune::ui::LevelEntities> {};

// Same order rule; the two queries come last, as in the struct.
template <>
struct engine::ecs::SystemParam<kestrune::ui::UiResources>
    : engine::ecs::ParamBundle<kestrune::ui::UiResources, engine::ecs::ResMut<kestrune::ui::screens::UiScreen>,
                               engine::ecs::ResMut<kestrune::save::GameSettings>,
                               engine::ecs::ResMut<kestrune::save::SaveData>,
                               engine::ecs::MessageWriter<engine::app::AppExit>,
                               engine::ecs::Res<engine::ecs::State<kestrune::state::GameState>>,
                               engine::ecs::Query<const kestrune::towers::Tower&>,
                               engine::ecs::Query<engine::ecs::Entity, const kestrune::towers::TurretTop&>> {};
