/*
 * Builds the synergy texts of the interface from the simulation's state. For an armed build card,
 * the card and hovered cell become an ArmedCell, the simulation previews the links there, and the
 * resulting lines go into a single floating node placed beside the projected cell. For a selected
 * tower, the lines come from links already formed and go into the tower panel. Both systems
 * recompute their lines on each run but write to the components only when something differs, and
 * both hide their node when there are no lines.
 */
#include "ui/synergy/hint.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/ui/interaction.hpp"
#include "engine/ui/style.hpp"
#include "render_scale/ui_projection.hpp"
#include "ui/theme/builders.hpp"

namespace kestrune::ui::synergy {

using namespace engine::prelude;
using engine::render::Color;
using engine::ui::Display;
using engine::ui::Val;

namespace {

// No lines give an empty string, and there is no newline after the last line.
std::string joined(const std::vector<std::string>& lines) { return fmt::format("{}", fmt::join(lines, "\n")); }

// Compares through get() and writes only on a difference, so calling this every frame with the
// same value leaves the node untouched.
void set_display(Mut<engine::ui::Node>& node, Display display) {
  if (node.get().display == display) return;
  node->display = display;
}

// The node starts hidden and without text; show_synergy_hint fills and places it on a later run.
void spawn_hint(Commands& commands, const theme::UiAssets& assets) {
  engine::ui::Node node;
  node.display = Display::None;
  node.position_type = engine::ui::PositionType::Absolute;
  node.padding = {Val::px(10), Val::px(10), Val::px(5), Val::px(5)};
  node.border = engine::ui::UiRect::all(Val::px(1));
  commands
      .spawn(SynergyHint{}, node, engine::ui::BorderColor::all(Color::srgb(0.8f, 0.62f, 1.0f, 0.55f)),
             engine::ui::BorderRadius::all(6), engine::ui::BackgroundColor{Color::srgb(0.06f, 0.04f, 0.09f, 0.82f)},
             engine::ui::GlobalZIndex{30}, engine::ui::Pickable::ignore())
      .with_children([&](ChildBuilder& b) {
        // show_synergy_hint writes to the node's first child, so this text must stay in front of
        // any child added later.
        theme::spawn_bundle(b, theme::text_bundle("", assets.bold_font, 15, Color::srgb(0.8f, 0.62f, 1.0f)),
                            engine::ui::Node{},
                            engine::ui::TextShadow{{4.0f, 4.0f}, Color::srgb(0.0f, 0.0f, 0.0f, 0.75f)});
      });
}

}  // namespace

// Empty when no card is armed, when no cell is hovered, or when the config has no tower type for
// the card. Both the hint and the link preview start from this, so they agree on the cell.
std::optional<ArmedCell> armed_cell(const state::HoverCell& hover, const state::SelectedBuild& build,
                                    const kr_sim::sim::Sim& sim) {
  if (!build.tower || !hover.cell) return std::nullopt;
  const auto type = sim.config->tower_index(*build.tower);
  if (!type) return std::nullopt;
  return ArmedCell{*type, {hover.cell->first, hover.cell->second}};
}

std::vector<std::string> hint_lines(const kr_sim::sim::Sim& sim, const ArmedCell& armed, const save::SaveData& save) {
  std::vector<std::string> lines;
  // Synergy indices already listed. The preview can name one synergy several times, for instance
  // with different partners: entries 3, 3, 1 give two lines, in the order 3, 1.
  std::vector<std::size_t> seen;
  const auto& synergies = sim.config->synergies;
  for (const auto& entry : sim.synergy_preview(armed.tower_type, armed.cell.x, armed.cell.z, false, 0)) {
    if (entry.synergy >= synergies.size() || std::find(seen.begin(), seen.end(), entry.synergy) != seen.end())
      continue;
    seen.push_back(entry.synergy);
    const auto& s = synergies[entry.synergy];
    // This is the set celebrate_new_synergies inserts into, so a name appears here once that
    // synergy has been celebrated.
    lines.push_back(save.discovered_synergies.contains(s.id) ? fmt::format("+ {}", s.name) : "+ Unknown synergy");
  }
  return lines;
}

void show_synergy_hint(Res<State<state::GameState>> game_state, Res<state::HoverCell> hover,
                       Res<state::SelectedBuild> build, Res<kr_sim::sim::Sim> sim, Res<save::SaveData> save,
                       std::optional<Res<theme::UiAssets>> assets,
                       std::optional<Res<engine::window::PrimaryWindow>> window, HintCameraQuery cameras,
                       std::optional<Res<engine::ui::UiScale>> ui_scale,
                       Res<engine::assets::Assets<engine::render::Image>> images, HintQuery hints,
                       Query<engine::ui::Text&> texts, Commands commands) {
  const kr_sim::sim::Sim& s = *sim;
  std::vector<std::string> lines;
  // Outside gameplay, or over a cell that cannot be built on, lines stays empty, and that hides
  // the node further down.
  if (game_state->get() == state::GameState::Gameplay) {
    const auto armed = armed_cell(*hover, *build, s);
    if (armed && s.grid.can_build(armed->cell)) lines = hint_lines(s, *armed, *save);
  }

  std::optional<glm::vec2> anchor;
  const auto camera = cameras.single();
  if (hover->cell && camera && window) {
    const auto& [camera3d, global] = *camera;
    const float size = s.grid.cell_size;
    // Centre of the cell in world space, with the grid centred on the origin. With width 10 and
    // cell size 2, column 0 lies at 0 - 10 + 1 = -9 and column 9 at 18 - 10 + 1 = 9.
    const glm::vec3 centre{static_cast<float>(hover->cell->first) * size -
                               static_cast<float>(s.grid.width) * size / 2.0f + size / 2.0f,
                           0.9f,
                           static_cast<float>(hover->cell->second) * size -
                               static_cast<float>(s.grid.depth) * size / 2.0f + size / 2.0f};
    const float ui = ui_scale ? (*ui_scale)->value : 1.0f;
    anchor = render_scale::UiProjection(camera3d, global, **window, *images, ui).project(centre);
  }

  auto hint = hints.begin();
  // Nothing to fill yet: spawn the node if the assets are there, else try again on the next run.
  // Returning here keeps the code below from using a node that does not exist.
  if (hint == hints.end()) {
    if (assets) spawn_hint(commands, **assets);
    return;
  }
  auto [node, children] = *hint;
  // Without a projected position there is no place to show the lines, so a missing camera, window
  // or hovered cell hides the hint too.
  if (lines.empty() || !anchor) {
    set_display(node, Display::None);
    return;
  }
  // Edits a copy and hands it over whole, so that the node changes only if its display or position
  // really moved.
  engine::ui::Node next = node.get();
  next.display = Display::Flex;
  // Offset from the projected point to keep the cell itself visible: a point at (400, 300) puts
  // the node at left 434, top 288.
  next.left = Val::px(anchor->x + 34.0f);
  next.top = Val::px(anchor->y - 12.0f);
  node.set_if_neq(next);
  if (!children || children->entities.empty()) return;
  auto text = texts.get(children->entities.front());
  if (!text) return;
  std::string value = joined(lines);
  if (text.get().value != value) text->value = std::move(value);
}

// A link is stored on the tower that receives the synergy and names the giver as its partner. What
// the tower receives is therefore read from its own links, while what it gives has to be found by
// searching the links of all towers.
std::vector<std::string> panel_lines(const kr_sim::sim::Sim& sim, std::uint32_t tower) {
  std::vector<std::string> lines;
  const kr_sim::sim::SimTower* selected = sim.tower(tower);
  if (!selected) return lines;
  const auto& synergies = sim.config->synergies;
  const auto& types = sim.config->towers;
  const auto type_name = [&](const kr_sim::sim::SimTower* t) -> std::string {
    // A partner that is gone, or a type outside the config, yields an empty name instead of a bad
    // access; the line is still listed.
    return t && t->tower_type < types.size() ? types[t->tower_type].name : std::string();
  };
  for (const auto& link : selected->synergy_links) {
    if (link.synergy >= synergies.size()) continue;
    const auto& s = synergies[link.synergy];
    lines.push_back(fmt::format("{} (from {}): {}", s.name, type_name(sim.tower(link.partner)), s.description));
  }
  // Every matching link gets its own line, so a tower that receives two synergies from the
  // selected one appears twice.
  for (const auto& other : sim.towers)
    for (const auto& link : other.synergy_links)
      if (link.partner == tower && link.synergy < synergies.size())
        lines.push_back(fmt::format("Gives {} to {}", synergies[link.synergy].name, type_name(&other)));
  return lines;
}

void update_synergy_panel(Res<state::SelectedEntity> selected, Query<const towers::Tower&> tower_views,
                          Res<kr_sim::sim::Sim> sim,
                          Query<engine::ui::Text&, engine::ui::Node&, With<SynergyPanelText>> panels) {
  auto panel = panels.begin();
  if (panel == panels.end()) return;
  std::vector<std::string> lines;
  // The selected entity may not be a tower; then lines stays empty and the panel text is hidden.
  // sim_id leads from the entity to the simulation's tower.
  if (selected->entity)
    if (const towers::Tower* view = tower_views.get(*selected->entity)) lines = panel_lines(*sim, view->sim_id);
  auto [text, node] = *panel;
  std::string value = joined(lines);
  if (text.get().value != value) text->value = std::move(value);
  set_display(node, lines.empty() ? Display::None : Display::Flex);
}

}  // namespace kestrune::ui::synergy
