/*
 * Puts the whole game together on an App: engine services, game plugins, the starting state,
 * shared resources, system sets and finally the systems of each part. The caller hands over the
 * loaded config and save, and the options choose between a window, an offscreen target and no
 * renderer. Parts meet through resources, messages and the SimVisualsGroup sets, so the order
 * between systems is declared where they are added and not by the order of calls. A complete first
 * level is prepared even though the game opens in the main menu.
 */
#include "app/assemble.hpp"

#include "app/interface_surface.hpp"
#include "app/window_env.hpp"
#include "audio/event_sounds.hpp"
#include "audio/music.hpp"
#include "audio/setup_audio.hpp"
#include "audio/sfx.hpp"
#include "audio/sfx_limiter.hpp"
#include "audio/sfx_playback.hpp"
#include "autopilot/autopilot.hpp"
#include "balance_lab/balance_lab.hpp"
#include "debug_capture/debug_capture.hpp"
#include "enemies/register.hpp"
#include "engine/animation/animation_plugin.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/audio/audio_plugin.hpp"
#include "engine/prelude.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/scene/scene_plugin.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "engine/window/window_plugin.hpp"
#include "game_center/game_center_plugin.hpp"
#include "godmode/godmode.hpp"
#include "graphics/graphics_settings.hpp"
#include "graphics/theme_bloom.hpp"
#include "graphics/window_settings.hpp"
#include "input/register.hpp"
#include "map/map_grid.hpp"
#include "render_scale/render_scale.hpp"
#include "sim_bridge/sim_bridge.hpp"
#include "state/game_state.hpp"
#include "ui/actions/action_state.hpp"
#include "ui/juice/finale.hpp"
#include "ui/juice/hit_stop.hpp"
#include "ui/juice/register.hpp"
#include "ui/tutorial/register.hpp"
#include "ui/tutorial/tutorial.hpp"
#include "ui/mod/game_ui_plugin.hpp"
#include "visuals/ability_fx/register.hpp"
#include "visuals/ambient_life/register.hpp"
#include "visuals/animate/spin_bob.hpp"
#include "visuals/cinematics/cinematics.hpp"
#include "visuals/cinematics/register.hpp"
#include "visuals/environment/lighting.hpp"
#include "visuals/environment/pending.hpp"
#include "visuals/environment/register.hpp"
#include "visuals/landmarks/effects.hpp"
#include "visuals/level_fx/tick.hpp"
#include "visuals/mod/glow_cache.hpp"
#include "visuals/status_fx/status_fx.hpp"
#include "projectiles/projectile.hpp"
#include "towers/register.hpp"
#include "visuals/tower_fx/tower_fx.hpp"
#include "visuals/tower_models/register.hpp"
#include "visuals/vfx/mod/register.hpp"

namespace kestrune::app {

using namespace engine::prelude;
using sim_bridge::SimVisualsGroup;
using sim_bridge::SimVisualsSet;
using state::GameState;

// Builds the simulation, level state and HUD numbers for a run without a challenge. The save
// supplies codex and difficulty, and both go into the config or Sim as well as the LevelState, so
// the two descriptions of the run agree. The config pointer must not be null. The loaded config
// itself stays unchanged, because for_run yields a separate one for this run.
FirstRun first_run(const std::shared_ptr<const kr_sim::config::GameConfig>& config,
                   const save::SaveData& save) {
  const auto difficulty = static_cast<std::uint8_t>(save.difficulty);
  auto run =
      std::make_shared<const kr_sim::config::GameConfig>(config->for_run(save.codex, state::no_challenge));
  kr_sim::sim::Sim sim = kr_sim::sim::Sim::create(std::move(run), 0, difficulty);
  state::LevelState level{save.codex, 0, state::GameMode::campaign(), difficulty, state::no_challenge};
  // Read from the Sim before it is moved into the result, so the HUD shows the starting values the
  // simulation really uses.
  const state::HudStats hud{sim.lives, sim.max_lives, sim.gold, 0};
  return {std::move(sim), std::move(level), hud};
}

namespace {

// The engine's services; only the window and the asset folder differ from their defaults.
void add_engine_services(App& app, const std::filesystem::path& asset_root, const AssembleOptions& options) {
  app.add_plugins(HeadlessPlugins{});
  // First, so that the render stores share the game's asset folder.
  app.add_plugins(engine::assets::AssetPlugin{asset_root / "assets"});
  // A window needs both the window plugin and a renderer that draws to it, while offscreen needs
  // the renderer alone. Without either, the render asset stores and settings are still created, so
  // systems that ask for them find them although nothing is drawn.
  if (options.surface == Surface::Window) {
    app.add_plugins(engine::window::WindowPlugin{options.window},
                    engine::render::RenderPlugin{engine::render::RenderPlugin::Surface::Window});
  } else if (options.surface == Surface::Offscreen) {
    app.add_plugins(engine::render::RenderPlugin{engine::render::RenderPlugin::Surface::Offscreen});
  } else {
    engine::render::init_render_assets(app);
    app.init_resource<engine::render::RendererSettings>();
  }
  app.add_plugins(engine::ui::UiPlugin{}, engine::audio::AudioPlugin{}, engine::scene::ScenePlugin{},
                  engine::animation::AnimationPlugin{});
  // The second number is 2 / (120 + 1), the usual weight for a running average over 120 samples.
  // If the 120 changes, the 121 has to follow.
  app.add_plugins(FrameTimeDiagnosticsPlugin{120, 2.0 / 121.0});
  app.add_systems(Startup, system(attach_interface, "attach_interface"));
  // Has to come before the layout, so that the interface is laid out for this frame's target and
  // not the previous one.
  app.add_systems(PostUpdate, system(sync_ui_target, "sync_ui_target").before(engine::ui::UiSystems::Layout));
}

void add_game_plugins(App& app) {
  app.add_plugins(sim_bridge::SimBridgePlugin{}, GameCenterPlugin{}, ui::GameUiPlugin{},
                  debug_capture::DebugCapturePlugin{},
                  godmode::GodModePlugin{}, autopilot::AutopilotPlugin{}, balance_lab::BalanceLabPlugin{});
}

// Fills the App with the state that systems share. It moves the save out of data, so nothing may
// read data.save after this call.
void insert_shared_resources(App& app, StartupData& data, const AssembleOptions& options) {
  // Must come first: it reads the save, which is moved away a few lines below.
  FirstRun run = first_run(data.config, data.save);
  // The settings become a resource of their own, copied out before the save is moved. From then on
  // the two can differ, and sync_settings_into_save brings changes back.
  app.insert_resource(data.save.settings);
  app.insert_resource(std::move(data.save));
  // Shares the config as it was loaded. The Sim holds the one derived for its run, so the two are
  // different objects.
  app.insert_resource(state::LoadedConfig{data.config});
  app.insert_resource(std::move(run.sim));
  app.insert_resource(run.hud);
  app.insert_resource(std::move(run.level));
  app.insert_resource(state::WaveStatus{});
  app.insert_resource(state::GameSpeed{});
  app.insert_resource(state::FpsCounter{});
  app.insert_resource(state::SelectedBuild{});
  app.insert_resource(state::SelectedEntity{});
  app.insert_resource(state::HoverCell{});
  app.insert_resource(ui::SellConfirm{});
  app.insert_resource(options.modes);
  app.insert_resource(options.save_target);
  app.insert_resource(save::SaveWriteState{});
  app.insert_resource(map::MapGrid{});
  app.insert_resource(visuals::environment::LevelLoading{});
  app.init_resource<visuals::cinematics::Cinematics>();
  app.insert_resource(ui::juice::HitStop{});
  app.insert_resource(ui::juice::Finale{});
  app.insert_resource(ui::tutorial::Tutorial{});
}

// Registers the sound messages and limiter along with the systems that work with them. The
// stingers hang on entering Victory or GameOver, so they start once per change of state and not in
// each frame.
void add_audio(App& app) {
  app.add_message<audio::PlaySfx>().add_message<audio::PlaySfxAt>().init_resource<audio::SfxLimiter>();
  app.add_systems(OnEnter(GameState::Victory), system(audio::play_victory_stinger, "play_victory_stinger"));
  app.add_systems(OnEnter(GameState::GameOver), system(audio::play_defeat_stinger, "play_defeat_stinger"));
  // A group sets no order between its members, unlike the chains used further down. Nothing here
  // orders play_sfx against sim_events_to_sfx either.
  app.add_systems(Update,
                  group(system(audio::update_music, "update_music"), system(audio::play_sfx, "play_sfx")));
  app.add_systems(Startup, system(audio::setup_audio, "setup_audio"));
  // Belongs to the first group of the simulation visuals, so it runs before the second group and
  // the markers.
  app.add_systems(Update,
                  system(audio::sim_events_to_sfx, "sim_events_to_sfx").in_set(SimVisualsGroup::first));
}

void add_shell_systems(App& app) {
  input::register_input(app);
  app.add_systems(Startup, system(render_scale::setup_scene_view, "setup_scene_view"));
  app.add_systems(Update, system(render_scale::update_scene_view, "update_scene_view"));
  // Chained so that a hotkey pressed in this frame is applied in the same frame, before the focus
  // check runs.
  app.add_systems(Update, chain(system(graphics::fullscreen_hotkeys, "fullscreen_hotkeys"),
                                system(graphics::apply_fullscreen, "apply_fullscreen"),
                                system(graphics::pause_on_focus_loss, "pause_on_focus_loss")));
  // Both after the theme lighting, which sets the bloom and the suns they configure.
  app.init_resource<graphics::ThemeBloom>();
  app.add_systems(Update, system(graphics::apply_graphics_settings, "apply_graphics_settings")
                              .after(visuals::environment::apply_theme_lighting));
  app.add_systems(Update,
                  system(graphics::apply_vsync, "apply_vsync").after(visuals::environment::apply_theme_lighting));
  // Placed in the Last schedule so that any wait comes after the frame's updates and does not
  // delay them halfway through.
  app.add_systems(Last, system(graphics::limit_frame_rate, "limit_frame_rate"));
  // The order matters for saving: changed settings must reach the save data before write_save
  // looks at it, or they would miss that write.
  app.add_systems(Update, chain(system(save::sync_settings_into_save, "sync_settings_into_save"),
                                system(save::write_save, "write_save")));
}

// The presentation's sets: the groups of SimVisualsSet in their order.
void configure_sim_visuals(App& app) {
  // Each group is placed inside SimVisualsSet, so an order set against that set holds for all
  // three. Markers wait for the second group, which waits for the first, so markers also come
  // after the first without saying so.
  app.configure_sets(Update, set(SimVisualsGroup::first).in_set(SimVisualsSet{}));
  app.configure_sets(Update,
                     set(SimVisualsGroup::second).in_set(SimVisualsSet{}).after(SimVisualsGroup::first));
  app.configure_sets(Update,
                     set(SimVisualsGroup::markers).in_set(SimVisualsSet{}).after(SimVisualsGroup::second));
}

// Each register function adds its own part to the App. Only spin_and_bob and the glow cache are
// added directly here.
void add_visuals(App& app) {
  visuals::vfx::register_vfx(app);
  visuals::tower_models::register_tower_models(app);
  towers::register_towers(app);
  projectiles::register_projectiles(app);
  visuals::tower_fx::register_tower_fx(app);
  visuals::environment::register_environment(app);
  visuals::level_fx::register_level_fx(app);
  visuals::landmarks::register_landmarks(app);
  app.init_resource<visuals::GlowCache>();
  app.add_systems(Update, system(visuals::animate::spin_and_bob, "spin_and_bob"));
  enemies::register_enemies(app);
  visuals::ambient_life::register_ambient_life(app);
}

// Ability and status effects, the menu staging and the level intro.
void add_ability_fx(App& app) {
  visuals::status_fx::register_status_fx(app);
  visuals::ability_fx::register_ability_fx(app);
  visuals::cinematics::register_cinematics(app);
}

// Banners, hit-stop and the finale: no plugin registers them.
void add_juice(App& app) { ui::juice::register_juice(app); }

// The first battle's tutorial: no plugin registers it.
void add_tutorial(App& app) { ui::tutorial::register_tutorial(app); }

}  // namespace

// Takes data by value because its save is moved into the App, while the options are only read. The
// engine services come first, since the game plugins and register functions build on them. The
// save has left data once insert_shared_resources returns, so a new step that needs it has to read
// the resource instead.
void assemble_app(App& app, StartupData data, const AssembleOptions& options) {
  add_engine_services(app, data.asset_root, options);
  add_game_plugins(app);
  // The game opens in the menu, although the resources inserted next already hold a ready Sim and
  // level.
  app.init_state(GameState::MainMenu);
  insert_shared_resources(app, data, options);
  configure_sim_visuals(app);
  add_audio(app);
  add_shell_systems(app);
  add_visuals(app);
  add_ability_fx(app);
  add_juice(app);
  add_tutorial(app);
}

}  // namespace kestrune::app
