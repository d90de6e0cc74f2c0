/*
 * Keeps the branch list and the upgrade button of the tower panel in step with the selected tower.
 * The list's visibility and the affordability of its buttons are refreshed on each run, while the
 * buttons themselves are rebuilt only when the tower or its level changes. A remembered key of
 * both tells the two cases apart.
 */
#include "ui/hud/branches.hpp"

#include <limits>

#include "ui/hud/display.hpp"
#include "ui/hud/spawn_hud.hpp"
#include "ui/theme/nodes.hpp"

namespace kestrune::ui::hud {

using namespace engine::prelude;
using namespace engine::ui;

namespace {

// Null when nothing is selected or the selected entity has no Tower, so callers test one pointer
// for both.
const towers::Tower* selected_tower(const state::SelectedEntity& selected, const Query<const towers::Tower&>& towers) {
  return selected.entity ? towers.get(*selected.entity) : nullptr;
}

void spawn_branch(ChildBuilder& list, const theme::UiAssets& assets, const kr_sim::config::BranchConfig& branch,
                  std::size_t index, bool affordable) {
  Node n = theme::column_node(2);
  n.align_items = AlignItems::Start;
  n.padding = UiRect::px(12, 12, 8, 8);
  // The button carries its index in the type's branch list; update_branch_choices uses that index
  // to find the cost again.
  auto button = theme::spawn_bundle(list, theme::button(UiAction::ChooseBranch{index}, theme::ButtonKind::Primary, n));
  // Sets the state for the gold at hand when the button is built; the loop in
  // update_branch_choices keeps it current afterwards.
  if (!affordable) button.insert(theme::Disabled{});
  button.with_children([&](ChildBuilder& b) {
    Node header;
    header.width = Val::percent(100);
    header.align_items = AlignItems::Center;
    header.justify_content = JustifyContent::SpaceBetween;
    b.spawn(header).with_children([&](ChildBuilder& h) {
      theme::spawn_text(h, branch.name, assets.title_font, 16, palette::gold);
      Node cost = theme::row_node(4);
      cost.align_items = AlignItems::Center;
      h.spawn(cost).with_children([&](ChildBuilder& c) {
        theme::spawn_icon(c, assets, "gold", 14, Color::white());
        theme::spawn_text(c, std::to_string(branch.cost), assets.bold_font, 14, palette::parchment);
      });
    });
    theme::spawn_text(b, branch.description, assets.body_font, 12, palette::muted);
  });
}

}  // namespace

void update_branch_choices(Commands commands, Res<state::SelectedEntity> selected, Query<const towers::Tower&> towers,
                           Res<state::LoadedConfig> config, Res<state::HudStats> stats, Res<theme::UiAssets> assets,
                           Query<Entity, With<BranchChoice>> lists, Query<Entity, With<UpgradeRow>> rows,
                           Query<Node&> nodes, Query<Entity, const UiAction&, Optional<const theme::Disabled&>> buttons,
                           Local<std::optional<BranchKey>> key) {
  const towers::Tower* tower = selected_tower(*selected, towers);
  auto list = lists.single();
  if (!list) return;
  if (auto node = nodes.get(*list)) set_display(node, tower && tower->needs_specialisation);
  // The upgrade row stays displayed whatever is selected; toggle_upgrade_button decides about the
  // button.
  if (auto row = rows.single())
    if (auto node = nodes.get(*row)) set_display(node, true);

  const auto* type = tower ? (*config)->tower(tower->id) : nullptr;
  for (auto [entity, action, disabled] : buttons) {
    const auto* choose = action.get_if<UiAction::ChooseBranch>();
    if (!choose) continue;
    // With no known tower type, or an index beyond its branches, the cost becomes the largest
    // integer, which keeps the button disabled for any lower amount of gold.
    const std::int32_t cost = type && choose->branch < type->branches.size() ? type->branches[choose->branch].cost
                                                                             : std::numeric_limits<std::int32_t>::max();
    const bool poor = stats->gold < cost;
    // Comparing with the present state first queues a command only when affordability flips.
    if (poor && !disabled) commands.entity(entity).insert(theme::Disabled{});
    if (!poor && disabled) commands.entity(entity).remove<theme::Disabled>();
  }

  // Leaving here keeps both the old buttons and the key, so selecting the same tower again at the
  // same level just shows the list again.
  if (!tower || !tower->needs_specialisation) return;
  // Reading the selected entity is valid because a non-null tower implies one. Gold is not part of
  // the key, so earning or spending it does not rebuild the list.
  const BranchKey now{*selected->entity, tower->level};
  if (*key == now) return;
  *key = now;
  if (!type) return;
  // The old buttons must go before the new ones are added, or the choices of two towers would pile
  // up in one list.
  commands.entity(*list).despawn_descendants();
  commands.entity(*list).with_children([&](ChildBuilder& l) {
    theme::spawn_text(l, "Choose a specialization", assets->title_font, 14, palette::muted);
    for (std::size_t i = 0; i < type->branches.size(); ++i)
      spawn_branch(l, *assets, type->branches[i], i, stats->gold >= type->branches[i].cost);
  });
}

// Handles visibility alone; whether a visible button can be afforded is settled in
// update_build_cards.
void toggle_upgrade_button(Res<state::SelectedEntity> selected, Query<const towers::Tower&> towers,
                           Query<Node&, With<UpgradeButton>> buttons) {
  const towers::Tower* tower = selected_tower(*selected, towers);
  const bool shown = tower && tower->can_upgrade;
  buttons.for_each([shown](Mut<Node> node) { set_display(node, shown); });
}

}  // namespace kestrune::ui::hud
