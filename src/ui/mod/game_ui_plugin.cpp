/*
 * Assembles the interface by creating its shared resources, ordering the start-up and per-frame
 * slots, and registering the systems that fill them. At start-up the assets load before the menu,
 * HUD and loading nodes are spawned. In each Update the chain runs from scale and input through
 * screens and HUD to button styling. The loading screen, the curtain and the window reveal stand
 * outside that chain and are tied together by WorldReady and the render probe, while the field
 * guide, synergy, codex and gauntlet come as plugins of their own.
 */
#include "ui/mod/game_ui_plugin.hpp"

#include <array>

#include "engine/ui/ui_plugin.hpp"
#include "game_center/victory_systems.hpp"
#include "ui/actions/action_state.hpp"
#include "ui/actions/handlers.hpp"
#include "ui/codex/codex_systems.hpp"
#include "ui/field_guide/guide_systems.hpp"
#include "ui/hud/ability_bar.hpp"
#include "ui/hud/boss_bar.hpp"
#include "ui/hud/branches.hpp"
#include "ui/hud/build_cards.hpp"
#include "ui/hud/spawn_hud.hpp"
#include "ui/hud/texts.hpp"
#include "ui/hud/twists.hpp"
#include "ui/hud/wave_preview.hpp"
#include "ui/mod/render_ready.hpp"
#include "ui/gauntlet/gauntlet.hpp"
#include "ui/loading/loading_screen.hpp"
#include "ui/screens/level_select.hpp"
#include "ui/screens/menu_screens.hpp"
#include "ui/screens/results.hpp"
#include "ui/screens/screen_roots.hpp"
#include "ui/screens/ui_screen.hpp"
#include "ui/settings/settings_systems.hpp"
#include "ui/synergy/synergy_plugin.hpp"
#include "ui/theme/theme_systems.hpp"
#include "ui/theme/ui_assets.hpp"

namespace kestrune::ui {

using namespace engine::prelude;

namespace {

// The order of this array is what sets the frame order; a slot added to UiChain but not listed
// here would have no place in the chain.
void configure_chain(App& app) {
  constexpr std::array slots = {
      UiChain::scale,        UiChain::pointer,        UiChain::clicks,      UiChain::hotkeys,
      UiChain::hover_scale,  UiChain::screen_roots,   UiChain::level_select, UiChain::results,
      UiChain::setting_values, UiChain::hud_texts,    UiChain::build_cards, UiChain::wave_preview,
      UiChain::boss_bar,     UiChain::loadout,        UiChain::twists,      UiChain::tooltip,
      UiChain::branches,     UiChain::upgrade_button, UiChain::ability_bar, UiChain::style};
  // Starts at 1 because each slot is tied to the one before it: 20 slots give 19 links, and so one
  // unbroken line from scale to style.
  for (std::size_t i = 1; i < slots.size(); ++i)
    app.configure_sets(Update, set(slots[i]).after(slots[i - 1]));
  // The spawning systems use the fonts in UiAssets, so that resource has to be loaded first.
  app.configure_sets(Startup, set(UiStartup::screens).after(UiStartup::assets));
}

}  // namespace

void GameUiPlugin::build(App& app) {
  // init_resource gives these three their default values before any system runs.
  app.init_resource<screens::UiScreen>();
  app.init_resource<theme::PointerOverUi>();
  app.init_resource<AbilityTargeting>();
  add_victory_recording(app);
  configure_chain(app);

  app.add_systems(Startup, system(theme::load_ui_assets, "load_ui_assets").in_set(UiStartup::assets));
  app.add_systems(Update, system(theme::update_ui_scale, "update_ui_scale").in_set(UiChain::scale));
  app.add_systems(Update,
                  system(theme::track_pointer_over_ui, "track_pointer_over_ui").in_set(UiChain::pointer));
  // Input is handled ahead of the screen and HUD slots, so what a click or hotkey changes directly
  // can show in the same frame.
  app.add_systems(Update, system(handle_button_clicks, "handle_button_clicks").in_set(UiChain::clicks));
  app.add_systems(Update, system(handle_hotkeys, "handle_hotkeys").in_set(UiChain::hotkeys));
  app.add_systems(Update,
                  system(theme::animate_hover_scale, "animate_hover_scale").in_set(UiChain::hover_scale));
  // All three spawners share one slot, so before() and after() settle their order: menu screens,
  // then the HUD, then the loading screen.
  app.add_systems(Startup, system(screens::spawn_menu_screens, "spawn_menu_screens")
                               .in_set(UiStartup::screens)
                               .before(hud::setup_hud));
  app.add_systems(Startup, system(hud::setup_hud, "setup_hud").in_set(UiStartup::screens));
  app.add_systems(Startup, system(loading::spawn_loading_screen, "spawn_loading_screen")
                               .in_set(UiStartup::screens)
                               .after(hud::setup_hud));
  // Joins no slot, so its order against the chain is left open; it must not rely on a chain system
  // having run in the same frame.
  app.add_systems(Update, system(loading::update_loading_screen, "update_loading_screen"));
  // Before the layout, so the curtain is drawn opaque in the very frame the old world goes.
  app.add_systems(PostUpdate, system(loading::fade_world_curtain, "fade_world_curtain")
                                  .before(engine::ui::UiSystems::Layout));
  app.add_systems(Update, system(screens::show_screen_roots, "show_screen_roots").in_set(UiChain::screen_roots));
  app.add_systems(Update,
                  system(screens::refresh_level_select, "refresh_level_select").in_set(UiChain::level_select));
  app.add_systems(Update, system(screens::show_results, "show_results").in_set(UiChain::results));
  // The hint and the credits scroll are likewise free of the chain.
  app.add_systems(Update, system(screens::update_challenge_hint, "update_challenge_hint"));
  app.add_systems(Update, system(screens::scroll_credits, "scroll_credits"));
  app.add_systems(Update, system(settings::update_setting_values, "update_setting_values")
                              .in_set(UiChain::setting_values));
  // After the clicks, so a chosen tab shows in the frame of the click.
  app.add_systems(Update,
                  system(settings::update_settings_tabs, "update_settings_tabs").after(UiChain::screen_roots));
  app.add_systems(Update, system(settings::show_setting_help, "show_setting_help"));
  app.add_systems(Update, system(hud::update_hud_texts, "update_hud_texts").in_set(UiChain::hud_texts));
  app.add_systems(Update, system(hud::update_build_cards, "update_build_cards").in_set(UiChain::build_cards));
  app.add_systems(Update, system(hud::update_wave_preview, "update_wave_preview").in_set(UiChain::wave_preview));
  // Registration order has no say here: this system is added before the boss bar, yet its slot
  // runs after the tooltip's.
  app.add_systems(Update, system(hud::update_branch_choices, "update_branch_choices").in_set(UiChain::branches));
  app.add_systems(Update,
                  system(hud::toggle_upgrade_button, "toggle_upgrade_button").in_set(UiChain::upgrade_button));
  app.add_systems(Update, system(hud::update_boss_bar, "update_boss_bar").in_set(UiChain::boss_bar));
  app.add_systems(Update, system(hud::update_twist_text, "update_twist_text").in_set(UiChain::twists));
  // The loadout slot precedes the tooltip and ability bar slots, so those two see the abilities
  // already synced.
  app.add_systems(Update, system(hud::sync_ability_loadout, "sync_ability_loadout").in_set(UiChain::loadout));
  app.add_systems(Update,
                  system(hud::update_build_card_tooltip, "update_build_card_tooltip").in_set(UiChain::tooltip));
  app.add_systems(Update, system(hud::update_ability_bar, "update_ability_bar").in_set(UiChain::ability_bar));
  // Styling comes last, after the other slots have made their changes to the buttons.
  app.add_systems(Update, system(theme::style_buttons, "style_buttons").in_set(UiChain::style));

  app.add_systems(Last, system(reveal_window, "reveal_window"));
  // Also creates WorldReady, which both loading systems take as a required resource; without this
  // call they would have nothing to read or write.
  add_render_ready_probe(app);
  app.add_plugins(field_guide::FieldGuidePlugin{});
  app.add_plugins(synergy::SynergyPlugin{});
  app.add_plugins(codex::CodexPlugin{}, gauntlet::GauntletPlugin{});
}

}  // namespace kestrune::ui
