/*
 * Builds one line of text from a level's modifiers, its extra paths and its groups with a spawn
 * point of their own, together with a flag that picks a warm or a muted tint. The update step
 * rebuilds that line from the simulation on each run and keeps nothing between runs. The line
 * builder fetches a sentence per modifier, then appends the notes on gates and graves, which leave
 * the flag alone.
 */
#include "ui/hud/twists.hpp"

#include <fmt/format.h>

#include "ui/theme/palette.hpp"

namespace kestrune::ui::hud {

using namespace engine::prelude;
using engine::render::Color;
namespace kind = kr_sim::config::modifier_kind;

std::string twist_descriptions(const kr_sim::config::ModifierKind& modifier, std::string_view theme) {
  if (const auto* range = std::get_if<kind::TowerRange>(&modifier.value)) {
    const char* name = theme == "storm" ? "Storm" : (theme == "desert" || theme == "canyon") ? "Sandstorm" : "Fog";
    // The multiplier becomes a signed change: 0.85 gives (0.85 - 1) x 100, shown as "-15%".
    return fmt::format("{}: tower range {:+.0f}%", name, (range->mult - 1.0f) * 100.0f);
  }
  if (const auto* terrain = std::get_if<kind::Terrain>(&modifier.value)) {
    if (terrain->speed_mult < 1.0f)
      return theme == "ruins" ? "Grasping roots: enemies struggle through the overgrowth"
                              : "Bog: enemies wade slowly through the mud";
    return "Black ice: enemies slide faster over the ice";
  }
  if (const auto* shrines = std::get_if<kind::Shrines>(&modifier.value))
    return fmt::format("Shrines: towers on rune circles deal {:+.0f}% damage", (shrines->damage_mult - 1.0f) * 100.0f);
  if (std::holds_alternative<kind::Eruption>(modifier.value)) return "Eruptions: lava bursts up and halts towers";
  if (std::holds_alternative<kind::Flood>(modifier.value)) return "Rising water: the sanctum floods wave by wave";
  // Reached when no test above matched; std::get throws on any other alternative, so a new
  // modifier kind needs its own branch before this line.
  const auto& eclipse = std::get<kind::Eclipse>(modifier.value);
  return fmt::format("Eclipse: enemies arrive with {:.0f}% shields", eclipse.shield_fraction * 100.0f);
}

TwistLine twist_line(const kr_sim::sim::Sim& sim) {
  const auto& level = sim.level();
  TwistLine line;
  const auto add = [&](const std::string& text, bool lit) {
    if (!line.text.empty()) line.text += "  \u00b7  ";
    line.text += text;
    line.lit = line.lit || lit;
  };
  for (const auto& modifier : level.modifiers) {
    std::string text = twist_descriptions(modifier.kind, level.map.theme);
    const bool active = sim.modifier_active(modifier);
    // A modifier limited to certain waves lists them while it is inactive. The stored indices
    // count from 0, so {2, 4} reads "(waves 3, 5)". Once active, it takes the other branch and
    // loses the list.
    if (!modifier.waves.empty() && !active) {
      std::string waves;
      for (std::size_t w : modifier.waves) waves += (waves.empty() ? "" : ", ") + std::to_string(w + 1);
      add(text + " (waves " + waves + ")", false);
    } else {
      // An active modifier still stays unlit until a wave is running.
      add(text, active && sim.wave_active);
    }
  }
  if (!level.map.extra_paths.empty()) add("Two gates: enemies march from both portals", false);
  const bool graves = std::any_of(level.waves.begin(), level.waves.end(), [](const auto& wave) {
    return std::any_of(wave.groups.begin(), wave.groups.end(), [](const auto& g) { return g.spawn_at.has_value(); });
  });
  if (graves) add("Open graves: the dead rise mid-path", false);
  return line;
}

void update_twist_text(Res<kr_sim::sim::Sim> sim, Query<engine::ui::Text&, engine::ui::TextColor&, With<TwistText>> lines) {
  const TwistLine line = twist_line(*sim);
  const Color color = line.lit ? Color::srgb(1.0f, 0.62f, 0.3f) : theme::palette::muted;
  lines.for_each([&](Mut<engine::ui::Text> text, Mut<engine::ui::TextColor> tint) {
    if (text.get().value != line.text) text->value = line.text;
    tint.set_if_neq(engine::ui::TextColor{color});
  });
}

}  // namespace kestrune::ui::hud
