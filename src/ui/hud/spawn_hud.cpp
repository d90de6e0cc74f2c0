/*
 * Builds the in-game HUD as one node tree and leaves its live values to other systems. setup_hud
 * spawns a hidden full-window root, and spawn_hud hangs the regions below it, handing the loaded
 * config to the bottom row, which gets one button per configured ability and tower. Texts that
 * change later start blank or with a placeholder and carry a marker, by which updaters such as
 * update_hud_texts find them. Buttons carry a UiAction naming what a press asks for; nothing here
 * acts on it.
 */
#include "ui/hud/spawn_hud.hpp"

#include <string>

#include "config/hex_color.hpp"
#include "ui/theme/nodes.hpp"

namespace kestrune::ui::hud {

using namespace engine::prelude;
using namespace engine::ui;
using theme::ButtonKind;
using theme::column_node;
using theme::row_node;
using theme::spawn_bundle;
using theme::spawn_icon;
using theme::spawn_text;
using theme::UiAssets;

namespace {

// Aligns on the cross axis only: children of a row are centred vertically, those of a column
// horizontally.
Node centred(Node n) {
  n.align_items = AlignItems::Center;
  return n;
}

// The horizontal amount comes first: padded(n, 18, 10) gives 18 px left and right and 10 px above
// and below, replacing any padding set before.
Node padded(Node n, float horizontal, float vertical) {
  n.padding = UiRect::axes(Val::px(horizontal), Val::px(vertical));
  return n;
}

// Takes the node out of its parent's flow, so its offsets place it against the parent's edges.
// centred, padded, absolute and hidden each write a different field of a copy, so they can be
// nested in any order.
Node absolute(Node n) {
  n.position_type = PositionType::Absolute;
  return n;
}

// A node with Display::None takes no room in the layout, and its children vanish with it.
// set_display shows it again by writing Flex.
Node hidden(Node n) {
  n.display = Display::None;
  return n;
}

// The fallback stands in only for a missing colour; a string that is present goes to
// parse_hex_color whatever it holds.
Color tint_of(const std::optional<std::string>& hex, Color fallback) {
  return hex ? config::parse_hex_color(*hex) : fallback;
}

// The chips differ only in icon, tint and HudTextKind; the kind is what later routes lives, gold
// and score to the right text.
void spawn_stats_panel(ChildBuilder& root, const UiAssets& assets) {
  Node n = padded(centred(absolute(row_node(22))), 18, 10);
  n.left = Val::px(16);
  n.top = Val::px(14);
  spawn_bundle(root, theme::panel(n)).with_children([&](ChildBuilder& p) {
    spawn_stat_chip(p, theme::icon_image(assets, "lives"), palette::red, HudTextKind::Lives, assets);
    spawn_stat_chip(p, theme::icon_image(assets, "gold"), palette::gold, HudTextKind::Gold, assets);
    spawn_stat_chip(p, theme::icon_image(assets, "score"), palette::sky, HudTextKind::Score,
                    assets);
  });
}

// Sits in the top-centre column under the level panel and takes no height there while hidden. It
// starts with a blank title, a full fill and no shield.
void spawn_boss_bar(ChildBuilder& column, const UiAssets& assets) {
  spawn_bundle(column, theme::panel(hidden(padded(centred(column_node(6)), 18, 8))), BossBar{})
      .with_children([&](ChildBuilder& bar) {
        bar.spawn(centred(row_node(8))).with_children([&](ChildBuilder& title) {
          spawn_icon(title, assets, "trait_boss", 20, palette::gold);
          spawn_text(title, "", assets.heavy_font, 18, Color::srgb(1.0f, 0.55f, 0.4f)).insert(BossBarTitle{});
          spawn_icon(title, assets, "trait_boss", 20, palette::gold);
        });
        Node frame;
        frame.width = Val::px(420);
        frame.height = Val::px(14);
        frame.border = UiRect::all(Val::px(1));
        bar.spawn(frame, BorderRadius::all(4), BackgroundColor{Color::srgb(0.05f, 0.03f, 0.03f, 0.9f)},
                  BorderColor::all(palette::bronze))
            .with_children([&](ChildBuilder& f) {
              // Pinned at the left, top and bottom but not at the right, so a change of the width
              // percentage alone moves the right end: 50 leaves the left half filled.
              Node fill = absolute(Node{});
              fill.left = fill.top = fill.bottom = Val::px(0);
              fill.width = Val::percent(100);
              f.spawn(fill, BorderRadius::all(3),
                      theme::vertical_gradient(Color::srgb(0.95f, 0.3f, 0.2f), Color::srgb(0.5f, 0.08f, 0.05f)),
                      BossBarFill{});
              // A 4 px strip along the top edge of the 14 px frame, leaving the health fill
              // visible below it. It starts at zero width.
              Node shield = absolute(Node{});
              shield.left = shield.top = Val::px(0);
              shield.width = Val::percent(0);
              shield.height = Val::px(4);
              f.spawn(shield, BackgroundColor{Color::srgb(0.55f, 0.8f, 1.0f)}, BossBarShield{});
              // The four markers are spawned up front and hidden, so showing one means setting its
              // left offset and display. The -3 px offsets let each stick out above and below the
              // bar's inner area.
              for (std::size_t i = 0; i < 4; ++i) {
                Node marker = hidden(absolute(Node{}));
                marker.left = Val::percent(0);
                marker.top = marker.bottom = Val::px(-3);
                marker.width = Val::px(2);
                f.spawn(marker, BackgroundColor{palette::gold}, BossBarMarker{i});
              }
            });
      });
}

// Stretches from edge to edge and centres its children, so the panels stay in the middle at any
// window width. The column itself ignores picking, as its empty sides would otherwise lie over the
// play field.
void spawn_top_centre(ChildBuilder& root, const UiAssets& assets) {
  Node n = centred(absolute(column_node(8)));
  n.left = n.right = Val::px(0);
  n.top = Val::px(14);
  root.spawn(n, Pickable::ignore()).with_children([&](ChildBuilder& column) {
    Node level = padded(centred(column_node(2)), 22, 8);
    level.min_width = Val::px(300);
    spawn_bundle(column, theme::panel(level)).with_children([&](ChildBuilder& p) {
      spawn_text(p, "", assets.title_font, 13, palette::muted).insert(HudText{HudTextKind::LevelTitle});
      spawn_text(p, "", assets.heavy_font, 22, palette::gold).insert(HudText{HudTextKind::WaveCounter});
      spawn_text(p, "", assets.body_font, 13, palette::muted).insert(HudText{HudTextKind::WaveStatus});
      // Caps the twist text at 520 px so that a long one cannot widen the level panel without
      // limit.
      Node twist;
      twist.max_width = Val::px(520);
      spawn_text(p, "", assets.bold_font, 12, palette::muted)
          .insert(twist, TextBlock{engine::text::TextAlign::Center, true}, TwistText{});
      Node preview = centred(row_node(10));
      preview.margin.top = Val::px(4);
      // Starts without children, since its content depends on the wave; spawn_guide_button builds
      // the button that belongs in this row.
      p.spawn(preview, WavePreviewRow{});
    });
    spawn_boss_bar(column, assets);
  });
}

// Aligning the column at End keeps the FPS text flush with the right edge as its length changes.
void spawn_top_right(ChildBuilder& root, const UiAssets& assets) {
  Node n = absolute(column_node(6));
  n.right = Val::px(16);
  n.top = Val::px(14);
  n.align_items = AlignItems::End;
  root.spawn(n, Pickable::ignore()).with_children([&](ChildBuilder& column) {
    column.spawn(row_node(8)).with_children([&](ChildBuilder& buttons) {
      Node speed = padded(row_node(8), 14, 0);
      speed.height = Val::px(44);
      spawn_bundle(buttons, theme::button(UiAction::ToggleSpeed{}, ButtonKind::Secondary, speed))
          .with_children([&](ChildBuilder& b) {
            spawn_icon(b, assets, "speed", 22, palette::parchment);
            // The same string hud_text gives for a speed of 1, so an update at that speed has
            // nothing to write.
            spawn_text(b, "1x", assets.bold_font, 17, palette::parchment).insert(HudText{HudTextKind::Speed});
          });
      Node pause;
      pause.width = pause.height = Val::px(44);
      spawn_bundle(buttons, theme::button(UiAction::Pause{}, ButtonKind::Secondary, pause))
          .with_children([&](ChildBuilder& b) { spawn_icon(b, assets, "pause", 22, palette::parchment); });
    });
    spawn_text(column, "", assets.body_font, 13, palette::muted).insert(HudText{HudTextKind::Fps});
  });
}

// One panel serves whichever tower is selected: it is spawned hidden with blank texts, and its
// contents are replaced rather than respawned. Its name, level, stats, preview and button labels
// are filled through HudText.
void spawn_tower_panel(ChildBuilder& root, const UiAssets& assets) {
  Node n = hidden(absolute(column_node(12)));
  n.right = Val::px(16);
  n.top = Val::px(110);
  n.width = Val::px(300);
  n.padding = UiRect::all(Val::px(18));
  spawn_bundle(root, theme::panel(n), TowerPanel{}).with_children([&](ChildBuilder& p) {
    p.spawn(centred(row_node(12))).with_children([&](ChildBuilder& header) {
      Node icon;
      icon.width = icon.height = Val::px(42);
      // Keeps the icon at its full 42 px when a long tower name competes for the width of the
      // header.
      icon.flex_shrink = 0;
      // The default image is a placeholder. update_build_cards reaches this ImageNode through the
      // TowerPanelIcon marker.
      header.spawn(icon, ImageNode{default_image(), palette::gold, {}}, TowerPanelIcon{});
      Node names = column_node();
      names.flex_grow = 1;
      header.spawn(names).with_children([&](ChildBuilder& c) {
        spawn_text(c, "", assets.title_font, 20, palette::gold).insert(HudText{HudTextKind::TowerName});
        spawn_text(c, "", assets.body_font, 13, palette::muted).insert(HudText{HudTextKind::TowerLevel});
      });
      Node close;
      close.width = close.height = Val::px(28);
      spawn_bundle(header, theme::button(UiAction::Deselect{}, ButtonKind::Ghost, close))
          .with_children([&](ChildBuilder& b) { spawn_icon(b, assets, "close", 16, palette::muted); });
    });
    p.spawn(row_node(14)).with_children([&](ChildBuilder& stats) {
      spawn_text(stats, "", assets.body_font, 14, palette::parchment).insert(TextBlock{engine::text::TextAlign::Left, true},
                   HudText{HudTextKind::TowerStats});
      spawn_text(stats, "", assets.bold_font, 14, palette::green).insert(HudText{HudTextKind::UpgradePreview});
    });
    // Hidden until there is a synergy to show, so that an empty line does not leave a second 12 px
    // gap in the panel's column.
    Node synergy = hidden(Node{});
    synergy.max_width = Val::px(300);
    spawn_text(p, "", assets.bold_font, 13, Color::srgb(0.8f, 0.62f, 1.0f)).insert(synergy, synergy::SynergyPanelText{});
    Node targeting = row_node(8);
    targeting.padding = UiRect::all(Val::px(8));
    spawn_bundle(p, theme::button(UiAction::CycleTargeting{}, ButtonKind::Secondary, targeting))
        .with_children([&](ChildBuilder& b) {
          spawn_icon(b, assets, "target", 18, palette::parchment);
          spawn_text(b, "", assets.bold_font, 14, palette::parchment).insert(HudText{HudTextKind::Targeting});
        });
    // An empty, hidden column that holds the place for the branch options between the targeting
    // button and the upgrade row.
    p.spawn(hidden(column_node(8)), BranchChoice{});
    p.spawn(row_node(8), UpgradeRow{}).with_children([&](ChildBuilder& row) {
      // Both buttons copy this node, and the equal flex_grow shares the spare width of the row
      // evenly between them.
      Node half = row_node(6);
      half.flex_grow = 1;
      half.padding = UiRect::all(Val::px(8));
      spawn_bundle(row, theme::button(UiAction::UpgradeTower{}, ButtonKind::Primary, half), UpgradeButton{})
          .with_children([&](ChildBuilder& b) {
            spawn_icon(b, assets, "upgrade", 18, palette::parchment);
            spawn_text(b, "", assets.bold_font, 14, palette::parchment).insert(HudText{HudTextKind::UpgradeLabel});
          });
      spawn_bundle(row, theme::button(UiAction::SellTower{}, ButtonKind::Secondary, half))
          .with_children([&](ChildBuilder& b) {
            spawn_icon(b, assets, "sell", 18, palette::gold);
            spawn_text(b, "", assets.bold_font, 14, palette::parchment).insert(HudText{HudTextKind::SellLabel});
          });
    });
  });
}

// Places a label by its offset from the parent's top left corner, outside the flow, so the hotkey
// does not push the icon and name down.
Node corner(float left, float top) {
  Node n = absolute(Node{});
  n.left = Val::px(left);
  n.top = Val::px(top);
  return n;
}

// The loop index is the key of an ability: UseAbility and the four ability markers all carry it,
// so it must stay the position in config.abilities.
void spawn_ability_bar(ChildBuilder& row, const UiAssets& assets, const kr_sim::config::GameConfig& config) {
  Node n = row_node(10);
  n.padding = UiRect::all(Val::px(10));
  spawn_bundle(row, theme::panel(n), AbilityBarPanel{}).with_children([&](ChildBuilder& bar) {
    for (std::size_t i = 0; i < config.abilities.size(); ++i) {
      const auto& ability = config.abilities[i];
      Node b = column_node(4);
      b.width = Val::px(84);
      b.height = Val::px(112);
      b.overflow = Overflow::clip();
      spawn_bundle(bar, theme::button(UiAction::UseAbility{i}, ButtonKind::Secondary, b),
                   Outline{2, 2, Color::transparent()}, AbilityButton{i})
          .with_children([&](ChildBuilder& c) {
            c.spawn(corner(7, 5)).with_children([&](ChildBuilder& k) {
              spawn_text(k, "", assets.bold_font, 12, palette::muted).insert(AbilityHotkey{i});
            });
            spawn_icon(c, assets, "ability_" + ability.id, 42,
                       tint_of(ability.color_hex, palette::sky));
            spawn_text(c, ability.name, assets.title_font, 12, palette::parchment);
            // The cooldown shade is pinned to the bottom with zero height, so raising its height
            // percentage makes it climb over the button. It ignores picking so that presses still
            // reach the button below.
            Node shade = absolute(Node{});
            shade.left = shade.right = shade.bottom = Val::px(0);
            shade.height = Val::percent(0);
            c.spawn(shade, BackgroundColor{Color::srgb(0, 0, 0, 0.62f)}, Pickable::ignore(), AbilityCooldown{i});
            // The remaining time gets a box of its own, spawned after the shade so that the dark
            // overlay does not dim the digits.
            Node box = absolute(Node{});
            box.top = Val::px(38);
            c.spawn(box, Pickable::ignore()).with_children([&](ChildBuilder& t) {
              spawn_text(t, "", assets.heavy_font, 22, palette::parchment).insert(AbilityCooldownText{i});
            });
          });
    }
  });
}

// Makes a card for every configured tower, including those a level has not unlocked, because the
// tree is built once for all levels. Cards, hotkeys and costs are keyed by tower id, not by
// position.
void spawn_build_cards(ChildBuilder& row, const UiAssets& assets, const kr_sim::config::GameConfig& config) {
  Node n = row_node(10);
  n.padding = UiRect::all(Val::px(10));
  spawn_bundle(row, theme::panel(n)).with_children([&](ChildBuilder& bar) {
    for (std::size_t i = 0; i < config.towers.size(); ++i) {
      const auto& tower = config.towers[i];
      Node card = column_node(4);
      card.width = Val::px(100);
      card.height = Val::px(108);
      // The transparent outline is there from the start because update_build_cards queries for
      // Outline along with BuildCard: a card without one would not match, and its state would
      // never be updated.
      spawn_bundle(bar, theme::button(UiAction::SelectBuild{tower.id}, ButtonKind::Secondary, card),
                   Outline{2, 2, Color::transparent()}, BuildCard{tower.id})
          .with_children([&](ChildBuilder& c) {
            c.spawn(corner(7, 5)).with_children([&](ChildBuilder& k) {
              // Numbers start at 1 in configuration order. The marker lets update_build_cards
              // rewrite the number later.
              spawn_text(k, std::to_string(i + 1), assets.bold_font, 12, palette::muted).insert(BuildCardHotkey{tower.id});
            });
            // A tower whose config leaves the flag out gets no badge, the same as one that sets it
            // to false.
            if (tower.can_target_flying.value_or(false)) {
              Node badge = absolute(Node{});
              badge.right = Val::px(6);
              badge.top = Val::px(5);
              c.spawn(badge).with_children(
                  [&](ChildBuilder& b) { spawn_icon(b, assets, "flying", 16, palette::sky); });
            }
            spawn_icon(c, assets, "tower_" + tower.id, 40, config::parse_hex_color(tower.color_hex));
            // The fixed 26 px height keeps the cost rows of all cards level, whether a name takes
            // one line or two.
            Node name = padded(centred(Node{}), 4, 0);
            name.width = Val::percent(100);
            name.height = Val::px(26);
            name.justify_content = JustifyContent::Center;
            c.spawn(name).with_children([&](ChildBuilder& b) {
              spawn_text(b, tower.name, assets.title_font, 11, palette::parchment).insert(TextBlock{engine::text::TextAlign::Center, true});
            });
            c.spawn(centred(row_node(4))).with_children([&](ChildBuilder& cost) {
              spawn_icon(cost, assets, "gold", 14, palette::gold);
              spawn_text(cost, std::to_string(tower.cost), assets.bold_font, 14, palette::gold).insert(BuildCardCost{tower.id});
            });
          });
    }
  });
}

// Spans the window and centres its panels. Aligning at End gives the ability bar and the build
// cards a common bottom edge although their buttons differ in height, 112 px against 108 px.
void spawn_bottom_row(ChildBuilder& root, const UiAssets& assets, const kr_sim::config::GameConfig& config) {
  Node n = absolute(row_node(14));
  n.left = n.right = Val::px(0);
  n.bottom = Val::px(14);
  n.align_items = AlignItems::End;
  n.justify_content = JustifyContent::Center;
  root.spawn(n, Pickable::ignore()).with_children([&](ChildBuilder& row) {
    spawn_ability_bar(row, assets, config);
    spawn_build_cards(row, assets, config);
    Node wave = row_node(10);
    wave.width = Val::px(210);
    wave.height = Val::px(62);
    // Lifts the wave button 10 px above the bottom edge that the two panels share.
    wave.margin.bottom = Val::px(10);
    spawn_bundle(row, theme::button(UiAction::StartWave{}, ButtonKind::Primary, wave), StartWaveButton{})
        .with_children([&](ChildBuilder& b) {
          spawn_icon(b, assets, "wave", 24, palette::parchment);
          spawn_text(b, "", assets.title_font, 16, palette::parchment).insert(HudText{HudTextKind::WaveButton});
        });
  });
}

// The left edge starts at the middle of the window and the margin pulls it back by half the width.
// In a window 1280 px wide that is 640 - 170 = 470, so the box spans 470 to 810. A change of width
// needs the margin changed to match.
void spawn_tooltip(ChildBuilder& root, const UiAssets& assets) {
  Node n = hidden(absolute(Node{}));
  n.left = Val::percent(50);
  // Clears the bottom row: 14 px offset plus 112 px button plus twice 10 px padding reaches 146
  // px, which leaves about 14 px of gap.
  n.bottom = Val::px(160);
  n.width = Val::px(340);
  n.margin.left = Val::px(-170);
  n.padding = UiRect::all(Val::px(14));
  spawn_bundle(root, theme::panel(n), Pickable::ignore(), Tooltip{}).with_children([&](ChildBuilder& t) {
    spawn_text(t, "", assets.body_font, 14, palette::parchment).insert(TooltipText{});
  });
}

}  // namespace

// The value shows "0" until an updater writes the text for the given kind.
void spawn_stat_chip(ChildBuilder& parent, const theme::ImageHandle& icon, Color color, HudTextKind kind,
                     const UiAssets& assets) {
  parent.spawn(centred(row_node(8))).with_children([&](ChildBuilder& chip) {
    chip.spawn(theme::square_node(24), ImageNode{icon, color, {}});
    spawn_text(chip, "0", assets.bold_font, 20, palette::parchment).insert(HudText{kind});
  });
}

// The label is fixed text and has no HudText marker, so update_hud_texts leaves it alone; the key
// it names is spelled out here by hand.
void spawn_guide_button(ChildBuilder& parent, const UiAssets& assets) {
  Node n = padded(row_node(5), 8, 3);
  n.margin.left = Val::px(4);
  spawn_bundle(parent,
               theme::button(UiAction::FieldGuide{field_guide::guide_action::Toggle{}}, ButtonKind::Secondary, n))
      .with_children([&](ChildBuilder& b) {
        spawn_icon(b, assets, "codex", 14, palette::gold);
        spawn_text(b, "Guide  \u00b7  B", assets.bold_font, 11, palette::gold);
      });
}

// Expects the builder of the HUD root, since the regions place themselves against its edges. Only
// the bottom row reads the config.
void spawn_hud(ChildBuilder& root, const UiAssets& assets, const kr_sim::config::GameConfig& config) {
  spawn_stats_panel(root, assets);
  spawn_top_centre(root, assets);
  spawn_top_right(root, assets);
  spawn_tower_panel(root, assets);
  spawn_bottom_row(root, assets, config);
  spawn_tooltip(root, assets);
}

// Needs UiAssets and LoadedConfig to exist before it runs. The tree reads tower and ability names,
// costs and colours here once, so a config changed afterwards does not reach the nodes by itself.
void setup_hud(Commands commands, Res<UiAssets> assets, Res<state::LoadedConfig> config) {
  commands.spawn(hidden(theme::full_window_node()), Pickable::ignore(), HudRoot{}).with_children([&](ChildBuilder& root) {
    spawn_hud(root, *assets, **config);
  });
}

}  // namespace kestrune::ui::hud
