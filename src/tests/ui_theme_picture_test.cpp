/*
 * Draws a sheet of themed buttons on an offscreen GPU and checks the colours and sizes that reach
 * the pixels. spawn_sheet puts one row per kind and one button per state on a panel;
 * hold_interactions then forces the hovered and pressed states each frame, since no pointer does.
 * The test finds each button again through its SheetButton tag and samples a few pixels of it.
 * Apart from the disabled grey and the red of the primary kind, colours are compared between
 * states or with their surroundings, not with fixed values.
 */
#include <gtest/gtest.h>

#include <array>

#include "game_picture_fixture.hpp"
#include "ui/mod/game_ui_plugin.hpp"
#include "ui/theme/builders.hpp"
#include "ui/theme/nodes.hpp"

namespace kestrune::ui::theme {
namespace {

using namespace engine::prelude;
using engine::ui::Interaction;
using engine::ui::Node;

// The interaction a button of the sheet shows, whatever the pointer does.
struct HeldInteraction {
  Interaction state = Interaction::None;
};

// After the pointer's update and before the interface reads it, so the styling sees the held state.
void hold_interactions(Query<Interaction&, const HeldInteraction&> buttons) {
  buttons.for_each([](Mut<Interaction> interaction, const HeldInteraction& held) { interaction.set_if_neq(held.state); });
}

constexpr std::array<ButtonKind, 3> kinds = {ButtonKind::Primary, ButtonKind::Secondary, ButtonKind::Ghost};
constexpr std::array<const char*, 3> kind_names = {"Primary", "Secondary", "Ghost"};
// The position is the state's number: spawn_sheet tests for 1, 2 and 3, and the picture test
// unpacks its results in this order, so a new order has to be carried into both.
constexpr std::array<const char*, 4> state_names = {"Normal", "Hovered", "Pressed", "Disabled"};

// The sheet's button of a kind and state.
struct SheetButton {
  std::size_t kind = 0, state = 0;
};

// A panel holding one row per button kind, one button per state, over a plain backdrop above
// every screen.
void spawn_sheet(Commands commands, Res<UiAssets> ui_assets) {
  const UiAssets& assets = *ui_assets;
  Node backdrop = full_window_node();
  backdrop.align_items = engine::ui::AlignItems::Center;
  backdrop.justify_content = engine::ui::JustifyContent::Center;
  Node frame = column_node(18);
  frame.padding = engine::ui::UiRect::all(engine::ui::Val::px(28));
  commands.spawn(backdrop, engine::ui::BackgroundColor{Color::srgb(0.32f, 0.34f, 0.38f)}, engine::ui::GlobalZIndex{1000})
      .with_children([&](ChildBuilder& root) {
        spawn_bundle(root, panel(frame)).with_children([&](ChildBuilder& p) {
          spawn_text(p, "Panel and buttons", assets.title_font, 22, Color::srgb(0.95f, 0.77f, 0.36f));
          for (std::size_t k = 0; k < kinds.size(); ++k) {
            p.spawn(row_node(16)).with_children([&](ChildBuilder& row) {
              Node label = row_node();
              label.width = engine::ui::Val::px(110);
              label.align_items = engine::ui::AlignItems::Center;
              row.spawn(label).with_children([&](ChildBuilder& l) {
                spawn_text(l, kind_names[k], assets.bold_font, 15, Color::srgb(0.66f, 0.61f, 0.53f));
              });
              for (std::size_t s = 0; s < state_names.size(); ++s) {
                // Every button gets the same box, so the size ratios measured later come from the
                // hover scale alone.
                Node box;
                box.width = engine::ui::Val::px(170);
                box.height = engine::ui::Val::px(56);
                auto b = spawn_bundle(row, button(UiAction::ContinueRun{0}, kinds[k], box), SheetButton{k, s});
                if (s == 1) b.insert(HeldInteraction{Interaction::Hovered});
                if (s == 2) b.insert(HeldInteraction{Interaction::Pressed});
                if (s == 3) b.insert(Disabled{});
                b.with_children([&](ChildBuilder& c) {
                  spawn_text(c, state_names[s], assets.bold_font, 16, Color::srgb(0.93f, 0.89f, 0.82f));
                });
              }
            });
          }
        });
      });
}

TEST(ThemePicture, PanelAndTheThreeButtonKindsInEveryState) {
  testing::GamePicture picture({1280, 720});
  if (!picture.has_gpu()) GTEST_SKIP() << "no offscreen GPU context";
  picture.game.add_systems(Update, system(hold_interactions, "hold_interactions").before(UiChain::clicks));
  // A frame runs before the sheet is spawned, because spawn_sheet needs UiAssets to be in the
  // world.
  picture.frame();
  engine::ecs::run_system_once(picture.world(), spawn_sheet);
  // Enough frames for the hover scale to settle.
  const auto pixels = picture.draw(16);
  picture.keep("theme_buttons_1280", pixels);

  struct Seen {
    glm::ivec3 top, bottom;  // a fifth of the height from each edge, near the left end
    glm::vec2 size;
    glm::ivec3 beside;  // the panel just left of the button, at the height of `top`
  };
  // Starts at zero, so a button the query does not find fails the size ratios below: 0 over a
  // width is 0, and a width over 0 is infinite.
  std::array<std::array<Seen, 4>, 3> seen{};
  QueryState<const SheetButton&, const engine::ui::ComputedNode&> buttons(picture.world());
  for (auto [b, node] : buttons.query(picture.world())) {
    const glm::vec2 size = node.max - node.min;
    // The samples keep to the left end, away from the centred label. A button at (200, 100) of 100
    // x 40 pixels is read at x 212 and at y 108 and 132, and the panel beside it at x 195.
    const auto x = static_cast<std::uint32_t>(node.min.x + 0.12f * size.x);
    const auto y0 = static_cast<std::uint32_t>(node.min.y + 0.2f * size.y);
    const auto y1 = static_cast<std::uint32_t>(node.min.y + 0.8f * size.y);
    seen[b.kind][b.state] = {picture.at(pixels, x, y0), picture.at(pixels, x, y1), size,
                             picture.at(pixels, static_cast<std::uint32_t>(node.min.x - 5), y0)};
  }
  const auto sum = [](glm::ivec3 c) { return c.x + c.y + c.z; };
  const auto near = [](glm::ivec3 a, glm::ivec3 b, int tolerance) {
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance && std::abs(a.z - b.z) <= tolerance;
  };
  const glm::ivec3 grey_top = seen[0][3].top;
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    const auto& [normal, hovered, pressed, disabled] = seen[k];
    const std::string kind = kind_names[k];
    EXPECT_GT(sum(hovered.top), sum(normal.top) + 10) << kind << ": hovered is lighter";
    EXPECT_GT(sum(hovered.bottom), sum(normal.bottom) + 10) << kind << ": hovered is lighter";
    // The node's rectangle includes the scale, so 1.04 and 0.97 show up as width ratios; the
    // tolerance leaves room for an ease that has not quite ended.
    EXPECT_NEAR(hovered.size.x / normal.size.x, 1.04f, 0.01f) << kind << ": hovered grows";
    EXPECT_NEAR(pressed.size.x / normal.size.x, 0.97f, 0.01f) << kind << ": pressed shrinks";
    EXPECT_NEAR(disabled.size.x / normal.size.x, 1.0f, 0.005f) << kind;
    EXPECT_TRUE(near(disabled.top, grey_top, 3)) << kind << ": every kind greys alike";
    // A resting ghost has no visible fill, so its samples measure the panel and say nothing about
    // a gradient.
    if (kinds[k] == ButtonKind::Ghost) {
      EXPECT_TRUE(near(normal.top, normal.beside, 4)) << "a ghost at rest shows the panel through";
      continue;
    }
    // Lighter at the top at rest; pressed, the gradient turns over.
    EXPECT_GT(sum(normal.top), sum(normal.bottom)) << kind;
    EXPECT_LT(sum(pressed.top), sum(pressed.bottom)) << kind;
    EXPECT_FALSE(near(normal.top, normal.beside, 8)) << kind << ": opaque";
  }
  EXPECT_GT(seen[0][0].top.x, seen[0][0].top.y + 50) << "primary is red";
  // The disabled top colour 0.16, 0.15, 0.14 times 255 is 41, 38, 36. The sample lies a fifth of
  // the way down towards a darker bottom, which the tolerance of 8 allows for.
  EXPECT_TRUE(near(grey_top, glm::ivec3(41, 38, 36), 8)) << grey_top.x << "," << grey_top.y << "," << grey_top.z;
  // The panel is dark over the lighter backdrop.
  EXPECT_LT(sum(seen[1][0].beside), sum(picture.at(pixels, 5, 5)) - 100);
}

}  // namespace
}  // namespace kestrune::ui::theme
