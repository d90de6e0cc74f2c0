/*
 * Draws the tower side of an enemy's page by walking the ranked effects and giving each a line
 * under the column entity. The share computed once per tower feeds both the verdict and the bar,
 * so text and bar agree. The nested builders run inside one another and capture by reference,
 * since each is used only during its own call.
 */
#include "ui/field_guide/effect_column.hpp"

#include "config/hex_color.hpp"
#include "engine/ui/style.hpp"
#include "ui/field_guide/effectiveness.hpp"
#include "ui/field_guide/page_nodes.hpp"
#include "ui/theme/builders.hpp"
#include "ui/theme/nodes.hpp"
#include "ui/theme/palette.hpp"

namespace kestrune::ui::field_guide {

using namespace engine::prelude;
using namespace engine::ui;
using theme::spawn_text;
namespace palette = theme::palette;

namespace {

void spawn_tower_line(ChildBuilder& column, const TowerEffect& effect, const kr_sim::config::EnemyConfig& enemy,
                      const theme::UiAssets& assets) {
  const auto& tower = *effect.tower;
  // The verdict is taken once because its colour serves twice, for the text and for the bar's
  // fill.
  const Verdict verdict = tower_verdict(tower, enemy, effect.share);
  column.spawn(centred_row(10)).with_children([&](ChildBuilder& l) {
    theme::spawn_icon(l, assets, "tower_" + tower.id, 26, config::parse_hex_color(tower.color_hex));
    l.spawn(shared_column(1, 3)).with_children([&](ChildBuilder& t) {
      // Spreading the free space pushes the name to the left edge and the verdict to the right.
      Node top = theme::row_node();
      top.justify_content = JustifyContent::SpaceBetween;
      t.spawn(top).with_children([&](ChildBuilder& row) {
        spawn_text(row, tower.name, assets.bold_font, 13, palette::parchment);
        spawn_text(row, verdict.text, assets.bold_font, 12, verdict.color);
      });
      Node track;
      track.height = Val::px(5);
      t.spawn(track, BorderRadius::all(3), BackgroundColor{Color::srgb(1.0f, 1.0f, 1.0f, 0.08f)})
          .with_children([&](ChildBuilder& bar) {
            // Percentages are relative to the track, so the bar needs no pixel width: a share of
            // 0.35 fills 35% of it. The share is already clamped to 0 to 1, so the fill does not
            // outgrow its track.
            Node fill;
            fill.width = Val::percent(effect.share * 100.0f);
            fill.height = Val::percent(100);
            bar.spawn(fill, BorderRadius::all(3), BackgroundColor{verdict.color});
          });
    });
  });
}

}  // namespace

void tower_effect_column(Commands& commands, Entity column, const kr_sim::config::GameConfig& config,
                         std::size_t level, const kr_sim::config::EnemyConfig& enemy, const theme::UiAssets& assets) {
  commands.entity(column).with_children([&](ChildBuilder& c) {
    spawn_text(c, "Your towers against it", assets.title_font, 13, palette::gold);
    // The effects arrive sorted, and the line order is simply theirs.
    for (const TowerEffect& effect : tower_effects(config, level, enemy)) spawn_tower_line(c, effect, enemy, assets);
    Node note;
    note.margin.top = Val::px(4);
    theme::spawn_bundle(c,
                        theme::text_bundle("Share of each tower's damage that lands, after resistances, armour, "
                                           "dodging and flight.",
                                           assets.body_font, 11, palette::muted),
                        note);
  });
}

}  // namespace kestrune::ui::field_guide
