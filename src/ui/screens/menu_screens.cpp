/*
 * Spawns the menu screens and scrolls the credits. spawn_menu_screens creates the vignette, the
 * main menu and the overlays in one go; the menu and the overlays built here start with
 * Display::None and wait for their root marker to be used to show them. The level select and
 * results overlays get only an empty content entity, marked so that its children can be filled in
 * and replaced later. The credits and pause overlays are complete from the start, and
 * scroll_credits afterwards moves the credits' body with the wheel.
 */
#include "ui/screens/menu_screens.hpp"

#include "engine/ui/interaction.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/picking.hpp"
#include "engine/ui/style.hpp"
#include "engine/ui/text.hpp"
#include "ui/settings/settings_screen.hpp"
#include "ui/theme/nodes.hpp"
#include "ui/theme/palette.hpp"

namespace kestrune::ui::screens {

using namespace engine::prelude;
using namespace engine::ui;
using namespace theme;

namespace {

using theme::palette::gold;
using theme::palette::parchment;
using theme::palette::muted;
using theme::palette::overlay_backdrop;

Node centred_column(float gap) {
  Node n = column_node(gap);
  n.align_items = AlignItems::Center;
  return n;
}

// The common frame of the overlays: the whole window, dimmed, content centred, hidden at first.
template <class Marker>
EntityCommands spawn_overlay(Commands& commands, Marker marker) {
  // Interaction and BlocksWorldInput go on the full-window root, not on the panel, so the dimmed
  // area around the panel is covered too. The marker is the handle by which the overlay is found
  // later.
  Node n = full_window_node();
  n.align_items = AlignItems::Center;
  n.justify_content = JustifyContent::Center;
  n.display = Display::None;
  return commands.spawn(n, marker, BackgroundColor{overlay_backdrop}, Interaction::None,
                        BlocksWorldInput{}, GlobalZIndex{10});
}

void spawn_vignette(Commands& commands) {
  RadialGradient gradient;
  gradient.stops = {ColorStop{Color::transparent(), Val::percent(55)},
                    ColorStop{Color::srgb(0.02f, 0.01f, 0.0f, 0.42f), Val::percent(100)}};
  // Lies far below the overlays' index of 10, and is ignored by picking, since a full-window node
  // would otherwise sit in the way of the pointer.
  commands.spawn(full_window_node(), BackgroundGradient{{gradient}}, Pickable::ignore(), GlobalZIndex{-20});
}

// Does not use spawn_overlay: the menu takes the left 55 percent of the window and leaves the rest
// undimmed and open to view.
void spawn_main_menu(Commands& commands, const UiAssets& assets) {
  Node n = column_node(14);
  n.position_type = PositionType::Absolute;
  n.left = n.top = n.bottom = Val::px(0);
  n.width = Val::percent(55);
  n.justify_content = JustifyContent::Center;
  n.padding.left = Val::px(80);
  n.display = Display::None;
  LinearGradient fade;
  // A quarter turn in radians. Along that direction the dark tint falls from 0.85 through 0.55 to
  // nothing, so the menu's area ends without a hard edge.
  fade.angle = 3.14159265358979f / 2;
  const Color dark = Color::srgb(0.02f, 0.015f, 0.01f);
  fade.stops = {ColorStop{with_alpha(dark, 0.85f), Val::percent(0)}, ColorStop{with_alpha(dark, 0.55f), Val::percent(45)},
                ColorStop{with_alpha(dark, 0.0f), Val::percent(100)}};
  commands.spawn(n, MainMenuRoot{}, BackgroundGradient{{fade}}, Interaction::None, BlocksWorldInput{})
      .with_children([&](ChildBuilder& menu) {
        spawn_text(menu, "OSTRA", assets.heavy_font, 76, gold).insert(TextShadow{});
        auto vane = spawn_text(menu, "VANE", assets.heavy_font, 76, parchment);
        Node pulled_up;
        // Outweighs the column's gap of 14 px, so the second title line moves up by 10 px in all
        // and the two words read as one title.
        pulled_up.margin.top = Val::px(-24);
        vane.insert(TextShadow{}, pulled_up);
        Node spacer;
        spacer.height = Val::px(24);
        menu.spawn(spacer);
        menu_button(menu, UiAction::OpenLevelSelect{}, ButtonKind::Primary, "Campaign", assets, 280);
        menu_button(menu, UiAction::OpenSettings{}, ButtonKind::Secondary, "Settings", assets, 280);
        menu_button(menu, UiAction::OpenCredits{}, ButtonKind::Secondary, "Credits", assets, 280);
        menu_button(menu, UiAction::Quit{}, ButtonKind::Secondary, "Quit", assets, 280);
      });
}

// The panel is capped at 85 percent of the window's height, and only the body between title and
// button gives way when the text is longer than that.
void spawn_credits(Commands& commands, const UiAssets& assets) {
  Node frame = centred_column(16);
  frame.width = Val::px(620);
  frame.max_height = Val::percent(85);
  frame.padding = UiRect::all(Val::px(28));
  frame.overflow = Overflow{OverflowAxis::Visible, OverflowAxis::Clip};
  spawn_overlay(commands, CreditsRoot{}).with_children([&](ChildBuilder& root) {
    spawn_bundle(root, panel(frame)).with_children([&](ChildBuilder& p) {
      spawn_text(p, "Credits", assets.title_font, 32, gold);
      // The body scrolls inside the panel, so "Back" stays within reach below it.
      Node body = centred_column(0);
      // A flex item does not shrink below its content by default. With the minimum at 0 and
      // shrinking allowed, the body takes the height that is left and the rest of the text
      // overflows into the scroll area.
      body.min_height = Val::px(0);
      body.flex_shrink = 1;
      body.overflow = Overflow::scroll_y();
      // scroll_credits asks for ScrollPosition, RelativeCursorPosition and CreditsScroll together;
      // without any one of them the body would no longer match its query.
      p.spawn(body, ScrollPosition{}, CreditsScroll{}, RelativeCursorPosition{}).with_children([&](ChildBuilder& b) {
        spawn_bundle(b, text_bundle(credits_text(), assets.body_font, 13, muted), Node{},
                     TextBlock{engine::text::TextAlign::Center, true});
      });
      menu_button(p, UiAction::BackToMenu{}, ButtonKind::Secondary, "Back", assets, 200);
    });
  });
}

// The pause menu's actions overlap with those of other screens: Settings and Main Menu send the
// same actions as the main menu's and the credits' buttons.
void spawn_pause(Commands& commands, const UiAssets& assets) {
  Node frame = centred_column(12);
  frame.width = Val::px(360);
  frame.padding = UiRect::all(Val::px(28));
  spawn_overlay(commands, PauseRoot{}).with_children([&](ChildBuilder& root) {
    spawn_bundle(root, panel(frame)).with_children([&](ChildBuilder& p) {
      spawn_text(p, "Paused", assets.title_font, 34, gold);
      Node spacer;
      spacer.height = Val::px(6);
      p.spawn(spacer);
      menu_button(p, UiAction::Resume{}, ButtonKind::Primary, "Resume", assets, 260);
      menu_button(p, UiAction::RestartLevel{}, ButtonKind::Secondary, "Restart Level", assets, 260).insert(NotInRun{});
      menu_button(p, UiAction::OpenSettings{}, ButtonKind::Secondary, "Settings", assets, 260);
      menu_button(p, UiAction::OpenLevelSelect{}, ButtonKind::Secondary, "Level Select", assets, 260)
          .insert(NotInRun{});
      menu_button(p, UiAction::BackToMenu{}, ButtonKind::Secondary, "Main Menu", assets, 260);
    });
  });
}

void spawn_results_frame(Commands& commands) {
  Node frame = centred_column(14);
  frame.width = Val::px(460);
  frame.padding = UiRect::all(Val::px(30));
  // The panel is left empty; show_results fills the entity marked ResultContent when a run ends.
  spawn_overlay(commands, ResultRoot{}).with_children(
      [&](ChildBuilder& root) { spawn_bundle(root, panel(frame), ResultContent{}); });
}

}  // namespace

ButtonBundle menu_button_bundle(UiAction action, ButtonKind kind, float width) {
  Node n;
  n.width = Val::px(width);
  n.padding = UiRect::axes(Val::px(20), Val::px(12));
  return button(std::move(action), kind, n);
}

// Adds up the wheel events first, then applies the sum once to the body under the cursor.
void scroll_credits(Res<engine::input::InputState> input, Res<UiContext> context,
                    Query<Entity, ScrollPosition&, const RelativeCursorPosition&, With<CreditsScroll>> bodies) {
  if (input->wheel.empty()) return;
  glm::vec2 delta{0};
  for (const engine::input::MouseWheel& w : input->wheel) {
    const float unit = w.unit == engine::input::ScrollUnit::Line ? 48.0f : 1.0f;
    // Subtracted because the offset grows as the content moves up: two lines of y = -2 in total
    // give 0 - (-2 * 48) = 96 px further down. Pixel events count as they are.
    delta -= glm::vec2(w.x, w.y) * unit;
  }
  bodies.for_each([&](Entity e, Mut<ScrollPosition> scroll, const RelativeCursorPosition& cursor) {
    if (!cursor.over) return;
    const UiTree::Id id = context->node(e);
    // An entity without a node in the layout tree has no sizes to scroll by, so it is skipped.
    if (id == UiTree::none) return;
    // Writes only if the position really changes.
    scroll.set_if_neq(scrolled(context->tree(), id, scroll.get(), delta));
  });
}

// Must run once: a second call would spawn every root again, and the systems that fill the content
// entities do nothing unless they find exactly one.
void spawn_menu_screens(Res<UiAssets> assets, Commands commands) {
  spawn_vignette(commands);
  spawn_main_menu(commands, *assets);
  Node content = centred_column(10);
  spawn_overlay(commands, LevelSelectRoot{}).with_children(
      [&](ChildBuilder& root) { root.spawn(content, LevelSelectContent{}); });
  spawn_credits(commands, *assets);
  settings::spawn_settings_screen(commands, *assets);
  spawn_pause(commands, *assets);
  spawn_results_frame(commands);
}

}  // namespace kestrune::ui::screens
