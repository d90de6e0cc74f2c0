/*
 * Rebuilds everything inside the guide's panel from scratch whenever the guide is open and marked
 * dirty. build_guide_panel works out the level, difficulty and roster, packs them with the chosen
 * page into one PageInputs and hands that to the header, list and body helpers. The body helper
 * returns the still empty page column, which guide_page fills afterwards. The buttons spawned here
 * only carry a UiAction; handle_guide_actions interprets it and marks the guide dirty again when
 * the page changes.
 */
#include "ui/field_guide/guide_panel.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ui/style.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "ui/actions/ui_action.hpp"
#include "ui/field_guide/guide_colors.hpp"
#include "ui/field_guide/guide_page.hpp"
#include "ui/field_guide/looks.hpp"
#include "ui/field_guide/page_nodes.hpp"
#include "ui/field_guide/roster.hpp"
#include "ui/theme/builders.hpp"
#include "ui/theme/nodes.hpp"
#include "ui/theme/palette.hpp"

namespace kestrune::ui::field_guide {

using namespace engine::prelude;
using namespace engine::ui;
using kr_sim::config::GameConfig;
using theme::ButtonKind;
using theme::spawn_icon;
using theme::spawn_text;
namespace palette = theme::palette;

namespace {

// Wraps a guide action in the FieldGuide alternative that handle_guide_actions looks for on
// pressed buttons.
UiAction guide(GuideAction action) { return UiAction::FieldGuide{std::move(action)}; }

Node divider(float height) {
  Node n;
  n.height = Val::px(height);
  return n;
}

void spawn_header(ChildBuilder& panel, const theme::UiAssets& assets, const std::string& summary) {
  panel.spawn(centred_row(14)).with_children([&](ChildBuilder& h) {
    spawn_icon(h, assets, "codex", 34, palette::gold);
    Node titles = theme::column_node();
    // Taking the free width pushes the close button to the right end of the header.
    titles.flex_grow = 1;
    h.spawn(titles).with_children([&](ChildBuilder& t) {
      spawn_text(t, "FIELD GUIDE", assets.heavy_font, 26, palette::gold);
      spawn_text(t, summary, assets.body_font, 14, palette::muted);
    });
    Node close = theme::row_node(8);
    close.padding = UiRect::px(16, 16, 8, 8);
    theme::spawn_bundle(h, theme::button(guide(guide_action::Close{}), ButtonKind::Secondary, close))
        .with_children([&](ChildBuilder& b) {
          spawn_icon(b, assets, "close", 14, palette::parchment);
          spawn_text(b, "Close  \u00b7  B", assets.bold_font, 14, palette::parchment);
        });
  });
}

// A list button whose content starts at the left.
Node list_button_node(float padding_y) {
  Node n = theme::row_node(10);
  n.padding = UiRect::px(10, 10, padding_y, padding_y);
  n.justify_content = JustifyContent::Start;
  // Without this a long roster would squeeze its buttons instead of overflowing into the scrolled
  // area.
  n.flex_shrink = 0;
  return n;
}

// Marks the button of the shown page. With no page chosen the empty optional equals none of them,
// so each button stays Ghost.
ButtonKind kind_for(const std::optional<GuidePage>& shown, const GuidePage& page) {
  return shown == page ? ButtonKind::Primary : ButtonKind::Ghost;
}

// Tells where a kind comes from. One with entries for waves 3 and 7 reads "Waves 3, 7", with the
// counts left out; one that marches in no wave names the kinds that release it instead.
std::string detail_line(const GameConfig& config, const LevelEnemyEntry& entry) {
  std::vector<std::string> parts;
  if (!entry.waves.empty()) {
    for (const auto& [wave, count] : entry.waves) parts.push_back(std::to_string(wave));
    return fmt::format("Waves {}", fmt::join(parts, ", "));
  }
  return fmt::format("Released by {}", fmt::join(enemy_names(config, entry.released_by), ", "));
}

// One roster button. entry.enemy indexes the configuration's enemies directly, so the roster must
// come from the same configuration as in.config.
void spawn_roster_entry(ChildBuilder& list, const PageInputs& in, const LevelEnemyEntry& entry) {
  const auto& enemy = in.config.enemies[entry.enemy];
  const GuidePage page = pages::Enemy{entry.enemy};
  theme::spawn_bundle(list, theme::button(guide(guide_action::ShowPage{page}), kind_for(in.page, page),
                                          list_button_node(5)))
      .with_children([&](ChildBuilder& b) {
        // A kind whose configuration leaves is_flying unset counts as a ground enemy. The icon key
        // is the id with a prefix: an id "wolf" asks for "enemy_wolf".
        spawn_icon(b, in.assets, "enemy_" + enemy.id, 30,
                   enemy.is_flying.value_or(false) ? palette::sky : palette::parchment);
        Node texts = theme::column_node();
        texts.flex_grow = 1;
        b.spawn(texts).with_children([&](ChildBuilder& t) {
          spawn_text(t, enemy.name, in.assets.bold_font, 14, enemy.boss ? palette::gold : palette::parchment);
          spawn_text(t, detail_line(in.config, entry), in.assets.body_font, 11, palette::muted);
        });
        if (entry.is_new) theme::spawn_bundle(b, new_badge(in.assets));
      });
}

void spawn_page_button(ChildBuilder& list, const PageInputs& in, const GuidePage& page, std::string_view icon,
                       std::string label, Color color) {
  theme::spawn_bundle(list, theme::button(guide(guide_action::ShowPage{page}), kind_for(in.page, page),
                                          list_button_node(8)))
      .with_children([&](ChildBuilder& b) {
        spawn_icon(b, in.assets, icon, 26, color);
        spawn_text(b, std::move(label), in.assets.bold_font, 14, color);
      });
}

void spawn_roster_list(ChildBuilder& body, const PageInputs& in) {
  Node list = theme::column_node(4);
  list.width = Val::px(320);
  list.flex_shrink = 0;
  list.padding = UiRect::px(0, 6, 0, 0);
  list.overflow = Overflow::scroll_y();
  // scroll_guide finds its targets by GuideScroll, ScrollPosition and RelativeCursorPosition
  // together; a list lacking one of them would ignore the wheel.
  body.spawn(list, GuideScroll{}, ScrollPosition{}, RelativeCursorPosition{}).with_children([&](ChildBuilder& l) {
    for (const LevelEnemyEntry& entry : in.roster) spawn_roster_entry(l, in, entry);
    Node separator = divider(1);
    // Keeps the one-pixel line from being shrunk away when the entries overflow the list.
    separator.flex_shrink = 0;
    separator.margin = UiRect::px(0, 0, 6, 6);
    l.spawn(separator, BackgroundColor{theme::with_alpha(palette::bronze, 0.4f)});
    spawn_page_button(l, in, pages::Symbols{}, "info", "What the symbols mean", palette::gold);
    const SynergyCount synergies = synergy_count(in.config, in.save);
    spawn_page_button(l, in, pages::Synergies{}, "upgrade",
                      fmt::format("Tower synergies  {}/{}", synergies.discovered, synergies.total),
                      guide_colors::synergy);
  });
}

// The body row; returns the page column for the page builder.
Entity spawn_body(ChildBuilder& panel, const PageInputs& in) {
  Node body = theme::row_node(20);
  body.flex_grow = 1;
  // Lets the row become shorter than its content. Otherwise a long roster would stretch it past
  // the panel and the two columns would have nothing to scroll.
  body.min_height = Val::px(0);
  // Assigned inside the nested callback and returned once the row is spawned, so the page can be
  // filled from outside these builders.
  Entity column{};
  panel.spawn(body).with_children([&](ChildBuilder& b) {
    spawn_roster_list(b, in);
    Node rule;
    rule.width = Val::px(1);
    b.spawn(rule, BackgroundColor{theme::with_alpha(palette::bronze, 0.4f)});
    Node page = theme::column_node(14);
    page.flex_grow = 1;
    // A zero basis and a zero minimum width make the column take exactly the width left beside the
    // list, so that long text wraps instead of widening it.
    page.flex_basis = Val::px(0);
    page.min_width = Val::px(0);
    // A page taller than the panel (a long synergy list) scrolls instead of spilling over the HUD.
    page.overflow = Overflow::scroll_y();
    column = b.spawn(page, GuidePageColumn{}, GuideScroll{}, ScrollPosition{}, RelativeCursorPosition{}).id();
  });
  return column;
}

}  // namespace

// Level state 0 means easy, 1 normal and any other value hard. The result refers into config,
// which must outlive it.
const kr_sim::config::DifficultyConfig& guide_difficulty(const GameConfig& config, const state::LevelState& level) {
  const auto& d = config.difficulties;
  if (level.challenge != state::no_challenge || level.mode.kind != state::GameMode::Kind::Campaign) return d.normal;
  if (level.difficulty == 0) return d.easy;
  if (level.difficulty == 1) return d.normal;
  return d.hard;
}

// A level without its own factor counts as 1: 1.5 on the difficulty and 1.2 on the level give 1.8,
// and 1.5 alone stays 1.5.
float guide_hp_mult(const kr_sim::config::DifficultyConfig& difficulty, const kr_sim::config::LevelConfig& level) {
  return difficulty.enemy_hp_mult * level.enemy_hp_mult.value_or(1.0f);
}

// Walks the configured synergies rather than the saved ids, so a saved id the configuration no
// longer holds is not counted and discovered cannot exceed total.
SynergyCount synergy_count(const GameConfig& config, const save::SaveData& save) {
  SynergyCount count{0, config.synergies.size()};
  for (const auto& synergy : config.synergies) count.discovered += save.discovered_synergies.contains(synergy.id);
  return count;
}

void build_guide_panel(ResMut<FieldGuide> guide, Query<Entity, With<GuidePanel>> panels, Res<kr_sim::sim::Sim> sim,
                       Res<state::LevelState> level, Res<theme::UiAssets> assets, Res<save::SaveData> save,
                       Commands commands) {
  if (!guide.get().dirty || !guide.get().open) return;
  // Cleared before the checks below, so a pass that finds no panel or no levels is not repeated
  // until something marks the guide dirty again.
  guide->dirty = false;
  auto panel = panels.single();
  const GameConfig& config = *sim->config;
  if (!panel || config.levels.empty()) return;

  // Needs the empty check above, since size() - 1 would wrap around without levels. With 10 levels
  // a level of 12 shows index 9; handle_guide_actions clamps the same way, so the page it picks
  // belongs to this roster.
  const std::size_t shown = std::min(level->level, config.levels.size() - 1);
  const auto& record = config.levels[shown];
  const auto& difficulty = guide_difficulty(config, *level);
  const auto roster = level_roster(config, shown);
  // Holds references and a span into the local roster, so it must not outlive this call.
  const PageInputs in{guide.get().page, roster,
                      config,           shown,
                      difficulty,       guide_hp_mult(difficulty, record),
                      *assets,          *save};

  const Entity parent = *panel;
  // Only the content goes; the panel entity keeps its frame and marker. This has to be queued
  // before the new children, or it would remove them too.
  commands.entity(parent).despawn_descendants();
  Entity column{};
  commands.entity(parent).with_children([&](ChildBuilder& p) {
    spawn_header(p, in.assets,
                 fmt::format("{}  \u00b7  {} foes  \u00b7  {} waves  \u00b7  {}", record.name, roster.size(),
                             record.waves.size(), difficulty.name));
    p.spawn(divider(1), BackgroundColor{theme::with_alpha(palette::bronze, 0.6f)});
    column = spawn_body(p, in);
  });
  guide_page(commands, column, in);
}

}  // namespace kestrune::ui::field_guide
