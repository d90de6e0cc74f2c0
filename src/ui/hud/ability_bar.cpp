/*
 * Copies the player's chosen abilities into the simulation while no wave is active, and draws the
 * ability bar from the simulation's state and the current targeting. The allowed list decides
 * which buttons show and which letter each one gets. The cooldown array, indexed by ability,
 * drives the shade and the seconds.
 */
#include "ui/hud/ability_bar.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/hud/display.hpp"
#include "ui/hud/spawn_hud.hpp"

namespace kestrune::ui::hud {

using namespace engine::prelude;

void sync_ability_loadout(Res<save::GameSettings> settings, ResMut<kr_sim::sim::Sim> sim) {
  // The loadout is frozen during a wave; a settings change made then reaches the simulation at the
  // first call after the wave has ended.
  if (sim->wave_active) return;
  const auto& s = sim.get();
  auto wanted = s.config->level_abilities(s.level_index, settings->loadout, 3);
  if (wanted != s.allowed_abilities) sim->allowed_abilities = std::move(wanted);
}

std::string ability_hotkey(const kr_sim::sim::Sim& sim, std::size_t ability) {
  const auto& allowed = sim.allowed_abilities;
  // A missing ability yields the list's size, which fails the size test below or, with three or
  // more entries, the test against 3.
  const auto at = std::find(allowed.begin(), allowed.end(), ability) - allowed.begin();
  constexpr const char* letters[] = {"Q", "E", "R"};
  return at < 3 && static_cast<std::size_t>(at) < allowed.size() ? letters[at] : "";
}

std::string cooldown_text(float remaining) {
  // The negated test also sends NaN to the empty text.
  if (!(remaining > 0.0f)) return "";
  const float up = std::ceil(remaining);
  // Casting a float beyond the integer's range is undefined, so such values are capped first. A
  // remaining time of 2.1 shows as "3".
  const auto whole = up >= static_cast<float>(std::numeric_limits<std::int32_t>::max())
                         ? std::numeric_limits<std::int32_t>::max()
                         : static_cast<std::int32_t>(up);
  return std::to_string(whole);
}

float cooldown_percent(const kr_sim::sim::Sim& sim, std::size_t ability) {
  const auto& abilities = sim.config->abilities;
  // The floor of 0.01 prevents a division by zero. With 3 of 12 seconds left the result is 25.
  const float full = ability < abilities.size() ? std::max(abilities[ability].cooldown, 0.01f) : 1.0f;
  const float left = ability < sim.ability_cooldowns.size() ? sim.ability_cooldowns[ability] : 0.0f;
  return left * 100.0f / full;
}

void update_ability_bar(Res<kr_sim::sim::Sim> sim, Res<AbilityTargeting> targeting,
                        Query<Entity, With<AbilityBarPanel>> panels,
                        Query<Entity, const AbilityHotkey&> hotkeys, Query<Entity, const AbilityCooldown&> shades,
                        Query<Entity, const AbilityCooldownText&> seconds, Query<engine::ui::Text&> texts,
                        Query<Entity, const AbilityButton&, engine::ui::Outline&> buttons,
                        Query<engine::ui::Node&> nodes) {
  const kr_sim::sim::Sim& s = *sim;
  if (auto panel = panels.single())
    if (auto node = nodes.get(*panel)) set_display(node, !s.allowed_abilities.empty());
  const auto set_text = [&](Entity e, std::string next) {
    auto text = texts.get(e);
    if (text && text.get().value != next) text->value = std::move(next);
  };
  for (auto [entity, key] : hotkeys) set_text(entity, ability_hotkey(s, key.ability));
  for (auto [entity, shade] : shades) {
    auto node = nodes.get(entity);
    if (!node) continue;
    // Editing a copy lets set_if_neq compare the whole node and leave an unchanged one alone.
    engine::ui::Node next = node.get();
    next.height = engine::ui::Val::percent(cooldown_percent(s, shade.ability));
    node.set_if_neq(next);
  }
  for (auto [entity, label] : seconds) {
    const float left = label.ability < s.ability_cooldowns.size() ? s.ability_cooldowns[label.ability] : 0.0f;
    set_text(entity, cooldown_text(left));
  }
  for (auto [entity, button, outline] : buttons) {
    const auto& allowed = s.allowed_abilities;
    if (auto node = nodes.get(entity))
      set_display(node, std::find(allowed.begin(), allowed.end(), button.ability) != allowed.end());
    // An ability that is not being aimed keeps its outline component and just turns it
    // transparent.
    const bool armed = targeting->armed && targeting->ability == button.ability;
    engine::ui::Outline next = outline.get();
    next.color = armed ? palette::gold : Color::transparent();
    outline.set_if_neq(next);
  }
}

}  // namespace kestrune::ui::hud
