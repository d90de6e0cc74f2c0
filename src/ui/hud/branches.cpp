#include "ui/hud/branches.hpp"

#include <limits>

#include "ui/hud/spawn_hud.hpp"

namespace kestrune::ui::hud {

using namespace engine::prelude;
using namespace engine::ui;

namespace {

const towers::Tower* selected_tower(const state::SelectedEntity& selected, const Query<const towers::Tower&>& towers) {
  return selected.entity ? towers.get(*selected.entity) : nullptr;
}

void set_display(Mut<Node>& node, bool shown) {
  const Display wanted = shown ? Display::Flex : Display::None;
  if (node.get().display != wanted) node->display = wanted;
}

void spawn_branch(ChildBuilder& list, const theme::UiAssets& assets, const kr_sim::config::BranchConfig& branch,
                  std::size_t index, bool affordable) {
  Node n;
  n.flex_direction = FlexDirection::Column;
  n.align_items = AlignItems::Start;
  n.padding = UiRect::px(12, 12, 8, 8);
  n.row_gap = Val::px(2);
  auto button = theme::spawn_bundle(list, theme::button(UiAction::ChooseBranch{index}, theme::ButtonKind::Primary, n));
  if (!affordable) button.insert(theme::Disabled{});
  button.with_children([&](ChildBuilder& b) {
    Node header;
    header.width = Val::percent(100);
    header.align_items = AlignItems::Center;
    header.justify_content = JustifyContent::SpaceBetween;
    b.spawn(header).with_children([&](ChildBuilder& h) {
      h.spawn(Node{}, Text{branch.name}, TextFont{assets.title_font, 16}, TextColor{accent_gold});
      Node cost;
      cost.column_gap = Val::px(4);
      cost.align_items = AlignItems::Center;
      h.spawn(cost).with_children([&](ChildBuilder& c) {
        theme::spawn_bundle(c, icon_node(theme::icon_image(assets, "gold"), 14, Color::white()));
        c.spawn(Node{}, Text{std::to_string(branch.cost)}, TextFont{assets.bold_font, 14}, TextColor{parchment});
      });
    });
    b.spawn(Node{}, Text{branch.description}, TextFont{assets.body_font, 12}, TextColor{dim_text});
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
  if (auto row = rows.single())
    if (auto node = nodes.get(*row)) set_display(node, true);

  const auto* type = tower ? (*config)->tower(tower->id) : nullptr;
  for (auto [entity, action, disabled] : buttons) {
    const auto* choose = action.get_if<UiAction::ChooseBranch>();
    if (!choose) continue;
    const std::int32_t cost = type && choose->branch < type->branches.size() ? type->branches[choose->branch].cost
                                                                             : std::numeric_limits<std::int32_t>::max();
    const bool poor = stats->gold < cost;
    if (poor && !disabled) commands.entity(entity).insert(theme::Disabled{});
    if (!poor && disabled) commands.entity(entity).remove<theme::Disabled>();
  }

  if (!tower || !tower->needs_specialisation) return;
  const BranchKey now{*selected->entity, tower->level};
  if (*key == now) return;
  *key = now;
  if (!type) return;
  commands.entity(*list).despawn_descendants();
  commands.entity(*list).with_children([&](ChildBuilder& l) {
    l.spawn(Node{}, Text{"Choose a specialization"}, TextFont{assets->title_font, 14}, TextColor{dim_text});
    for (std::size_t i = 0; i < type->branches.size(); ++i)
      spawn_branch(l, *assets, type->branches[i], i, stats->gold >= type->branches[i].cost);
  });
}

void toggle_upgrade_button(Res<state::SelectedEntity> selected, Query<const towers::Tower&> towers,
                           Query<Node&, With<UpgradeButton>> buttons) {
  const towers::Tower* tower = selected_tower(*selected, towers);
  const bool shown = tower && tower->can_upgrade;
  buttons.for_each([shown](Mut<Node> node) { set_display(node, shown); });
}

}  // namespace kestrune::ui::hud
