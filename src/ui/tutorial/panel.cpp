/*
 * Builds, hides and removes the tutorial's panel and takes its highlights off. Spawning, clearing
 * and despawning are queued through the Commands that run_tutorial passes in, while
 * show_tutorial_panel is a system of its own and writes the node's display directly.
 */
#include "ui/tutorial/tutorial.hpp"

#include "engine/ui/interaction.hpp"
#include "engine/ui/node.hpp"
#include "ui/theme/builders.hpp"
#include "ui/theme/nodes.hpp"
#include "ui/theme/palette.hpp"

namespace kestrune::ui::tutorial {

using namespace engine::prelude;
using engine::render::Color;
using engine::ui::Val;

const char* step_text(std::uint8_t step) {
  static constexpr const char* texts[] = {
      "Look around: drag the map, or slide two fingers on a trackpad. Scroll or pinch to zoom.",
      "Choose a tower: click the Arbalest below, or press 1.",
      "Click a glowing square beside the road to build it there.",
      "When you are ready, start the first wave.",
      "Click one of your towers to see its reach, and upgrade it with the gold you win.",
      "Press B for the field guide: it tells you what every enemy is weak to. Good luck, commander!",
  };
  // Steps from 6 up, not_running (255) among them, get an empty text instead of a read past the
  // array. The limit has to change together with the number of texts.
  return step < 6 ? texts[step] : "";
}

Entity spawn_tutorial_panel(Commands& commands, const theme::UiAssets& assets, std::uint8_t step) {
  engine::ui::Node root;
  root.position_type = engine::ui::PositionType::Absolute;
  // Pinning both sides stretches the root over the full width, which lets justify_content centre
  // the frame in it.
  root.left = root.right = Val::px(0);
  root.top = Val::px(150);
  root.justify_content = engine::ui::JustifyContent::Center;
  engine::ui::Node frame = theme::row_node(16);
  frame.max_width = Val::px(560);
  frame.padding = engine::ui::UiRect::px(18, 18, 12, 12);
  frame.align_items = engine::ui::AlignItems::Center;
  engine::ui::Node skip;
  skip.padding = engine::ui::UiRect::px(8, 8, 4, 4);
  // When space is short the step text gives way, not the skip button.
  skip.flex_shrink = 0;
  Entity text = Entity::placeholder();
  // The root spans the whole width, so it ignores the pointer; otherwise it would get in the way
  // of what lies beneath it.
  commands.spawn(TutorialPanel{}, root, engine::ui::GlobalZIndex{20}, engine::ui::Pickable::ignore())
      .with_children([&](ChildBuilder& r) {
        theme::spawn_bundle(r, theme::panel(frame)).with_children([&](ChildBuilder& p) {
          // The id is carried out through the captured reference, replacing the placeholder before
          // the function returns it.
          text = theme::spawn_bundle(p, theme::text_bundle(step_text(step), assets.bold_font, 15, theme::palette::parchment),
                                     engine::ui::Node{}, TutorialText{})
                     .id();
          theme::spawn_bundle(p, theme::button(UiAction{UiAction::SkipTutorial{}}, theme::ButtonKind::Ghost, skip))
              .with_children([&](ChildBuilder& b) {
                theme::spawn_text(b, "Skip tutorial", assets.body_font, 12,
                                  theme::with_alpha(Color::srgb(0.95f, 0.76f, 0.36f), 0.8f));
              });
        });
      });
  return text;
}

void clear_tutorial_highlights(Commands& commands, const HighlightQuery& highlights, const OutlineQuery& outlines) {
  for (Entity e : highlights) {
    commands.entity(e).remove<hud::TutorialHighlight>();
    if (const engine::ui::Outline* outline = outlines.get(e)) {
      // The query is read-only, so a changed copy is inserted over the old outline. Width and
      // offset survive, and pulse_tutorial_highlight colours the outline again if the node is
      // highlighted later.
      engine::ui::Outline cleared = *outline;
      cleared.color = Color::transparent();
      commands.entity(e).insert(cleared);
    }
  }
}

void despawn_tutorial_panel(Commands& commands, const Query<Entity, With<TutorialPanel>>& panels,
                            const HighlightQuery& highlights, const OutlineQuery& outlines) {
  // With no panel and no highlight both steps do nothing, so this may be called at any time.
  for (Entity e : panels) commands.entity(e).despawn_recursive();
  clear_tutorial_highlights(commands, highlights, outlines);
}

void show_tutorial_panel(Res<State<state::GameState>> game_state, Query<engine::ui::Node&, With<TutorialPanel>> panels) {
  const auto wanted = game_state->get() == state::GameState::Paused ? engine::ui::Display::None : engine::ui::Display::Flex;
  panels.for_each([wanted](Mut<engine::ui::Node> node) {
    // The display is compared before it is written, so a frame without a change of state leaves
    // the node untouched.
    if (node.get().display != wanted) node->display = wanted;
  });
}

}  // namespace kestrune::ui::tutorial
