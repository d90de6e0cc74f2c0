/*
 * Builds the campaign page under one content entity, and rebuilds it by dropping all of that
 * entity's descendants. refresh_level_select decides when this happens; build_level_select then
 * gathers the inputs into one Page, which the spawn helpers hand down from the difficulty row to
 * the acts, their cards and challenge rows, and last the loadout chips. The helpers only read the
 * save and the settings; each button carries a UiAction that says what a press asks for.
 * update_challenge_hint works apart from the rebuild and changes only the text of the hint line.
 */
#include "ui/screens/level_select.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "config/hex_color.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/style.hpp"
#include "ui/codex/stars.hpp"
#include "ui/screens/level_names.hpp"
#include "ui/theme/nodes.hpp"
#include "ui/theme/palette.hpp"
#include "visuals/mod/color_ops.hpp"
#include "visuals/mod/palette.hpp"

namespace kestrune::ui::screens {

using namespace engine::prelude;
using namespace engine::ui;
using namespace theme;
using kr_sim::config::ChallengeKind;
using kr_sim::config::GameConfig;

namespace {

using theme::palette::gold;
using theme::palette::parchment;
using theme::palette::muted;
using theme::palette::green;
using theme::palette::sky;

// The inputs of one build, passed to the helpers as a unit. All but two members are references, so
// a Page must not outlive the build_level_select call that makes it.
struct Page {
  const UiAssets& assets;
  const save::SaveData& save;
  const GameConfig& config;
  std::uint8_t difficulty;
  const save::GameSettings& settings;
  std::size_t unlocked;  // levels below it are open

  // Levels count from 0: with unlocked at 3, levels 0, 1 and 2 are open and level 3 is locked.
  bool level_unlocked(std::size_t level) const { return level < unlocked; }
  // Looks at all three difficulties, not just the chosen one, so a level won on easy keeps its
  // challenges on the page while hard is selected.
  bool level_has_stars(std::size_t level) const {
    for (std::uint8_t d = 0; d < 3; ++d)
      if (save.level_stars(level, d) > 0) return true;
    return false;
  }
};

Node centred(Node n) {
  n.align_items = AlignItems::Center;
  return n;
}

void spawn_difficulty_row(ChildBuilder& page, const Page& p) {
  const codex::CodexStars stars = codex::codex_stars(p.config, p.save);
  // Drives the gold outline, the badge's background and the colour of its number, so the codex
  // button stands out only while earned stars exceed spent ones.
  const bool to_spend = stars.earned > stars.spent;
  page.spawn(centred(row_node(8))).with_children([&](ChildBuilder& r) {
    // Indexed by the difficulty code, so the order must stay easy 0, normal 1, hard 2:
    // SetDifficulty carries the same index, and the choice of `current` below relies on it.
    const kr_sim::config::DifficultyConfig* difficulties[] = {&p.config.difficulties.easy, &p.config.difficulties.normal,
                                                               &p.config.difficulties.hard};
    for (std::uint8_t d = 0; d < 3; ++d) {
      Node n;
      n.width = Val::px(130);
      n.padding = UiRect::all(Val::px(8));
      spawn_bundle(r, button(UiAction::SetDifficulty{d}, d == p.difficulty ? ButtonKind::Primary : ButtonKind::Secondary, n))
          .with_children([&](ChildBuilder& b) { spawn_text(b, difficulties[d]->name, p.assets.title_font, 17, parchment); });
    }
    Node spacer;
    spacer.width = Val::px(24);
    r.spawn(spacer);

    Node codex_node = row_node(10);
    codex_node.padding = UiRect::axes(Val::px(14), Val::px(6));
    // The outline is there in both cases and merely turns transparent when there is nothing to
    // spend.
    spawn_bundle(r, button(UiAction::Codex{codex::codex_action::Open{}}, ButtonKind::Secondary, codex_node),
                 Outline{1.5f, 2.0f, to_spend ? with_alpha(gold, 0.8f) : Color::transparent()})
        .with_children([&](ChildBuilder& b) {
          spawn_icon(b, p.assets, "codex", 24, gold);
          spawn_text(b, "Codex", p.assets.title_font, 17, parchment);
          Node badge = centred(row_node(4));
          badge.padding = UiRect::axes(Val::px(8), Val::px(2));
          b.spawn(badge, BorderRadius::all(10),
                  BackgroundColor{to_spend ? with_alpha(gold, 0.2f) : with_alpha(Color::white(), 0.06f)})
              .with_children([&](ChildBuilder& c) {
                spawn_icon(c, p.assets, "star", 14, gold);
                spawn_text(c, std::to_string(stars.free), p.assets.bold_font, 14, to_spend ? gold : muted);
              });
        });
  });
  // Any code but 0 and 2 falls back to normal, so a value such as 3 still gets a description,
  // although no button above is then Primary.
  const auto& current = p.difficulty == 0 ? p.config.difficulties.easy
                        : p.difficulty == 2 ? p.config.difficulties.hard
                                            : p.config.difficulties.normal;
  spawn_text(page, current.description, p.assets.body_font, 15, muted);
}

// Collects what a level brings: towers and abilities whose unlock_level equals this index, then a
// raised tower level cap. Empty when it brings nothing, and the card then leaves out its "New:"
// line.
std::vector<std::string> new_things(const GameConfig& config, std::size_t level) {
  std::vector<std::string> items;
  for (const auto& tower : config.towers)
    if (tower.unlock_level == level) items.push_back(tower.name);
  for (const auto& ability : config.abilities)
    if (ability.unlock_level == level) items.push_back(ability.name);
  // The test for level 0 comes first because level - 1 would wrap round for an unsigned index. If
  // the cap goes from 2 on the level before to 3 here, the entry reads "Tower level 3"; an equal
  // cap adds none.
  if (level > 0 && config.max_tower_level(level) > config.max_tower_level(level - 1))
    items.push_back(fmt::format("Tower level {}", config.max_tower_level(level)));
  return items;
}

// Spawns one card of fixed size: a band in the colours of the map's theme, then name, stars and
// novelties. A locked level gets the same layout with fainter colours and a lock in place of its
// numeral, so the grid keeps its shape as levels open. `level` must be a valid index into
// config.levels.
void spawn_level_card(ChildBuilder& column, const Page& p, std::size_t level) {
  const bool open = p.level_unlocked(level);
  const auto& level_config = p.config.levels[level];
  Node card = column_node(0);
  card.width = Val::px(210);
  card.height = Val::px(90);
  card.align_items = AlignItems::Stretch;
  card.justify_content = JustifyContent::Start;
  card.overflow = Overflow::clip();
  auto card_entity = spawn_bundle(column, button(UiAction::PlayLevel{level}, ButtonKind::Secondary, card));
  // The action is attached to locked cards too; Disabled is what marks them as closed.
  if (!open) card_entity.insert(Disabled{});
  card_entity.with_children([&](ChildBuilder& c) {
    const visuals::ThemePalette palette = visuals::theme_palette(level_config.map.theme);
    LinearGradient band_gradient;
    band_gradient.stops = {
        ColorStop{with_alpha(visuals::mix(palette.accent_color, palette.ground_color, 0.55f), open ? 0.9f : 0.25f),
                  Val::percent(0)},
        ColorStop{with_alpha(palette.ground_dark_color, open ? 0.6f : 0.15f), Val::percent(100)}};
    Node band = row_node();
    band.height = Val::px(26);
    band.justify_content = JustifyContent::Center;
    band.align_items = AlignItems::Center;
    c.spawn(band, BackgroundGradient{{band_gradient}}).with_children([&](ChildBuilder& b) {
      if (open)
        spawn_text(b, std::string(level_numeral(level)), p.assets.heavy_font, 19, parchment).insert(TextShadow{});
      else
        spawn_icon(b, p.assets, "lock", 20, muted);
    });
    Node body = centred(column_node(2));
    body.padding = UiRect::axes(Val::px(8), Val::px(3));
    c.spawn(body).with_children([&](ChildBuilder& b) {
      spawn_text(b, std::string(level_display_name(level_config.name)), p.assets.title_font, 15, open ? parchment : muted);
      // Stars of the selected difficulty only, so the same card can show three on easy and none on
      // hard.
      star_row(b, p.assets, p.save.level_stars(level, p.difficulty), 14);
      const auto items = new_things(p.config, level);
      if (!items.empty()) {
        std::string joined;
        // The separator goes before every item but the first: "A" and "B" become "A, B".
        for (const auto& item : items) joined += (joined.empty() ? "" : ", ") + item;
        spawn_text(b, "New: " + joined, p.assets.bold_font, 11, open ? green : muted);
      }
    });
  });
}

// The switch has no default, so compilers that check enum coverage can point out a kind without an
// icon; the return after it covers values outside the enumerators.
std::string_view challenge_icon(ChallengeKind kind) {
  switch (kind) {
    case ChallengeKind::IronWill: return "lives";
    case ChallengeKind::Heroic: return "trait_rage";
    case ChallengeKind::OldGuard: return "tower_arbalest";
  }
  return "lives";
}

// Spawns the strip of challenge buttons below a card. The row itself is spawned even when the
// level has no stars and stays empty, because its height keeps this column level with its
// neighbours.
void spawn_challenge_row(ChildBuilder& column, const Page& p, std::size_t level, bool act_has_stars) {
  Node row = row_node(4);
  // The height depends on the act, not on the level: one starred level gives every column of the
  // act 22 px, and an act without stars spends no space on challenges.
  row.height = Val::px(act_has_stars ? 22.0f : 0.0f);
  column.spawn(row).with_children([&](ChildBuilder& r) {
    if (!p.level_has_stars(level)) return;
    for (const ChallengeKind kind : p.config.level_challenges(level)) {
      // Wins are looked up by "index:id" with the zero-based level, so the fifth level's keys
      // begin with "4:". The format has to agree with the one used when a win is stored.
      const bool won = p.save.challenges.contains(fmt::format("{}:{}", level, kr_sim::config::challenge_id(kind)));
      const std::string hint =
          fmt::format("{} \u2014 {}  (played on Normal){}", kr_sim::config::challenge_name(kind),
                      kr_sim::config::challenge_description(kind, p.config, level), won ? "  \u00b7  Won" : "  \u00b7  +1 star");
      Node n = row_node(5);
      // A zero basis with equal growth splits the row evenly, whatever the icons in each button
      // measure.
      n.flex_basis = Val::px(0);
      n.flex_grow = 1;
      spawn_bundle(r, button(UiAction::PlayChallenge{level, kind}, ButtonKind::Secondary, n), ChallengeHint{hint})
          .with_children([&](ChildBuilder& b) {
            spawn_icon(b, p.assets, challenge_icon(kind), 14, won ? gold : parchment);
            spawn_icon(b, p.assets, "star", 12, won ? gold : with_alpha(Color::white(), 0.18f));
          });
    }
  });
}

// Cuts the levels into acts of levels_per_act, one row for each. Were that 5 with 12 levels, the
// rows would cover 0 to 4, 5 to 9 and 10 to 11, the last cut short by the min; an act that would
// start past the end stops the loop.
void spawn_acts(ChildBuilder& page, const Page& p) {
  const std::size_t count = p.config.levels.size();
  page.spawn(column_node(5)).with_children([&](ChildBuilder& acts) {
    for (std::size_t act = 0; act < act_count; ++act) {
      const std::size_t first = act * levels_per_act;
      if (first >= count) break;
      const std::size_t last = std::min(first + levels_per_act, count);
      // Worked out before any column is spawned, since every challenge row in the act needs the
      // answer for its height.
      bool act_has_stars = false;
      for (std::size_t l = first; l < last; ++l) act_has_stars = act_has_stars || p.level_has_stars(l);
      acts.spawn(centred(row_node(14))).with_children([&](ChildBuilder& r) {
        Node header = column_node();
        header.width = Val::px(130);
        header.align_items = AlignItems::End;
        r.spawn(header).with_children([&](ChildBuilder& h) {
          const Act* info = act_of_level(first);
          spawn_text(h, std::string(info->label), p.assets.heavy_font, 22, gold).insert(TextShadow{});
          spawn_text(h, std::string(info->title), p.assets.title_font, 13, muted);
        });
        for (std::size_t l = first; l < last; ++l)
          r.spawn(column_node(3)).with_children([&](ChildBuilder& column) {
            spawn_level_card(column, p, l);
            spawn_challenge_row(column, p, l, act_has_stars);
          });
      });
    }
  });
}

void spawn_ability_chip(ChildBuilder& row, const Page& p, const kr_sim::config::AbilityConfig& ability) {
  // Same rule as for levels: with unlocked at 3, an ability with unlock_level 3 is still locked
  // and its chip reads "Level 4", counted from 1 for the player.
  const bool open = ability.unlock_level < p.unlocked;
  // A locked ability is never drawn as selected, even if the saved loadout names it.
  const bool selected =
      open && std::find(p.settings.loadout.begin(), p.settings.loadout.end(), ability.id) != p.settings.loadout.end();
  Node n = column_node(2);
  n.width = Val::px(92);
  n.height = Val::px(62);
  auto chip = spawn_bundle(row, button(UiAction::ToggleLoadout{ability.id}, selected ? ButtonKind::Primary : ButtonKind::Secondary, n),
                           Outline{2.0f, 2.0f, selected ? gold : Color::transparent()});
  if (!open) chip.insert(Disabled{});
  chip.with_children([&](ChildBuilder& b) {
    if (open) {
      const Color tint = ability.color_hex ? config::parse_hex_color(*ability.color_hex) : sky;
      spawn_icon(b, p.assets, "ability_" + ability.id, 28, tint);
      spawn_text(b, ability.name, p.assets.title_font, 11, parchment);
    } else {
      spawn_icon(b, p.assets, "lock", 26, muted);
      spawn_text(b, fmt::format("Level {}", ability.unlock_level + 1), p.assets.body_font, 11, muted);
    }
  });
}

}  // namespace

// The gap grows with the icons: 2.1 px at size 14, 6.6 px at 44. With two stars, icons 1 and 2 are
// gold and the third is faint; a count above 3 simply turns all three gold.
void star_row(ChildBuilder& parent, const UiAssets& assets, std::uint8_t stars, float size) {
  parent.spawn(row_node(0.15f * size)).with_children([&](ChildBuilder& r) {
    for (std::uint8_t i = 1; i <= 3; ++i)
      spawn_icon(r, assets, "star", size, stars >= i ? gold : with_alpha(Color::white(), 0.15f));
  });
}

void build_level_select(const UiAssets& assets, const save::SaveData& save, const GameConfig& config,
                        std::uint8_t difficulty, const save::GameSettings& settings, Entity content,
                        Commands& commands) {
  // At least one level counts as unlocked, so a save that holds 0 still leaves the first level
  // playable.
  const Page p{assets, save, config, difficulty, settings,
               static_cast<std::size_t>(std::max<std::uint64_t>(save.unlocked_levels, 1))};
  commands.entity(content).with_children([&](ChildBuilder& page) {
    spawn_text(page, "Choose Your Battle", assets.title_font, 30, gold).insert(TextShadow{});
    spawn_difficulty_row(page, p);
    spawn_acts(page, p);
    spawn_text(page, default_challenge_hint, assets.bold_font, 13, gold).insert(ChallengeHintText{});
    spawn_text(page, "War Arsenal  \u2014  choose 3", assets.title_font, 16, muted);
    page.spawn(row_node(8)).with_children([&](ChildBuilder& loadout) {
      for (const auto& ability : config.abilities) spawn_ability_chip(loadout, p, ability);
    });
    Node back = row_node(8);
    back.width = Val::px(200);
    back.padding = UiRect::axes(Val::px(20), Val::px(10));
    spawn_bundle(page, button(UiAction::BackToMenu{}, ButtonKind::Secondary, back)).with_children([&](ChildBuilder& b) {
      spawn_icon(b, assets, "back", 18, parchment);
      spawn_text(b, "Back", assets.title_font, 18, parchment);
    });
  });
}

void refresh_level_select(Res<UiScreen> screen, Res<save::SaveData> save, Res<state::LevelState> level,
                          Res<save::GameSettings> settings, Res<state::LoadedConfig> config, Res<UiAssets> assets,
                          Query<Entity, With<LevelSelectContent>> content, Commands commands) {
  // Leaving early on other pages loses nothing: coming to this page changes `screen`, which causes
  // a rebuild from the current data.
  if (screen->menu != MenuPage::LevelSelect) return;
  if (!screen.is_changed() && !save.is_changed() && !level.is_changed() && !settings.is_changed()) return;
  if (content.count() != 1) return;
  Entity root{};
  for (Entity e : content) root = e;
  // The old children must go first, or the new page would be added below the old one. The content
  // entity itself stays and is reused.
  commands.entity(root).despawn_descendants();
  build_level_select(*assets, *save, **config, level->difficulty, *settings, root, commands);
}

void update_challenge_hint(Query<Text&, With<ChallengeHintText>> lines,
                           Query<const Interaction&, const ChallengeHint&> buttons) {
  // The hint line is itself part of the rebuilt page, so there may be none yet.
  if (lines.count() != 1) return;
  const std::string* hovered = nullptr;
  // The first match wins. Pressed counts as well as Hovered, so the hint does not fall back to the
  // default while the button is held down.
  for (auto [interaction, hint] : buttons)
    if (!hovered && (interaction == Interaction::Hovered || interaction == Interaction::Pressed)) hovered = &hint.text;
  const std::string& wanted = hovered ? *hovered : std::string(default_challenge_hint);
  lines.for_each([&](Mut<Text> text) {
    // Compares before writing, so the text is touched only when the hint really differs and not on
    // every run.
    if (text.get().value != wanted) text->value = wanted;
  });
}

}  // namespace kestrune::ui::screens
