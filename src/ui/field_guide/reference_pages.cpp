/*
 * Fills the caller's column with one of the two general pages. The legend page walks a constant
 * table, which symbol_legend also hands out to other code. The synergies page walks the
 * configuration and lets the save decide, card by card, whether the partner tower and the effect
 * are revealed. Apart from the table nothing is kept between calls, so a new discovery appears
 * when the page is next spawned.
 */
#include <fmt/format.h>

#include <array>

#include "engine/ui/style.hpp"
#include "ui/field_guide/guide_page.hpp"
#include "ui/field_guide/looks.hpp"
#include "ui/field_guide/page_nodes.hpp"
#include "ui/field_guide/guide_colors.hpp"
#include "ui/theme/builders.hpp"
#include "ui/theme/nodes.hpp"
#include "ui/theme/palette.hpp"

namespace kestrune::ui::field_guide {

using namespace engine::prelude;
using namespace engine::ui;
using theme::spawn_icon;
using theme::spawn_text;
using theme::with_alpha;
namespace palette = theme::palette;
namespace tc = guide_colors;

namespace {

// The same colour as the synergies button in the roster list, so the two read as belonging
// together.
const Color violet = tc::synergy;

// The table is built on the first call and lives until the program ends, so references and spans
// to it stay valid. The page shows the rows in this order. Adding a row means raising the size in
// both array types, since surplus rows do not compile.
const std::array<LegendEntry, 18>& legend() {
  static const std::array<LegendEntry, 18> entries = {{
      {"flying", "Flying", palette::sky,
       "Flies over the path: only towers that can aim at the sky hit it. Its icon shows blue."},
      {"trait_plated", "Plated", tc::plated, "Resists physical damage (arrows, stones). Use magic."},
      {"trait_armor", "Armoured", tc::steel, "Every physical hit loses a flat amount: weak, rapid hits struggle."},
      {"trait_warded", "Warded", tc::warded, "Resists magic damage, or is immune to it. Use physical towers."},
      {"trait_evasive", "Evasive", tc::mint, "Dodges single shots. Splash, beams, pools and chains always hit."},
      {"trait_shield", "Shielded", palette::sky, "A barrier soaks damage before its health."},
      {"trait_regen", "Regenerates", palette::green, "Heals itself over time. Needs steady damage."},
      {"trait_heal", "Healer", palette::green, "Heals the enemies around it. Kill it first."},
      {"trait_ward", "Shield caster", palette::green, "Wraps nearby enemies in shields."},
      {"trait_brood", "Brood", palette::red, "Spawns more enemies while alive or when it dies."},
      {"trait_rage", "Enrages", palette::red, "Runs faster once wounded."},
      {"trait_ghost", "Ethereal", palette::sky, "Fades out now and then: physical damage passes through it."},
      {"trait_burrow", "Burrows", tc::earth, "Travels underground for part of the path."},
      {"trait_disable", "Silences towers", tc::cyan, "Shuts down the towers near it for a while."},
      {"trait_freeze", "Frost death", palette::sky, "Freezes nearby towers when it dies."},
      {"trait_embers", "Choking embers", tc::ember, "Slows the fire of nearby towers when it dies."},
      {"lock", "Immune", palette::muted, "Ignores burning, slowing or stuns."},
      {"trait_boss", "Boss", palette::gold, "A champion with its own health bar and changing tactics."},
  }};
  return entries;
}

void spawn_legend_cell(ChildBuilder& legend, const LegendEntry& entry, const theme::UiAssets& assets) {
  Node cell = centred_row(12);
  // Two cells fit on a line and the rest of the width holds the gap: in an 800 px column each
  // takes 384, and 768 plus the 20 px gap is 788. Below about 500 px the gap no longer fits and
  // the cells stack singly.
  cell.width = Val::percent(48);
  legend.spawn(cell).with_children([&](ChildBuilder& c) {
    spawn_symbol_box(c, assets, entry.icon, entry.color, 34);
    c.spawn(shared_column(1, 0)).with_children([&](ChildBuilder& t) {
      spawn_text(t, std::string(entry.title), assets.bold_font, 14, entry.color);
      spawn_text(t, std::string(entry.description), assets.body_font, 12, palette::parchment);
    });
  });
}

// One synergy as a card. The first tower is shown either way; the partner, the synergy's name and
// its description appear only once discovered, and until then an info icon and a question take
// their place.
void spawn_synergy_card(ChildBuilder& list, const kr_sim::config::GameConfig& config,
                        const kr_sim::config::SynergyConfig& synergy, bool discovered,
                        const theme::UiAssets& assets) {
  const TowerLook tower = tower_look(config, assets, synergy.tower);
  // Looked up in both cases but used only in the discovered branches, so a hidden card does not
  // give the partner away.
  const TowerLook partner = tower_look(config, assets, synergy.partner);
  Node card = centred_row(14);
  card.padding = UiRect::px(14, 14, 10, 10);
  card.border = UiRect::all(Val::px(1));
  // Undiscovered cards keep the same hue at a lower opacity, which makes them recede behind the
  // discovered ones.
  list.spawn(card, BorderRadius::all(8), BorderColor::all(with_alpha(violet, discovered ? 0.5f : 0.2f)),
             BackgroundColor{with_alpha(violet, discovered ? 0.08f : 0.03f)})
      .with_children([&](ChildBuilder& c) {
        c.spawn(theme::square_node(34), ImageNode{tower.icon, tower.color, {}});
        spawn_text(c, "+", assets.heavy_font, 20, violet);
        if (discovered)
          c.spawn(theme::square_node(34), ImageNode{partner.icon, partner.color, {}});
        else
          spawn_icon(c, assets, "info", 30, palette::muted);
        // Takes the width the icons leave, starting from a zero basis, so a long description wraps
        // inside the card.
        c.spawn(shared_column(1, 2)).with_children([&](ChildBuilder& t) {
          if (discovered) {
            spawn_text(t, fmt::format("{}  \u00b7  {} + {}", synergy.name, tower.name, partner.name),
                       assets.bold_font, 15, violet);
            spawn_text(t, synergy.description, assets.body_font, 13, palette::parchment);
          } else {
            spawn_text(t, "Undiscovered", assets.bold_font, 15, palette::muted);
            spawn_text(t, fmt::format("The {} works with another tower. Which one?", tower.name), assets.body_font,
                       13, palette::muted);
          }
        });
      });
}

}  // namespace

// The span points into the static table, so callers may keep it.
std::span<const LegendEntry> symbol_legend() { return legend(); }

void symbols_page(ChildBuilder& column, const theme::UiAssets& assets) {
  spawn_text(column, "What the symbols mean", assets.heavy_font, 26, palette::gold);
  spawn_text(column,
             "The next-wave preview at the top shows each coming enemy with small symbols for its traits. Click an "
             "enemy there to open its page here.",
             assets.body_font, 14, palette::parchment);
  Node cells = theme::row_node(20);
  cells.flex_wrap = FlexWrap::Wrap;
  // Wrapped lines stand 12 px apart, closer than the 20 px between the two cells of a line.
  cells.row_gap = Val::px(12);
  column.spawn(cells).with_children([&](ChildBuilder& l) {
    for (const LegendEntry& entry : legend()) spawn_legend_cell(l, entry, assets);
  });
}

// Cards follow the configuration's order. Discovery is tested by the synergy's id in the save,
// just as synergy_count does, so the number of revealed cards matches the figure on the list
// button. Without configured synergies only the heading and the introduction appear.
void synergies_page(ChildBuilder& column, const kr_sim::config::GameConfig& config, const save::SaveData& save,
                    const theme::UiAssets& assets) {
  spawn_text(column, "Tower synergies", assets.heavy_font, 26, violet);
  spawn_text(column,
             "Some towers work together when they stand close (within two cells, diagonals too). Build them side "
             "by side to discover what they do.",
             assets.body_font, 14, palette::parchment);
  column.spawn(theme::column_node(12)).with_children([&](ChildBuilder& list) {
    for (const auto& synergy : config.synergies)
      spawn_synergy_card(list, config, synergy, save.discovered_synergies.contains(synergy.id), assets);
  });
}

}  // namespace kestrune::ui::field_guide
