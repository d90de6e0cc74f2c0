/*
 * Drives the guide each frame, from input to visible overlay. Clicks, queued requests and keys
 * become one ordered list of actions, which is applied to a copy of the guide before the copy is
 * written back and the backdrop's display matched to it. Opening pauses the battle clock, and
 * paused_clock records whether the guide was the one to stop it, so closing restarts only a clock
 * that was running before. The panel is then rebuilt if dirty, and last the wheel scrolls the list
 * under the cursor.
 */
#include "ui/field_guide/guide_systems.hpp"

#include <algorithm>
#include <variant>
#include <vector>

#include "engine/ui/picking.hpp"
#include "ui/field_guide/guide_panel.hpp"
#include "ui/field_guide/roster.hpp"
#include "ui/mod/game_ui_plugin.hpp"
#include "ui/theme/nodes.hpp"
#include "ui/theme/palette.hpp"

namespace kestrune::ui::field_guide {

using namespace engine::prelude;
using namespace engine::ui;
using engine::input::KeyCode;
using state::GameState;

namespace {

constexpr float wheel_line_px = 48.0f;

// What applying the actions of one frame needs besides the guide itself.
struct ActionScope {
  GameState state;
  const kr_sim::config::GameConfig& config;
  std::size_t level;  // already clamped
  VirtualTime& clock;
};

// The page an opening without an enemy shows: a general page stays, an enemy of this level stays,
// anything else gives way to the level's first kind.
std::optional<GuidePage> opening_page(const std::optional<GuidePage>& current, const ActionScope& scope) {
  if (current && !std::holds_alternative<pages::Enemy>(*current)) return current;
  // Without levels there is no valid index to build a roster from, so an empty one stands in.
  const auto roster = scope.config.levels.empty() ? std::vector<LevelEnemyEntry>{}
                                                  : level_roster(scope.config, scope.level);
  if (current) {
    const std::size_t shown = std::get<pages::Enemy>(*current).enemy;
    if (std::any_of(roster.begin(), roster.end(), [&](const LevelEnemyEntry& e) { return e.enemy == shown; }))
      return current;
  }
  // The guide then opens without a chosen page.
  if (roster.empty()) return std::nullopt;
  return pages::Enemy{roster.front().enemy};
}

// Harmless to repeat: Escape and leaving gameplay can both ask for it in one frame, and the second
// call returns before touching the clock.
void close(FieldGuide& guide, const ActionScope& scope) {
  if (!guide.open) return;
  guide.open = false;
  if (!guide.paused_clock) return;
  guide.paused_clock = false;
  // The pause menu that took over keeps the battle frozen; Resume starts the clock again.
  if (scope.state != GameState::Paused) scope.clock.unpause();
}

// Opens the guide, or only swaps the page if it is open already. That early return protects
// paused_clock: setting it again would see the guide's own pause, store false and leave the battle
// frozen after closing.
void open_on(FieldGuide& guide, std::optional<GuidePage> page, const ActionScope& scope) {
  guide.page = std::move(page);
  guide.dirty = true;
  if (guide.open) return;
  guide.open = true;
  // Has to be read before pause(), which would make it false every time.
  guide.paused_clock = !scope.clock.is_paused();
  scope.clock.pause();
}

void apply(FieldGuide& guide, const GuideAction& action, const ActionScope& scope) {
  if (const auto* toggle = std::get_if<guide_action::Toggle>(&action)) {
    // Comes before the state check, so a plain toggle can close the guide in any state, while
    // opening needs Gameplay. A toggle with an enemy never closes; it jumps to that enemy's page.
    if (!toggle->enemy && guide.open) return close(guide, scope);
    if (scope.state != GameState::Gameplay) return;
    if (toggle->enemy) return open_on(guide, pages::Enemy{*toggle->enemy}, scope);
    return open_on(guide, opening_page(guide.page, scope), scope);
  }
  if (std::holds_alternative<guide_action::Close>(action)) return close(guide, scope);
  const GuidePage& page = std::get<guide_action::ShowPage>(action).page;
  // Choosing the page already shown causes no rebuild.
  if (guide.page != page) {
    guide.page = page;
    guide.dirty = true;
  }
}

}  // namespace

void spawn_guide_overlay(Commands commands) {
  Node backdrop = theme::full_window_node();
  backdrop.display = Display::None;
  backdrop.align_items = AlignItems::Center;
  backdrop.justify_content = JustifyContent::Center;
  Node panel = theme::column_node(14);
  panel.width = Val::px(1240);
  panel.height = Val::px(780);
  // Smaller windows shrink the panel: 1000 px of width allow 980 instead of 1240.
  panel.max_width = Val::percent(98);
  panel.max_height = Val::percent(96);
  panel.padding = UiRect::all(Val::px(20));
  commands
      .spawn(backdrop, BackgroundColor{theme::palette::overlay_backdrop}, Interaction::None,
             theme::BlocksWorldInput{}, GlobalZIndex{55}, GuideBackdrop{})
      .with_children([&](ChildBuilder& b) { theme::spawn_bundle(b, theme::panel(panel), GuidePanel{}); });
}

void handle_guide_actions(
    Query<const Interaction&, const UiAction&, Changed<Interaction>, Without<theme::Disabled>> buttons,
    std::optional<Res<engine::input::InputState>> input, Res<State<GameState>> state, Res<state::LevelState> level,
    Res<state::LoadedConfig> config, Res<kr_sim::sim::Sim> sim, ResMut<FieldGuide> guide,
    ResMut<VirtualTime> clock, Query<Node&, With<GuideBackdrop>> backdrops, Local<LastRun> last_run) {
  // Elapsed time running backwards gives away a restart of the same level, for example 42.0 last
  // frame and 0.1 now. The record is updated before any return, so the comparison is with the
  // previous run of this system.
  const bool new_run = sim->level_index != last_run->level || last_run->elapsed > sim->elapsed;
  *last_run = LastRun{sim->level_index, sim->elapsed};

  std::vector<GuideAction> actions;
  for (auto [interaction, action] : buttons)
    if (interaction == Interaction::Pressed)
      if (const auto* request = std::get_if<UiAction::FieldGuide>(&action.value)) actions.push_back(request->action);
  if (!guide.get().requests.empty()) {
    actions.insert(actions.end(), guide->requests.begin(), guide->requests.end());
    // Must happen before the guide is copied below, or writing the copy back would restore the
    // requests and they would be applied again.
    guide->requests.clear();
  }
  const auto pressed = [&](KeyCode key) { return input && (*input)->keys.just_pressed(key); };
  const bool in_gameplay = state->get() == GameState::Gameplay;
  if (in_gameplay && pressed(KeyCode::B)) actions.push_back(guide_action::Toggle{});
  // Tests the guide as it was before this frame's actions, none of which has been applied yet. The
  // automatic close goes in last, so it overrides a page or enemy asked for in the same frame.
  if (guide.get().open) {
    if (pressed(KeyCode::Escape)) actions.push_back(guide_action::Close{});
    if (!in_gameplay || new_run) actions.push_back(guide_action::Close{});
  }
  if (actions.empty()) return;

  const auto& loaded = **config;
  const std::size_t last_level = loaded.levels.empty() ? 0 : loaded.levels.size() - 1;
  const ActionScope scope{state->get(), loaded, std::min(level->level, last_level), *clock};
  // Only the guide is a copy; the clock in scope is the real one and is paused or resumed while
  // the actions are applied.
  FieldGuide next = guide.get();
  for (const GuideAction& action : actions) apply(next, action, scope);
  *guide = std::move(next);

  if (backdrops.count() != 1) return;
  const Display display = guide.get().open ? Display::Flex : Display::None;
  backdrops.for_each([display](Mut<Node> node) {
    if (node.get().display != display) node->display = display;
  });
}

void scroll_guide(Res<FieldGuide> guide, std::optional<Res<engine::input::InputState>> input, Res<UiContext> context,
                  Query<Entity, ScrollPosition&, const RelativeCursorPosition&, With<GuideScroll>> lists) {
  if (!guide->open || !input) return;
  float dy = 0.0f;
  // Line and pixel events add up in pixels: two lines and 10 px make 106.
  for (const engine::input::MouseWheel& w : (*input)->wheel)
    dy += w.unit == engine::input::ScrollUnit::Line ? w.y * wheel_line_px : w.y;
  if (dy == 0.0f) return;
  lists.for_each([&](Entity e, Mut<ScrollPosition> scroll, const RelativeCursorPosition& cursor) {
    if (!cursor.over) return;
    // A list that has no node in the UI tree has no layout to scroll within and is skipped.
    const UiTree::Id id = context->node(e);
    if (id == UiTree::none) return;
    // The sign flips because the offset grows downwards: a wheel y of -1 line gives a dy of -48
    // and moves the offset by +48.
    scroll.set_if_neq(scrolled(context->tree(), id, scroll.get(), {0.0f, -dy}));
  });
}

void FieldGuidePlugin::build(App& app) {
  app.init_resource<FieldGuide>();
  app.add_systems(Startup, system(spawn_guide_overlay, "spawn_guide_overlay").after(UiStartup::assets));
  // The order matters: the actions set open and dirty, and the rebuild reads them in the same
  // frame. Reversed, an opened guide would show its previous content for a frame.
  app.add_systems(Update, chain(system(handle_guide_actions, "handle_guide_actions"),
                                system(build_guide_panel, "build_guide_panel"),
                                system(scroll_guide, "scroll_guide"))
                              .after(UiChain::hotkeys));
}

}  // namespace kestrune::ui::field_guide
