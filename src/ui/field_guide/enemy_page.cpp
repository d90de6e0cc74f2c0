/*
 * Builds the guide's right page for the chosen enemy, or hands over to the synergies or the symbol
 * legend. An enemy page combines two sources: the enemy's definition, and its roster entry, which
 * says in which waves it comes on this level and what else releases it. The figures are worked out
 * as text first, with the level and difficulty multipliers applied, and then laid out in boxes.
 * Below them the body splits into traits and waves on the left and the tower estimates on the
 * right.
 */
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "config/hex_color.hpp"
#include "engine/ui/style.hpp"
#include "kr_sim/num.hpp"
#include "ui/field_guide/effect_column.hpp"
#include "ui/field_guide/guide_page.hpp"
#include "ui/field_guide/looks.hpp"
#include "ui/field_guide/page_nodes.hpp"
#include "ui/field_guide/trait_rows.hpp"
#include "ui/theme/builders.hpp"
#include "ui/theme/nodes.hpp"
#include "ui/theme/palette.hpp"

namespace kestrune::ui::field_guide {

using namespace engine::prelude;
using namespace engine::ui;
using kr_sim::config::EnemyConfig;
using theme::spawn_icon;
using theme::spawn_text;
using theme::with_alpha;
namespace palette = theme::palette;

namespace {

const Color black = Color::srgb(0.0f, 0.0f, 0.0f);

// Rounds to the nearest whole number instead of cutting off, so 99.6 reads "100".
std::string whole(float value) { return fmt::format("{:.0f}", value); }

bool flies(const EnemyConfig& enemy) { return enemy.is_flying.value_or(false); }

// Three cues are kept apart: the enemy's own colour tints the disc and its glow, the border tells
// a boss by gold, and the icon turns sky blue for a flyer.
void spawn_portrait(ChildBuilder& header, const EnemyConfig& enemy, const theme::UiAssets& assets) {
  Node n = theme::square_node(84);
  n.border = UiRect::all(Val::px(2));
  n.align_items = AlignItems::Center;
  n.justify_content = JustifyContent::Center;
  const Color tone = config::parse_hex_color(enemy.color_hex);
  header
      .spawn(n, BorderRadius::all(std::numeric_limits<float>::max()),
             BorderColor::all(enemy.boss ? palette::gold : palette::bronze), BackgroundColor{with_alpha(tone, 0.16f)},
             BoxShadow{with_alpha(tone, 0.35f), {0, 0}, 0, 16})
      .with_children([&](ChildBuilder& p) {
        spawn_icon(p, assets, "enemy_" + enemy.id, 54, flies(enemy) ? palette::sky : palette::parchment);
      });
}

void spawn_details(ChildBuilder& header, const EnemyConfig& enemy, const LevelEnemyEntry& entry,
                   const theme::UiAssets& assets) {
  header.spawn(shared_column(1, 4)).with_children([&](ChildBuilder& d) {
    d.spawn(centred_row(10)).with_children([&](ChildBuilder& name) {
      spawn_text(name, enemy.name, assets.heavy_font, 28, enemy.boss ? palette::gold : palette::parchment);
      if (entry.is_new) theme::spawn_bundle(name, new_badge(assets));
    });
    d.spawn(centred_row(6)).with_children([&](ChildBuilder& kind) {
      if (flies(enemy)) {
        spawn_icon(kind, assets, "flying", 16, palette::sky);
        spawn_text(kind, "Flying  \u00b7  only anti-air towers can hit it", assets.bold_font, 13, palette::sky);
      } else {
        spawn_text(kind, "Ground  \u00b7  walks the path", assets.bold_font, 13, palette::muted);
      }
    });
    // The description is optional; without it no text node is spawned, so no empty line or margin
    // is left behind.
    if (enemy.description) {
      Node n;
      n.margin.top = Val::px(4);
      theme::spawn_bundle(d, theme::text_bundle(*enemy.description, assets.body_font, 14, palette::parchment), n);
    }
  });
}

// The level index must be valid, as it is used unchecked. Health takes the page's health
// multiplier, while speed and bounty take the difficulty's own; the lives lost are shown exactly
// as configured.
void spawn_figures(ChildBuilder& page, const PageInputs& in, const EnemyConfig& enemy, const LevelEnemyEntry& entry) {
  const auto& level = in.config.levels[in.level];
  page.spawn(theme::row_node(10)).with_children([&](ChildBuilder& row) {
    const auto stat = [&](std::string_view icon, Color color, std::string_view label, std::string value) {
      guide_stat_row(row, theme::icon_image(in.assets, icon), color, label, std::move(value), in.assets);
    };
    stat("lives", palette::red, "Health", health_figure(enemy, entry, level, in.hp_mult));
    stat("speed", palette::parchment, "Speed", speed_figure(enemy, in.difficulty));
    stat("castle", palette::red, "Lives lost if it gets through", std::to_string(enemy.damage_to_base));
    stat("gold", palette::gold, "Bounty", bounty_figure(enemy, in.difficulty, level));
  });
}

void spawn_trait_line(ChildBuilder& column, const TraitRow& row, const theme::UiAssets& assets) {
  Node line = theme::row_node(12);
  // Aligning to the start keeps the symbol level with the title when a long description wraps over
  // several lines.
  line.align_items = AlignItems::Start;
  column.spawn(line).with_children([&](ChildBuilder& l) {
    spawn_symbol_box(l, assets, row.icon, row.color, 32);
    l.spawn(shared_column(1, 0)).with_children([&](ChildBuilder& texts) {
      spawn_text(texts, std::string(row.title), assets.bold_font, 14, row.color);
      spawn_text(texts, row.description, assets.body_font, 13, palette::parchment);
    });
  });
}

void spawn_wave_chips(ChildBuilder& column, const LevelEnemyEntry& entry, const theme::UiAssets& assets) {
  Node chips = centred_row(6);
  // An enemy that comes in many waves would overflow the column on one line, so the chips wrap,
  // and the row gap separates the wrapped lines.
  chips.flex_wrap = FlexWrap::Wrap;
  chips.row_gap = Val::px(6);
  column.spawn(chips).with_children([&](ChildBuilder& c) {
    std::size_t total = 0;
    for (const auto& [wave, count] : entry.waves) {
      // Summed while the chips are spawned: 5 in wave 3 and 10 in wave 7 give two chips, followed
      // by "15 in all".
      total += count;
      Node chip;
      chip.padding = UiRect::px(8, 8, 3, 3);
      chip.border = UiRect::all(Val::px(1));
      const std::string label = fmt::format("Wave {}  \u00b7  x{}", wave, count);
      c.spawn(chip, BorderRadius::all(4), BorderColor::all(with_alpha(palette::bronze, 0.6f)),
              BackgroundColor{with_alpha(black, 0.25f)})
          .with_children([&](ChildBuilder& t) { spawn_text(t, label, assets.bold_font, 12, palette::parchment); });
    }
    spawn_text(c, fmt::format("{} in all", total), assets.body_font, 12, palette::muted);
  });
}

void spawn_left_column(ChildBuilder& body, const PageInputs& in, const EnemyConfig& enemy,
                       const LevelEnemyEntry& entry) {
  const auto& assets = in.assets;
  body.spawn(shared_column(1.2f, 10)).with_children([&](ChildBuilder& c) {
    spawn_text(c, "Traits", assets.title_font, 13, palette::gold);
    // Kept in a local because both the loop and the empty check below need it.
    const auto rows = enemy_trait_rows(in.config, enemy, in.hp_mult);
    for (const TraitRow& row : rows) spawn_trait_line(c, row, assets);
    if (rows.empty())
      spawn_text(c, "No tricks: only its health and speed stand in your way.", assets.body_font, 13, palette::muted);
    spawn_text(c, "When it comes", assets.title_font, 13, palette::gold);
    // With no waves this line introduces the releasers listed below. An enemy can have both waves
    // and releasers, in which case the chips come first and the releasers follow.
    if (entry.waves.empty())
      spawn_text(c, "Not in the waves themselves:", assets.body_font, 13, palette::muted);
    else
      spawn_wave_chips(c, entry, assets);
    // These are indices into the configuration's enemies, like the entry's own enemy, so they hold
    // only for the configuration that the roster was built from.
    for (const std::size_t index : entry.released_by) {
      const EnemyConfig& releaser = in.config.enemies[index];
      c.spawn(centred_row(8)).with_children([&](ChildBuilder& r) {
        spawn_icon(r, assets, "enemy_" + releaser.id, 20, palette::parchment);
        spawn_text(r, fmt::format("Also released by the {}", releaser.name), assets.body_font, 13,
                   palette::parchment);
      });
    }
  });
}

void enemy_page(ChildBuilder& page, const PageInputs& in, const LevelEnemyEntry& entry) {
  const EnemyConfig& enemy = in.config.enemies[entry.enemy];
  page.spawn(centred_row(18)).with_children([&](ChildBuilder& header) {
    spawn_portrait(header, enemy, in.assets);
    spawn_details(header, enemy, entry, in.assets);
  });
  spawn_figures(page, in, enemy, entry);
  Node body = theme::row_node(24);
  body.flex_grow = 1;
  // A flex item does not normally shrink below its content; a zero minimum lets the body fit the
  // height that the header and figures leave.
  body.min_height = Val::px(0);
  page.spawn(body).with_children([&](ChildBuilder& b) {
    spawn_left_column(b, in, enemy, entry);
    // The tower column is filled through commands and an entity, not a builder, so the empty node
    // is spawned first and its id passed on.
    const Entity right = b.spawn(shared_column(1, 8)).id();
    tower_effect_column(b.commands(), right, in.config, in.level, enemy, in.assets);
  });
}

}  // namespace

// Gives a range because health can grow from wave to wave: health 100 with multiplier 1.5 and ramp
// factors from 1 to 1.4 reads "150 to 210". An enemy in no wave, which can only be released by
// others, keeps factor 1 and gets a single number.
std::string health_figure(const EnemyConfig& enemy, const LevelEnemyEntry& entry,
                          const kr_sim::config::LevelConfig& level, float hp_mult) {
  float low = 1.0f;
  float high = 1.0f;
  if (!entry.waves.empty()) {
    // Starting from opposite infinities lets the first wave set both ends, even when its factor is
    // above or below 1.
    low = std::numeric_limits<float>::infinity();
    high = -low;
    for (const auto& [wave, count] : entry.waves) {
      // Wave numbers in the entry count from 1, the ramp from 0.
      const float factor = level.hp_ramp_factor(wave - 1);
      low = std::min(low, factor);
      high = std::max(high, factor);
    }
  }
  const float base = enemy.health * hp_mult;
  // A spread under 0.02 of the base is not worth a range; the lower end stands for both, so
  // factors 1 and 1.01 show only the first.
  if (high - low < 0.02f) return whole(base * low);
  return fmt::format("{} to {}", whole(base * low), whole(base * high));
}

// Each band excludes its upper limit, and the multiplier is applied before the word is picked:
// speed 2 with multiplier 1.2 gives 2.4, which is already "Fast", not "Steady".
std::string speed_figure(const EnemyConfig& enemy, const kr_sim::config::DifficultyConfig& difficulty) {
  const float s = enemy.speed * difficulty.enemy_speed_mult;
  const char* word = s < 1.6f ? "Slow" : s < 2.4f ? "Steady" : s < 3.5f ? "Fast" : "Very fast";
  return fmt::format("{} ({})", word, plain_number(s));
}

std::string bounty_figure(const EnemyConfig& enemy, const kr_sim::config::DifficultyConfig& difficulty,
                          const kr_sim::config::LevelConfig& level) {
  // A level without its own reward multiplier counts as 1, leaving only the difficulty's.
  const float m = difficulty.gold_reward_mult * level.reward_mult.value_or(1.0f);
  // Rounded before the integer conversion, with halves going away from zero: a reward of 10 at
  // 1.25 is 12.5 and shows as "13 gold".
  const float gold = std::round(static_cast<float>(enemy.gold_reward) * m);
  return fmt::format("{} gold", kr_sim::f32_to_i32(gold));
}

void guide_stat_row(ChildBuilder& parent, const theme::ImageHandle& icon, Color color, std::string_view label,
                    std::string value, const theme::UiAssets& assets) {
  Node box = centred_row(10);
  // Growing from a zero basis shares the row equally among the boxes, so a long label does not
  // make its box wider than the others.
  box.flex_grow = 1;
  box.flex_basis = Val::px(0);
  box.padding = UiRect::px(12, 12, 8, 8);
  box.border = UiRect::all(Val::px(1));
  parent
      .spawn(box, BorderColor::all(with_alpha(palette::bronze, 0.5f)), BorderRadius::all(6),
             BackgroundColor{with_alpha(black, 0.25f)})
      .with_children([&](ChildBuilder& b) {
        b.spawn(theme::square_node(22), ImageNode{icon, color, {}});
        b.spawn(theme::column_node()).with_children([&](ChildBuilder& texts) {
          spawn_text(texts, std::string(label), assets.body_font, 11, palette::muted);
          spawn_text(texts, std::move(value), assets.bold_font, 16, palette::parchment);
        });
      });
}

void guide_page(Commands& commands, Entity column, const PageInputs& in) {
  // The page is optional, so it is tested before being dereferenced. With none chosen, both checks
  // fail and the symbol legend shows as the default.
  const auto* enemy = in.page ? std::get_if<pages::Enemy>(&*in.page) : nullptr;
  const bool synergies = in.page && std::holds_alternative<pages::Synergies>(*in.page);
  commands.entity(column).with_children([&](ChildBuilder& page) {
    if (enemy) {
      const auto entry = std::find_if(in.roster.begin(), in.roster.end(),
                                      [&](const LevelEnemyEntry& e) { return e.enemy == enemy->enemy; });
      // The chosen enemy may be absent from this level's roster; the column then stays empty,
      // since a page cannot be built without the entry's waves.
      if (entry != in.roster.end()) enemy_page(page, in, *entry);
    } else if (synergies) {
      synergies_page(page, in.config, in.save, in.assets);
    } else {
      symbols_page(page, in.assets);
    }
  });
}

}  // namespace kestrune::ui::field_guide
