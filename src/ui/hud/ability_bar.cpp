#include "ui/hud/ability_bar.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/hud/spawn_hud.hpp"

namespace kestrune::ui::hud {

using namespace engine::prelude;
using engine::ui::Display;

void sync_ability_loadout(Res<save::GameSettings> settings, ResMut<kr_sim::sim::Sim> sim) {
  if (sim->wave_active) return;
  const auto& s = sim.get();
  auto wanted = s.config->level_abilities(s.level_index, settings->loadout, 3);
  if (wanted != s.allowed_abilities) sim->allowed_abilities = std::move(wanted);
}

std::string ability_hotkey(const kr_sim::sim::Sim& sim, std::size_t ability) {
  const auto& allowed = sim.allowed_abilities;
  const auto at = std::find(allowed.begin(), allowed.end(), ability) - allowed.begin();
  constexpr const char* letters[] = {"Q", "E", "R"};
  return at < 3 && static_cast<std::size_t>(at) < allowed.size() ? letters[at] : "";
}

std::string cooldown_text(float remaining) {
  if (!(remaining > 0.0f)) return "";
  const float up = std::ceil(remaining);
  const auto whole = up >= static_cast<float>(std::numeric_limits<std::int32_t>::max())
                         ? std::numeric_limits<std::int32_t>::max()
                         : static_cast<std::int32_t>(up);
  return std::to_string(whole);
}

float cooldown_percent(const kr_sim::sim::Sim& sim, std::size_t ability) {
  const auto& abilities = sim.config->abilities;
  const float full = ability < abilities.size() ? std::max(abilities[ability].cooldown, 0.01f) : 1.0f;
  const float left = ability < sim.ability_cooldowns.size() ? sim.ability_cooldowns[ability] : 0.0f;
  return left * 100.0f / full;
}

namespace {

void set_display(Mut<engine::ui::Node>& node, bool shown) {
  const Display wanted = shown ? Display::Flex : Display::None;
  if (node.get().display != wanted) node->display = wanted;
}

}  // namespace

void update_ability_bar(Res<kr_sim::sim::Sim> sim, Res<AbilityTargeting> targeting,
                        Query<engine::ui::Node&, With<AbilityBarPanel>> panels,
                        Query<const AbilityHotkey&, engine::ui::Text&> hotkeys,
                        Query<const AbilityCooldown&, engine::ui::Node&, Without<AbilityBarPanel>> shades,
                        Query<const AbilityCooldownText&, engine::ui::Text&, Without<AbilityHotkey>> seconds,
                        Query<const AbilityButton&, engine::ui::Node&, engine::ui::Outline&, Without<AbilityBarPanel>,
                              Without<AbilityCooldown>>
                            buttons) {
  const kr_sim::sim::Sim& s = *sim;
  if (auto panel = panels.single()) set_display(panel.value, !s.allowed_abilities.empty());
  hotkeys.for_each([&](const AbilityHotkey& key, Mut<engine::ui::Text> text) {
    std::string next = ability_hotkey(s, key.ability);
    if (text.get().value != next) text->value = std::move(next);
  });
  shades.for_each([&](const AbilityCooldown& shade, Mut<engine::ui::Node> node) {
    engine::ui::Node next = node.get();
    next.height = engine::ui::Val::percent(cooldown_percent(s, shade.ability));
    node.set_if_neq(next);
  });
  seconds.for_each([&](const AbilityCooldownText& label, Mut<engine::ui::Text> text) {
    const float left = label.ability < s.ability_cooldowns.size() ? s.ability_cooldowns[label.ability] : 0.0f;
    std::string next = cooldown_text(left);
    if (text.get().value != next) text->value = std::move(next);
  });
  buttons.for_each([&](const AbilityButton& button, Mut<engine::ui::Node> node, Mut<engine::ui::Outline> outline) {
    const auto& allowed = s.allowed_abilities;
    set_display(node, std::find(allowed.begin(), allowed.end(), button.ability) != allowed.end());
    const bool armed = targeting->armed && targeting->ability == button.ability;
    engine::ui::Outline next = outline.get();
    next.color = armed ? accent_gold : Color::transparent();
    outline.set_if_neq(next);
  });
}

}  // namespace kestrune::ui::hud
