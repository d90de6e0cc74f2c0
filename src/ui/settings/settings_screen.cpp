/*
 * Builds the settings overlay as a tree of interface nodes: a hidden full-window root, a framed
 * panel, then the title, tab buttons, three tab bodies, help bar and closing buttons. Nothing here
 * reads the settings or reacts to a press. Setting buttons carry an action with their key and
 * delta, and marker components name the tabs, value texts and help line, which the settings
 * systems then find and update. All three bodies are spawned together, and switching tabs only
 * changes which one is displayed.
 */
#include "ui/settings/settings_screen.hpp"

#include <cctype>
#include <string>

#include "engine/ui/interaction.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/style.hpp"
#include "ui/screens/menu_screens.hpp"
#include "ui/theme/nodes.hpp"
#include "ui/theme/palette.hpp"

namespace kestrune::ui::settings {

using namespace engine::prelude;
using namespace engine::ui;
using namespace theme;

namespace {

using theme::palette::gold;
using theme::palette::parchment;
using theme::palette::muted;
using theme::palette::bronze;
using theme::palette::overlay_backdrop;

Node sized(float width, float height) {
  Node n;
  n.width = Val::px(width);
  n.height = Val::px(height);
  return n;
}

std::string capitals(std::string_view title) {
  std::string out(title);
  // toupper is undefined for negative char values, hence the cast. It works on single bytes, which
  // suits the plain ASCII titles used here.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

Node tab_body(SettingsTab tab, Val width) {
  Node n = column_node(tab == 0 ? 14 : 0);
  n.width = width;
  // The three bodies share this minimum height, so a tab with few rows does not shrink the panel
  // below it.
  n.min_height = Val::px(336);
  // Graphics starts visible, matching the initial settings_tab of 0; update_settings_tabs takes
  // over from there.
  if (tab != 0) n.display = Display::None;
  return n;
}

void spawn_title(ChildBuilder& panel, const UiAssets& assets) {
  Node title = row_node(10);
  title.align_items = AlignItems::Center;
  panel.spawn(title).with_children([&](ChildBuilder& row) {
    spawn_icon(row, assets, "settings", 28, gold);
    spawn_text(row, "Settings", assets.title_font, 30, gold);
  });
}

void spawn_tabs(ChildBuilder& panel, const UiAssets& assets) {
  static constexpr const char* names[] = {"Graphics", "Display", "Sound"};
  panel.spawn(row_node(8)).with_children([&](ChildBuilder& row) {
    // The tab number ties together the name, the action a press sends and the marker that
    // update_settings_tabs compares with the shown tab. The bound must equal the length of names.
    for (SettingsTab tab = 0; tab < 3; ++tab) {
      Node n;
      n.width = Val::px(170);
      n.padding = UiRect::axes(Val::px(12), Val::px(9));
      spawn_bundle(row, button(UiAction::SelectSettingsTab{tab}, ButtonKind::Secondary, n),
                   SettingsTabButton{tab}, Outline{1.5f, 2.0f, Color::transparent()})
          .with_children(
              [&](ChildBuilder& b) { spawn_text(b, names[tab], assets.title_font, 16, parchment); });
    }
  });
}

// Unlike the other tabs, which hold a single section, this one stacks the preset box above two
// sections side by side.
void spawn_graphics_body(ChildBuilder& panel, const UiAssets& assets) {
  panel.spawn(tab_body(0, Val::percent(100)), SettingsTabBody{0}).with_children([&](ChildBuilder& body) {
    Node box;
    box.padding = UiRect::px(14, 14, 10, 10);
    box.border = UiRect::all(Val::px(1));
    body.spawn(box, BorderRadius::all(8), BackgroundColor{with_alpha(gold, 0.07f)},
               BorderColor::all(with_alpha(gold, 0.35f)))
        .with_children([&](ChildBuilder& b) { setting_row(b, assets, SettingKey::QualityPreset); });
    body.spawn(row_node(36)).with_children([&](ChildBuilder& sections) {
      settings_section(sections, assets, assets.title_font, "Image",
                       {SettingKey::AntiAliasing, SettingKey::Sharpening, SettingKey::AmbientOcclusion,
                        SettingKey::Bloom, SettingKey::MotionBlur, SettingKey::ProjectileLights});
      settings_section(sections, assets, assets.title_font, "Shadows and detail",
                       {SettingKey::Shadows, SettingKey::SceneryShadows, SettingKey::ContactShadows,
                        SettingKey::TextureDetail, SettingKey::SceneryDensity, SettingKey::EffectsQuality});
    });
  });
}

void spawn_help_bar(ChildBuilder& panel, const UiAssets& assets) {
  Node bar;
  bar.width = Val::percent(100);
  bar.min_height = Val::px(40);
  bar.padding.top = Val::px(10);
  bar.border.top = Val::px(1);
  bar.align_items = AlignItems::Center;
  bar.justify_content = JustifyContent::Center;
  BorderColor line;
  line.top = with_alpha(bronze, 0.5f);
  panel.spawn(bar, line).with_children([&](ChildBuilder& b) {
    // Starts with the same text show_setting_help falls back to. That system asks for a single
    // SettingsHintText, so the marker belongs on one entity only.
    spawn_bundle(b, text_bundle(std::string(default_setting_hint), assets.body_font, 13, muted), Node{},
                 TextBlock{engine::text::TextAlign::Center, true}, SettingsHintText{});
  });
}

}  // namespace

CycleArrow cycle_arrow(SettingKey key, const UiAssets& assets, std::int8_t delta) {
  return {button(UiAction::StepSetting{delta, key}, ButtonKind::Secondary, sized(30, 32)),
          text_bundle(delta < 0 ? "‹" : "›", assets.bold_font, 18, gold)};
}

void setting_row(ChildBuilder& parent, const UiAssets& assets, SettingKey key) {
  Node row = row_node(12);
  row.width = Val::percent(100);
  row.align_items = AlignItems::Center;
  row.justify_content = JustifyContent::SpaceBetween;
  const auto spawn_arrow = [&](ChildBuilder& group, std::int8_t delta) {
    CycleArrow arrow = cycle_arrow(key, assets, delta);
    // The glyph is moved out of arrow inside the callback, which captures it by reference, so
    // with_children has to run the callback before this lambda returns.
    spawn_bundle(group, std::move(arrow.button), key).with_children([&](ChildBuilder& b) {
      spawn_bundle(b, std::move(arrow.glyph), Node{});
    });
  };
  // The key and the Interaction on the row itself are the pair show_setting_help looks for, so the
  // row as a whole can bring up its help.
  parent.spawn(row, Interaction::None, key).with_children([&](ChildBuilder& r) {
    spawn_text(r, std::string(setting_info(key).label), assets.body_font, 15, parchment, false);
    Node group = row_node(4);
    group.align_items = AlignItems::Center;
    r.spawn(group).with_children([&](ChildBuilder& g) {
      spawn_arrow(g, -1);
      // Delta 0 makes the value itself a button that moves to the next choice and wraps round
      // after the last, where the arrows stop.
      spawn_bundle(g, button(UiAction::StepSetting{0, key}, ButtonKind::Secondary, sized(124, 32)), key)
          .with_children([&](ChildBuilder& b) {
            // Empty until update_setting_values fills it, using the key stored beside it.
            spawn_text(b, "", assets.bold_font, 14, gold, false).insert(SettingValueText{key});
          });
      spawn_arrow(g, 1);
    });
  });
}

void settings_section(ChildBuilder& parent, const UiAssets& assets, const FontHandle& font,
                      std::string_view title, std::initializer_list<SettingKey> keys) {
  Node column = column_node(8);
  column.flex_grow = 1;
  // With a zero basis and equal growth, the two Graphics sections share the row's width evenly
  // rather than by the length of their labels.
  column.flex_basis = Val::px(0);
  parent.spawn(column).with_children([&](ChildBuilder& c) {
    spawn_text(c, capitals(title), font, 14, with_alpha(gold, 0.85f));
    Node divider;
    divider.height = Val::px(1);
    divider.margin.bottom = Val::px(2);
    c.spawn(divider, BackgroundColor{with_alpha(bronze, 0.6f)});
    for (SettingKey key : keys) setting_row(c, assets, key);
  });
}

void spawn_settings_screen(Commands& commands, const UiAssets& assets) {
  Node root = full_window_node();
  // Stays hidden until show_screen_roots displays the root marked SettingsRoot.
  root.display = Display::None;
  root.align_items = AlignItems::Center;
  root.justify_content = JustifyContent::Center;
  Node frame = column_node(16);
  frame.width = Val::px(900);
  frame.padding = UiRect::px(32, 32, 26, 26);
  frame.align_items = AlignItems::Center;
  // The root has an Interaction but no SettingKey, so it takes no part in choosing the help line.
  commands
      .spawn(root, screens::SettingsRoot{}, BackgroundColor{overlay_backdrop},
             Interaction::None, BlocksWorldInput{}, GlobalZIndex{20})
      .with_children([&](ChildBuilder& r) {
        spawn_bundle(r, panel(frame)).with_children([&](ChildBuilder& p) {
          spawn_title(p, assets);
          spawn_tabs(p, assets);
          spawn_graphics_body(p, assets);
          // The tab number is given twice, to tab_body for the initial visibility and to the
          // marker for later switching; the two must agree.
          p.spawn(tab_body(1, Val::px(480)), SettingsTabBody{1}).with_children([&](ChildBuilder& body) {
            settings_section(body, assets, assets.title_font, "Display",
                             {SettingKey::FullScreen, SettingKey::RenderResolution, SettingKey::VSync,
                              SettingKey::FrameRateLimit, SettingKey::ShowFps, SettingKey::ColourBlindMode});
          });
          p.spawn(tab_body(2, Val::px(480)), SettingsTabBody{2}).with_children([&](ChildBuilder& body) {
            settings_section(body, assets, assets.title_font, "Sound",
                             {SettingKey::MusicVolume, SettingKey::EffectsVolume});
          });
          spawn_help_bar(p, assets);
          p.spawn(row_node(12)).with_children([&](ChildBuilder& row) {
            screens::menu_button(row, UiAction::RestoreDefaults{}, ButtonKind::Secondary, "Restore Defaults",
                                 assets, 270);
            screens::menu_button(row, UiAction::CloseSettings{}, ButtonKind::Primary, "Done", assets, 270);
          });
        });
      });
}

}  // namespace kestrune::ui::settings
