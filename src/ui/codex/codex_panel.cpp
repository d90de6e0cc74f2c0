/*
 * Builds the codex screen: a hidden overlay with an empty panel, then the panel's content from the
 * configuration and the save. spawn_codex_overlay must have run before build_codex_panel finds a
 * panel to fill. Each rebuild discards the old content and goes down from header to cards to rank
 * rows, with the star counts computed once and passed along. The buttons only carry codex actions;
 * when the save changes, the open panel is built again.
 */
#include "ui/codex/codex_panel.hpp"

#include <fmt/format.h>

#include <array>
#include <limits>
#include <string>

#include "config/hex_color.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/style.hpp"
#include "engine/ui/text.hpp"
#include "ui/codex/stars.hpp"
#include "ui/theme/builders.hpp"
#include "ui/theme/nodes.hpp"
#include "ui/theme/palette.hpp"

namespace kestrune::ui::codex {

using namespace engine::prelude;
using namespace engine::ui;
using engine::render::Color;
using theme::ButtonKind;
using theme::spawn_bundle;
using namespace theme;

namespace {

using theme::palette::gold;
using theme::palette::parchment;
using theme::palette::muted;
using theme::palette::red;
using theme::palette::bronze;
using theme::palette::ink;
using theme::palette::overlay_backdrop;

// A circle of `size` with a 2 px border, its content centred.
Node medallion(float size) {
  // Only the size and layout come from here. The node is a square until the caller spawns it with
  // the `round` radius.
  Node n = square_node(size);
  n.border = UiRect::all(Val::px(2));
  n.justify_content = JustifyContent::Center;
  n.align_items = AlignItems::Center;
  return n;
}

// Larger than any node, so one constant serves the 40 px and the 52 px medallions alike.
const BorderRadius round = BorderRadius::all(std::numeric_limits<float>::max());
constexpr std::size_t cards_per_row = 4;

Node row(float gap) { return row_node(gap); }
Node column(float gap = 0) { return column_node(gap); }

template <class Parent>
EntityCommands text(Parent& parent, std::string value, const theme::FontHandle& font, float size, Color color) {
  return spawn_text(parent, std::move(value), font, size, color);
}

template <class Parent>
EntityCommands no_wrap_text(Parent& parent, std::string value, const theme::FontHandle& font, float size,
                            Color color) {
  return spawn_text(parent, std::move(value), font, size, color, false);
}

template <class Parent>
void icon(Parent& parent, const theme::UiAssets& assets, std::string_view name, float size, Color tint) {
  spawn_icon(parent, assets, name, size, tint);
}

// Wraps twice: the codex action goes into UiAction::Codex, which then converts to the UiAction
// that handle_button_clicks queries for.
UiAction codex(CodexAction action) { return UiAction::Codex{action}; }

void spawn_star_chip(ChildBuilder& header, const theme::UiAssets& assets, const CodexStars& stars) {
  Node chip = row(10);
  chip.padding = UiRect::axes(Val::px(16), Val::px(8));
  chip.border = UiRect::all(Val::px(1.5f));
  chip.align_items = AlignItems::Center;
  // The chip and both header buttons refuse to shrink, so a narrow panel takes the width from the
  // title text.
  chip.flex_shrink = 0;
  header
      .spawn(chip, BorderRadius::all(8), BorderColor::all(with_alpha(gold, 0.7f)),
             BackgroundColor{with_alpha(gold, 0.1f)}, BoxShadow{with_alpha(gold, 0.25f), {0, 0}, 0, 12})
      .with_children([&](ChildBuilder& c) {
        icon(c, assets, "star", 30, gold);
        c.spawn(column()).with_children([&](ChildBuilder& texts) {
          text(texts, fmt::format("{} to spend", stars.free), assets.heavy_font, 20, parchment);
          no_wrap_text(texts, fmt::format("{} earned  \u00b7  {} in the codex", stars.earned, stars.spent),
                       assets.body_font, 12, muted);
        });
      });
}

void spawn_header(ChildBuilder& panel, const theme::UiAssets& assets, const CodexStars& stars) {
  Node header = row(16);
  header.align_items = AlignItems::Center;
  panel.spawn(header).with_children([&](ChildBuilder& h) {
    icon(h, assets, "codex", 40, gold);
    Node title = column();
    // The title takes the spare width, which pushes the star chip and the buttons to the right
    // end.
    title.flex_grow = 1;
    h.spawn(title).with_children([&](ChildBuilder& t) {
      text(t, "THE CODEX", assets.heavy_font, 30, gold).insert(TextShadow{});
      text(t,
           "Lasting upgrades for every battle. Stars come from victories and from challenges; take them back at "
           "any time.",
           assets.body_font, 14, muted);
    });
    spawn_star_chip(h, assets, stars);

    Node refund;
    refund.padding = UiRect::axes(Val::px(14), Val::px(9));
    refund.flex_shrink = 0;
    auto refund_button = spawn_bundle(h, theme::button(codex(codex_action::RefundAll{}), ButtonKind::Secondary, refund));
    // Nothing is spent, so there is nothing to refund. handle_button_clicks leaves out entities
    // with Disabled, so the button stays visible but does not act.
    if (stars.spent == 0) refund_button.insert(theme::Disabled{});
    refund_button.with_children(
        [&](ChildBuilder& b) { no_wrap_text(b, "Refund all", assets.bold_font, 14, parchment); });

    Node close = row(8);
    close.padding = UiRect::axes(Val::px(14), Val::px(9));
    close.flex_shrink = 0;
    spawn_bundle(h, theme::button(codex(codex_action::Close{}), ButtonKind::Secondary, close))
        .with_children([&](ChildBuilder& b) {
          icon(b, assets, "close", 14, parchment);
          text(b, "Close", assets.bold_font, 14, parchment);
        });
  });
}

// Shared by the button and both plain kinds of rank row, so their medallions and texts line up
// down the card.
Node rank_row_node() {
  Node n = row(12);
  n.padding = UiRect::axes(Val::px(8), Val::px(7));
  n.border = UiRect::all(Val::px(1));
  n.align_items = AlignItems::Center;
  n.justify_content = JustifyContent::Start;
  return n;
}

// Draws one rank in one of three forms. With 2 of 4 ranks owned, ranks 0 and 1 are tinted rows,
// rank 2 is the buy button and rank 3 is a dark row. `branch` goes unchanged into BuyRank, so it
// must be the position in the configuration's codex.
void spawn_rank(ChildBuilder& card, Commands& commands, const RankContext& rank, std::size_t branch) {
  const Color c = rank.branch_color;
  // The line joins a rank to the one above it, so the first rank has none.
  if (rank.index > 0) {
    Node connector;
    connector.width = Val::px(3);
    connector.height = Val::px(12);
    // The row's 1 px border, 8 px padding and half of its 40 px medallion put the medallion's
    // centre at 29 px. 27 plus half the line's 3 px is 28.5, so the line meets it almost in the
    // middle.
    connector.margin.left = Val::px(27);
    card.spawn(connector, BackgroundColor{rank.owned ? c : with_alpha(Color::white(), 0.1f)});
  }
  Entity row_entity;
  if (rank.next) {
    auto button = spawn_bundle(card, theme::button(codex(codex_action::BuyRank{branch}),
                                                   rank.affordable ? ButtonKind::Primary : ButtonKind::Secondary,
                                                   rank_row_node()),
                               Outline{1.5f, 2.0f, rank.affordable ? with_alpha(c, 0.8f) : Color::transparent()});
    // The next rank remains a button when the stars do not suffice, but a disabled one with a
    // transparent outline.
    if (!rank.affordable) button.insert(theme::Disabled{});
    row_entity = button.id();
  } else if (rank.owned) {
    row_entity = card.spawn(rank_row_node(), BorderRadius::all(8), BorderColor::all(with_alpha(c, 0.45f)),
                            BackgroundColor{with_alpha(c, 0.1f)})
                     .id();
  } else {
    row_entity = card.spawn(rank_row_node(), BorderRadius::all(8),
                            BorderColor::all(with_alpha(Color::white(), 0.06f)),
                            BackgroundColor{with_alpha(Color::black(), 0.18f)})
                     .id();
  }
  // The three forms differ only in the row entity; its content is added here in one way for all of
  // them.
  codex_rank_row(row_entity, commands, rank);
}

// `owned` is the number of ranks bought in this branch and `free` the stars still to spend;
// `index` is passed on for the buy action.
void spawn_card(ChildBuilder& cards, Commands& commands, const theme::UiAssets& assets,
                const kr_sim::config::CodexBranch& branch, std::size_t index, std::size_t owned,
                std::uint32_t free) {
  const Color c = config::parse_hex_color(branch.color_hex);
  Node card = column(6);
  card.padding = UiRect::all(Val::px(14));
  card.border = UiRect::all(Val::px(1));
  // A zero basis with equal growth splits the row evenly, whatever the length of the texts in each
  // card.
  card.flex_basis = Val::px(0);
  card.flex_grow = 1;
  cards
      .spawn(card, BorderRadius::all(8), BorderColor::all(with_alpha(c, 0.35f)),
             theme::vertical_gradient(with_alpha(c, 0.13f), with_alpha(Color::black(), 0.2f)))
      .with_children([&](ChildBuilder& k) {
        Node header = row(12);
        header.margin.bottom = Val::px(8);
        header.align_items = AlignItems::Center;
        k.spawn(header).with_children([&](ChildBuilder& h) {
          h.spawn(medallion(52), round, BorderColor::all(c), BackgroundColor{with_alpha(c, 0.15f)},
                  BoxShadow{with_alpha(c, 0.4f), {0, 0}, 0, 12})
              .with_children([&](ChildBuilder& m) { icon(m, assets, branch.icon, 30, c); });
          Node title = column();
          title.flex_basis = Val::px(0);
          title.flex_grow = 1;
          h.spawn(title).with_children([&](ChildBuilder& t) {
            text(t, branch.name, assets.heavy_font, 20, c);
            text(t, branch.description, assets.body_font, 12, muted);
          });
        });
        // Ranks are bought in order. With 1 owned, 3 stars free and costs 2, 3, 5, rank 0 is
        // owned, rank 1 is next and affordable since 3 >= 3, and rank 2 is neither. When all are
        // owned no rank is next, so the card has no button.
        for (std::size_t k_rank = 0; k_rank < branch.ranks.size(); ++k_rank) {
          RankContext rank;
          rank.owned = k_rank < owned;
          rank.next = k_rank == owned;
          // Tied to `next`, so a later rank is not shown as affordable even when the stars would
          // cover it. The colour choices in codex_rank_row rely on this.
          rank.affordable = rank.next && free >= branch.ranks[k_rank].cost;
          rank.branch_color = c;
          rank.index = k_rank;
          // The context holds plain pointers to the assets and the branch's rank, so it must not
          // be kept longer than they live.
          rank.assets = &assets;
          rank.rank = &branch.ranks[k_rank];
          spawn_rank(k, commands, rank, index);
        }
      });
}

// The stars are counted once, so the header and the affordability of the ranks use the same
// number.
void spawn_panel_content(ChildBuilder& panel, Commands& commands, const theme::UiAssets& assets,
                         const kr_sim::config::GameConfig& config, const save::SaveData& save) {
  const CodexStars stars = codex_stars(config, save);
  spawn_header(panel, assets, stars);
  Node divider;
  divider.height = Val::px(1);
  panel.spawn(divider, BackgroundColor{with_alpha(bronze, 0.6f)});
  // Rows of four cards: eight in one row leave too little room for a rank row at 1280 px. Empty
  // slots keep the last row's cards as wide as the others.
  panel.spawn(column(16)).with_children([&](ChildBuilder& rows) {
    for (std::size_t first = 0; first < config.codex.size(); first += cards_per_row) {
      rows.spawn(row(16)).with_children([&](ChildBuilder& cards) {
        // Runs over a full row even past the last branch. With 6 branches the second row starts at
        // 4, draws cards 4 and 5 and adds two empty slots.
        for (std::size_t i = first; i < first + cards_per_row; ++i) {
          if (i >= config.codex.size()) {
            Node slot;
            slot.flex_basis = Val::px(0);
            slot.flex_grow = 1;
            cards.spawn(slot);
            continue;
          }
          // The save may hold fewer entries than the configuration has branches; a branch without
          // an entry counts as having no ranks.
          const std::size_t owned = i < save.codex.size() ? save.codex[i] : 0;
          spawn_card(cards, commands, assets, config.codex[i], i, owned, stars.free);
        }
      });
    }
  });
  text(panel,
       "Beat a level to open its challenges: Iron Will, Heroic and Old Guard. Each one won adds a star.",
       assets.body_font, 13, muted);
}

}  // namespace

// Index 0 is "I" and index 4 is "V"; from 5 on the result is a question mark instead of a read
// past the array.
const char* rank_numeral(std::size_t index) {
  constexpr std::array numerals = {"I", "II", "III", "IV", "V"};
  return index < numerals.size() ? numerals[index] : "?";
}

// Adds the content to a row that already exists, by its entity, so the caller decides whether that
// row is a button. The context's assets and rank pointers are dereferenced unchecked and must be
// set.
void codex_rank_row(Entity row_entity, Commands& commands, const RankContext& r) {
  const Color c = r.branch_color;
  const theme::UiAssets& assets = *r.assets;
  commands.entity(row_entity).with_children([&](ChildBuilder& row_builder) {
    // The border takes the branch colour for an affordable rank too, but only an owned one gets
    // the coloured fill.
    const Color medallion_border = r.owned || r.affordable ? c : with_alpha(Color::white(), 0.18f);
    const Color medallion_fill = r.owned ? with_alpha(c, 0.85f) : with_alpha(Color::black(), 0.35f);
    row_builder.spawn(medallion(40), round, BorderColor::all(medallion_border), BackgroundColor{medallion_fill})
        .with_children([&](ChildBuilder& m) {
          text(m, rank_numeral(r.index), assets.heavy_font, 15, r.owned ? ink : r.next ? parchment : muted);
        });
    Node texts = column();
    texts.flex_basis = Val::px(0);
    texts.flex_grow = 1;
    row_builder.spawn(texts).with_children([&](ChildBuilder& t) {
      text(t, r.rank->name, assets.bold_font, 14, r.owned || r.next ? parchment : muted);
      text(t, r.rank->description, assets.body_font, 12, r.owned ? c : muted);
    });
    // An owned rank shows this word in place of its price, so the return skips the cost below.
    if (r.owned) {
      text(row_builder, "Owned", assets.bold_font, 11, c);
      return;
    }
    // Gold means it can be bought now, red that it is next but too expensive, and muted that an
    // earlier rank has to come first.
    const Color tint = r.affordable ? gold : r.next ? red : muted;
    Node cost = row(4);
    cost.align_items = AlignItems::Center;
    row_builder.spawn(cost).with_children([&](ChildBuilder& g) {
      icon(g, assets, "star", 14, tint);
      text(g, std::to_string(r.rank->cost), assets.bold_font, 14, tint);
    });
  });
}

// Spawns the overlay hidden, with the panel still empty. The CodexPanel marker is what
// build_codex_panel looks for later.
void spawn_codex_overlay(Commands commands) {
  Node backdrop = full_window_node();
  backdrop.display = Display::None;
  backdrop.justify_content = JustifyContent::Center;
  backdrop.align_items = AlignItems::Center;
  Node panel = column(16);
  // The percentage limit wins in a narrow window: at 1280 px wide, 98 percent leaves about 1254
  // px.
  panel.width = Val::px(1280);
  panel.max_width = Val::percent(98);
  panel.max_height = Val::percent(96);
  panel.padding = UiRect::axes(Val::px(26), Val::px(20));
  commands
      .spawn(backdrop, CodexBackdrop{}, BackgroundColor{overlay_backdrop},
             Interaction::None, theme::BlocksWorldInput{}, GlobalZIndex{15})
      .with_children([&](ChildBuilder& b) { spawn_bundle(b, theme::panel(panel), CodexPanel{}); });
}

void build_codex_panel(Res<screens::UiScreen> screen, Res<save::SaveData> save, Res<state::LoadedConfig> config,
                       Res<theme::UiAssets> assets, Query<Entity, With<CodexPanel>> panels, Commands commands) {
  // A closed codex is not rebuilt when the save changes. Opening it changes UiScreen, which passes
  // the next test, so the content is up to date by then.
  if (!screen->codex_open) return;
  if (!screen.is_changed() && !save.is_changed()) return;
  // Fills the panel only when there is exactly one; with none or several it does nothing, and the
  // loop below then just takes the single entity.
  if (panels.count() != 1) return;
  Entity panel{};
  for (Entity e : panels) panel = e;
  // The old content must go first, or each rebuild would add another header and set of cards below
  // the previous ones.
  commands.entity(panel).despawn_descendants();
  commands.entity(panel).with_children(
      [&](ChildBuilder& p) { spawn_panel_content(p, commands, *assets, **config, *save); });
}

}  // namespace kestrune::ui::codex
