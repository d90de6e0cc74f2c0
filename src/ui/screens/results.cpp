/*
 * Fills the results panel when a run ends. show_results reacts to the change into Victory or
 * GameOver, clears the ResultContent entity and hands it to spawn_results, which adds the heading,
 * the challenge or stars, the figures and the buttons from top to bottom. All of it is read from
 * RunOutcome, so the resources in it must still describe the finished run at that moment.
 */
#include "ui/screens/results.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "engine/ui/node.hpp"
#include "engine/ui/style.hpp"
#include "ui/screens/level_select.hpp"
#include "ui/theme/nodes.hpp"
#include "ui/theme/palette.hpp"

namespace kestrune::ui::screens {

using namespace engine::prelude;
using namespace engine::ui;
using namespace theme;
using state::GameState;

namespace {

using theme::palette::gold;
using theme::palette::red;
using theme::palette::muted;
using theme::palette::parchment;

void spawn_figure(ChildBuilder& lines, const UiAssets& assets, const char* label, std::string value) {
  Node n = row_node();
  n.justify_content = JustifyContent::SpaceBetween;
  lines.spawn(n).with_children([&](ChildBuilder& r) {
    spawn_text(r, label, assets.body_font, 16, muted);
    spawn_text(r, std::move(value), assets.bold_font, 16, parchment);
  });
}

// Challenge values 0 to 2 are the ChallengeKind values; anything higher means a run without a
// challenge. A challenge run therefore never shows the star row, and a lost run without a
// challenge adds nothing here.
void spawn_challenge_or_stars(ChildBuilder& panel, const UiAssets& assets, const RunOutcome& o, bool victory) {
  const std::uint8_t challenge = o.level->challenge;
  if (challenge <= 2) {
    const auto name = kr_sim::config::challenge_name(static_cast<kr_sim::config::ChallengeKind>(challenge));
    if (victory) {
      Node row = row_node(10);
      row.align_items = AlignItems::Center;
      panel.spawn(row).with_children([&](ChildBuilder& r) {
        spawn_icon(r, assets, "star", 44, gold);
        spawn_text(r, fmt::format("Challenge won: {}", name), assets.title_font, 20, gold);
      });
      spawn_text(panel, "A star for the Codex.", assets.body_font, 14, muted);
    } else {
      spawn_text(panel, fmt::format("Challenge: {}", name), assets.title_font, 18, muted);
    }
  } else if (victory && o.level->mode.kind == state::GameMode::Kind::Campaign) {
    // LastVictory is read only after a campaign win, and must by then hold this run's stars.
    star_row(panel, assets, o.last_victory->stars, 44);
  }
}

void spawn_buttons(ChildBuilder& panel, const UiAssets& assets, const RunOutcome& o, bool victory) {
  const state::LevelState& level = *o.level;
  // Outside the campaign there is one way onward, so restart, next level and level select are left
  // out.
  if (level.mode.kind != state::GameMode::Kind::Campaign) {
    menu_button(panel, UiAction::ContinueRun{2}, ButtonKind::Primary, "Continue", assets, 280);
    return;
  }
  const std::size_t next = level.level + 1;
  const std::size_t unlocked = static_cast<std::size_t>(std::max<std::uint64_t>(o.save->unlocked_levels, 1));
  if (victory) {
    // The next level must both exist and be open. After level 4 of 10, next is 5: the button
    // appears with 6 levels unlocked, but not with 5.
    if (next < o.config->config->levels.size() && next < unlocked)
      menu_button(panel, UiAction::NextLevel{}, ButtonKind::Primary, "Next Level", assets, 280);
    menu_button(panel, UiAction::RestartLevel{}, ButtonKind::Secondary, "Play Again", assets, 280);
  } else {
    menu_button(panel, UiAction::RestartLevel{}, ButtonKind::Primary, "Try Again", assets, 280);
    // Offered only after losing a run without a challenge that was not already on easy.
    if (level.challenge > 2 && level.difficulty != 0)
      menu_button(panel, UiAction::TryOnEasy{}, ButtonKind::Secondary, "Try on Easy", assets, 280);
  }
  menu_button(panel, UiAction::OpenLevelSelect{}, ButtonKind::Secondary, "Level Select", assets, 280);
}

void spawn_results(ChildBuilder& panel, const UiAssets& assets, const RunOutcome& o, bool victory) {
  const auto& levels = o.config->config->levels;
  // Clamps the index to the last level, so a stale one still finds a name. The empty list is
  // handled first because size() - 1 would wrap round.
  const std::size_t shown = levels.empty() ? 0 : std::min(o.level->level, levels.size() - 1);
  spawn_icon(panel, assets, victory ? "trophy" : "defeat", 64, victory ? gold : red);
  if (victory)
    spawn_text(panel, "Victory", assets.heavy_font, 44, gold).insert(TextShadow{});
  else
    spawn_text(panel, "The Keep Has Fallen", assets.heavy_font, 34, red).insert(TextShadow{});
  spawn_text(panel, levels.empty() ? std::string() : levels[shown].name, assets.title_font, 17, muted);
  spawn_challenge_or_stars(panel, assets, o, victory);

  Node lines = column_node(4);
  lines.width = Val::percent(80);
  lines.margin.top = lines.margin.bottom = Val::px(6);
  const std::size_t wave_count = o.waves->wave_count;
  // wave_index counts from 0: a defeat at index 6 of 20 shows "7 / 20", and the min keeps the
  // figure from passing the total. A victory shows the full count whatever the index.
  const std::size_t waves_seen = victory ? wave_count : std::min(wave_count, o.waves->wave_index + 1);
  panel.spawn(lines).with_children([&](ChildBuilder& l) {
    // Lives can end below zero, and the panel then shows 0.
    spawn_figure(l, assets, "Lives left", fmt::format("{} / {}", std::max(o.hud->lives, 0), o.hud->max_lives));
    spawn_figure(l, assets, "Waves", fmt::format("{} / {}", waves_seen, wave_count));
    spawn_figure(l, assets, "Score", fmt::format("{}", o.hud->score));
  });
  spawn_buttons(panel, assets, o, victory);
}

}  // namespace

void show_results(Res<State<GameState>> state, RunOutcome outcome, Res<UiAssets> assets,
                  Query<Entity, With<ResultContent>> content, Commands commands) {
  // Without this the panel would be torn down and rebuilt on every run of the system while the
  // state lasts.
  if (!state.is_changed()) return;
  const GameState s = state->get();
  if (s != GameState::Victory && s != GameState::GameOver) return;
  if (content.count() != 1) return;
  Entity panel{};
  for (Entity e : content) panel = e;
  commands.entity(panel).despawn_descendants();
  commands.entity(panel).with_children(
      [&](ChildBuilder& p) { spawn_results(p, *assets, outcome, s == GameState::Victory); });
}

}  // namespace kestrune::ui::screens
