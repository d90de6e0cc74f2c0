/*
 * Drives the build cards, the tower panel's icon and the start and upgrade buttons from the
 * current game state, and writes the card tooltip. The list of towers unlocked at the level
 * decides which cards show and which number each one gets. Gold decides what is disabled or turns
 * red. The tooltip is put together from the tower's stats, phrases derived from its traits, and
 * its synergies, of which the undiscovered ones are only counted.
 */
#include "ui/hud/build_cards.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "config/hex_color.hpp"
#include "ui/hud/display.hpp"
#include "ui/hud/spawn_hud.hpp"
#include "ui/hud/texts.hpp"

namespace kestrune::ui::hud {

using namespace engine::prelude;
using kr_sim::config::AttackKind;
using kr_sim::config::TowerConfig;

namespace {

// has tells whether the entity carries the marker now. A command is queued only when that differs
// from what is wanted, so steady states cost nothing.
void set_disabled(Commands& commands, Entity e, bool has, bool wanted) {
  if (wanted && !has) commands.entity(e).insert(theme::Disabled{});
  if (!wanted && has) commands.entity(e).remove<theme::Disabled>();
}

// An unknown id costs 0, so its card is not disabled as long as gold is 0 or more.
std::int32_t cost_of(const kr_sim::config::GameConfig& config, const std::string& id) {
  const auto* tower = config.tower(id);
  return tower ? tower->cost : 0;
}

bool has_pool(const TowerConfig& tower) {
  return std::any_of(tower.specials.begin(), tower.specials.end(), [](const auto& special) {
    return std::holds_alternative<kr_sim::config::Special::Pool>(special.value);
  });
}

// An empty list gives an empty string; the separator goes in front of each phrase after the first.
std::string joined(const std::vector<std::string>& phrases) {
  std::string out;
  for (const auto& p : phrases) out += (out.empty() ? "" : ", ") + p;
  return out;
}

// What the strong and weak phrases are chosen by.
struct Traits {
  // Callers unpack these by position and they are all bools, so changing the order here without
  // changing traits_of and both bindings would compile and mix up the traits.
  bool area, beam, magic, flyer;
};

// A pool counts as area damage even with a splash radius of 0. An unset can_target_flying is taken
// as false.
Traits traits_of(const TowerConfig& t) {
  return {has_pool(t) || t.splash_radius > 0.0f, std::holds_alternative<AttackKind::Beam>(t.attack.value),
          t.damage_type == kr_sim::config::DamageType::Magic, t.can_target_flying.value_or(false)};
}

}  // namespace

// Keeps the config's order, which update_build_cards relies on to number the cards. At level 2,
// towers with unlock levels 0, 1 and 2 are included.
std::vector<std::string> available_towers(const kr_sim::config::GameConfig& config, std::size_t level) {
  std::vector<std::string> ids;
  for (const auto& tower : config.towers)
    if (tower.unlock_level <= level) ids.push_back(tower.id);
  return ids;
}

// Support towers are answered first, since the damage phrases below would not fit them. For the
// others one phrase about damage type is always added, so the result is not empty.
std::vector<std::string> strong_against(const TowerConfig& t) {
  if (std::holds_alternative<AttackKind::Support>(t.attack.value)) return {"empowering the towers around it"};
  const auto [area, beam, magic, flyer] = traits_of(t);
  std::vector<std::string> out;
  if (t.slow_factor > 0.0f) out.push_back("fast runners (slows them)");
  if (area) out.push_back("swarms and dodgers");
  if (beam) out.push_back("bosses and dodgers (never misses)");
  out.push_back(magic ? "plated and ghostly foes" : "warded foes");
  // Single-target towers earn this only with full damage to flyers: an air multiplier of 0.7 fails
  // the test, while an unset one counts as 1. Area towers get the flocks phrase below whatever
  // their multiplier.
  if (!beam && flyer && !area && t.air_damage_mult.value_or(1.0f) >= 1.0f) out.push_back("flyers");
  if (area && flyer) out.push_back("flocks of flyers");
  return out;
}

std::vector<std::string> weak_against(const TowerConfig& t) {
  if (std::holds_alternative<AttackKind::Support>(t.attack.value)) return {"fights nothing itself"};
  const auto [area, beam, magic, flyer] = traits_of(t);
  std::vector<std::string> out;
  out.push_back(magic ? "warded foes" : "plated foes");
  // The multiplier matters only if the tower can hit flyers at all. 0.7 reads as reduced, 0.5 and
  // below as half, and 1 or more adds nothing.
  if (flyer && t.air_damage_mult) {
    const float air = *t.air_damage_mult;
    if (air > 0.5f && air < 1.0f) out.push_back("flyers (reduced damage)");
    if (air <= 0.5f) out.push_back("flyers (half damage)");
  }
  if (!flyer) out.push_back("flyers");
  if (!beam && !area) out.push_back("dodging swarms");
  // Uses the same limits as the air multiplier; when it is unset there is no ground phrase.
  if (t.ground_damage_mult) {
    const float ground = *t.ground_damage_mult;
    if (ground > 0.5f && ground < 1.0f) out.push_back("ground foes (reduced damage)");
    if (ground <= 0.5f) out.push_back("ground foes (half damage)");
  }
  if (beam) out.push_back("large swarms");
  return out;
}

std::string tooltip_text(const kr_sim::config::GameConfig& config, const TowerConfig& t,
                         const std::set<std::string>& discovered) {
  std::string synergies;
  std::size_t hidden = 0;
  for (const auto& s : config.synergies) {
    // The tower may stand on either side of a synergy.
    if (s.tower != t.id && s.partner != t.id) continue;
    if (!discovered.contains(s.id)) {
      ++hidden;
      continue;
    }
    // Names the other side of the pair, whichever field this tower occupies.
    const auto* partner = config.tower(s.tower == t.id ? s.partner : s.tower);
    synergies += fmt::format("\nSynergy with {}: {}", partner ? partner->name : "", s.name);
  }
  if (hidden > 0) synergies += fmt::format("\n{} undiscovered {}", hidden, hidden == 1 ? "synergy" : "synergies");
  // Each synergy line already starts with a line break, so one more leaves a blank line after the
  // weaknesses. Without synergies nothing is added and the text ends there.
  const std::string block = synergies.empty() ? "" : "\n" + synergies;
  return fmt::format("{}\n{}\n\n{}\n\nStrong vs: {}\n\nWeak vs: {}{}", t.name, t.description,
                     tower_stat_lines(t.damage, t.range, t.fire_rate, t.splash_radius, t.slow_factor,
                                      t.can_target_flying.value_or(false), t.attack),
                     joined(strong_against(t)), joined(weak_against(t)), block);
}

void update_build_cards(
    Res<State<state::GameState>> state, Res<state::HudStats> stats, Res<state::WaveStatus> waves,
    Res<state::LoadedConfig> config, Res<state::SelectedEntity> selected, Res<state::SelectedBuild> build,
    Res<state::LevelState> level, Res<kr_sim::sim::Sim> sim, Query<const towers::Tower&> towers,
    Res<theme::UiAssets> assets, Query<Entity, With<TowerPanel>> panels,
    Query<engine::ui::ImageNode&, With<TowerPanelIcon>> icons, Query<const BuildCardHotkey&, engine::ui::Text&> hotkeys,
    Query<Entity, const BuildCard&, engine::ui::Outline&, Optional<const theme::Disabled&>,
          Optional<const TutorialHighlight&>>
        cards,
    Query<const BuildCardCost&, engine::ui::TextColor&> costs,
    Query<Entity, Optional<const theme::Disabled&>, With<StartWaveButton>> wave_buttons,
    Query<Entity, Optional<const theme::Disabled&>, With<UpgradeButton>> upgrade_buttons,
    Query<engine::ui::Node&> nodes, Commands commands) {
  const auto& loaded = **config;
  const towers::Tower* tower = selected->entity ? towers.get(*selected->entity) : nullptr;
  const auto s = state->get();
  // The panel needs both a selected tower and a game that is in play or paused, so it disappears
  // in other states even if the selection remains.
  if (auto panel = panels.single())
    if (auto node = nodes.get(*panel))
      set_display(node, tower && (s == state::GameState::Gameplay || s == state::GameState::Paused));
  if (auto icon = icons.single(); icon && tower) {
    const std::string& id = tower->id;
    const auto image = theme::icon_image(*assets, "tower_" + id);
    // Image and tint both follow from the tower's id, so comparing the image is enough to skip
    // both writes. A tower type missing from the config is tinted gold.
    if (icon.value.get().image != image) {
      const auto* type = loaded.tower(id);
      icon.value->image = image;
      icon.value->tint = type ? config::parse_hex_color(type->color_hex) : palette::gold;
    }
  }

  const auto available = available_towers(*sim->config, level->level);
  // Gives the place among the unlocked towers, or nothing for a locked one. It serves both the
  // numbers and the visibility of the cards, so the two agree.
  const auto position = [&](const std::string& id) -> std::optional<std::size_t> {
    const auto it = std::find(available.begin(), available.end(), id);
    return it == available.end() ? std::nullopt : std::optional(static_cast<std::size_t>(it - available.begin()));
  };
  hotkeys.for_each([&](const BuildCardHotkey& key, Mut<engine::ui::Text> text) {
    const auto p = position(key.tower);
    // A locked tower keeps its old number, which does not matter as its card is hidden below.
    if (!p) return;
    std::string next = std::to_string(*p + 1);
    if (text.get().value != next) text->value = std::move(next);
  });
  const std::int32_t gold = stats->gold;
  for (auto [entity, card, outline, disabled, highlight] : cards) {
    if (auto node = nodes.get(entity)) set_display(node, position(card.tower).has_value());
    set_disabled(commands, entity, disabled != nullptr, gold < cost_of(loaded, card.tower));
    const bool armed = build->tower == card.tower;
    // Leaves the outline of a highlighted card alone, as clearing it here would wipe the
    // tutorial's mark. The armed card still turns gold.
    if (!armed && highlight) continue;
    engine::ui::Outline next = outline.get();
    next.color = armed ? palette::gold : Color::transparent();
    outline.set_if_neq(next);
  }
  costs.for_each([&](const BuildCardCost& cost, Mut<engine::ui::TextColor> color) {
    color.set_if_neq(engine::ui::TextColor{gold < cost_of(loaded, cost.tower) ? palette::red : palette::gold});
  });
  if (auto wave = wave_buttons.single()) {
    const auto& w = *waves;
    // The wave the button would start: with wave 4 of 5 active, counted from 0, next is 5 and the
    // button is disabled. With no active wave it is 0, which disables the button only when there
    // are no waves.
    const std::size_t next = w.wave_active ? w.wave_index + 1 : 0;
    const auto& [entity, disabled] = *wave;
    set_disabled(commands, entity, disabled != nullptr, next >= w.wave_count);
  }
  if (auto upgrade = upgrade_buttons.single()) {
    const auto& [entity, disabled] = *upgrade;
    // The null test comes first, so the upgrade cost is read only from an existing tower.
    set_disabled(commands, entity, disabled != nullptr, !tower || gold < tower->upgrade_cost);
  }
}

// Works on changes of the hovered tower, remembered in last, so the text is not rebuilt on each
// run while the pointer rests on one card.
void update_build_card_tooltip(Query<const BuildCard&, const engine::ui::Interaction&> cards,
                               Res<kr_sim::sim::Sim> sim, Res<save::SaveData> save,
                               Query<engine::ui::Node&, With<Tooltip>> tooltips,
                               Query<engine::ui::Text&, With<TooltipText>> texts,
                               Local<std::optional<std::string>> last) {
  std::optional<std::string> hovered;
  for (auto [card, interaction] : cards) {
    // Any interaction other than None counts, so the tooltip stays while a card is pressed. The
    // first such card wins.
    if (interaction == engine::ui::Interaction::None) continue;
    hovered = card.tower;
    break;
  }
  if (hovered == *last) return;
  *last = hovered;
  auto tooltip = tooltips.single();
  if (!hovered) {
    // The text is left in place while hidden; the next hover on a known tower replaces it.
    if (tooltip) set_display(tooltip.value, false);
    return;
  }
  if (!tooltip) return;
  const auto* type = sim->config->tower(*hovered);
  // A card whose tower is not in the config hides the tooltip, so that the previous tower's text
  // does not stay on view.
  set_display(tooltip.value, type != nullptr);
  if (!type) return;
  if (auto text = texts.single()) text.value->value = tooltip_text(*sim->config, *type, save->discovered_synergies);
}

}  // namespace kestrune::ui::hud
