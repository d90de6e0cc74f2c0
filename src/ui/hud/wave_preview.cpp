/*
 * Fills the preview row with a button for each enemy kind of the coming wave, or with a closing
 * label when no wave is left. The update step works out a level and wave pair and compares it with
 * the pair it last built for, and only a difference leads to a rebuild. A rebuild empties the row,
 * sums the wave's groups by enemy id and spawns the buttons from those sums.
 */
#include "ui/hud/wave_preview.hpp"

#include <algorithm>

#include "ui/field_guide/trait_rows.hpp"
#include "ui/hud/spawn_hud.hpp"
#include "ui/theme/nodes.hpp"

namespace kestrune::ui::hud {

using namespace engine::prelude;
using namespace engine::ui;

std::map<std::string, std::size_t> wave_enemy_counts(const kr_sim::config::LevelConfig& level,
                                                     const kr_sim::config::WaveConfig& wave) {
  std::map<std::string, std::size_t> counts;
  // Several groups may bring the same enemy; a new id starts at zero and each group adds to it, so
  // groups of 5 and 3 give one button with "x8".
  for (const auto& group : wave.groups) counts[group.enemy_id] += level.group_count(group);
  return counts;
}

namespace {

void spawn_enemy_button(ChildBuilder& row, const theme::UiAssets& assets, const kr_sim::config::GameConfig& config,
                        const std::string& id, std::size_t count) {
  // The lookup can yield null; the button then still shows icon and count, but no trait icons, and
  // takes the tint of a ground enemy.
  const auto* enemy = config.enemy(id);
  Node n = theme::row_node(3);
  n.padding = UiRect::px(4, 4, 2, 2);
  const UiAction action = UiAction::FieldGuide{field_guide::guide_action::Toggle{config.enemy_index(id)}};
  theme::spawn_bundle(row, theme::button(action, theme::ButtonKind::Ghost, n)).with_children([&](ChildBuilder& b) {
    const bool flying = enemy && enemy->is_flying.value_or(false);
    theme::spawn_icon(b, assets, "enemy_" + id, 22, flying ? palette::sky : palette::parchment);
    if (enemy)
      for (const auto& trait : field_guide::enemy_trait_rows(config, *enemy, 1.0f))
        theme::spawn_icon(b, assets, trait.icon, 13, trait.color);
    theme::spawn_text(b, "x" + std::to_string(count), assets.bold_font, 13, palette::parchment);
  });
}

}  // namespace

void update_wave_preview(Commands commands, Res<state::WaveStatus> waves, Res<state::LevelState> level,
                         Res<state::LoadedConfig> config, Res<theme::UiAssets> assets,
                         Query<Entity, With<WavePreviewRow>> rows, Local<std::optional<PreviewKey>> key) {
  auto row = rows.single();
  const auto& loaded = **config;
  if (!row || loaded.levels.empty()) return;
  // The return above keeps size() - 1 from wrapping round on an empty list.
  const std::size_t index = std::min(level->level, loaded.levels.size() - 1);
  const std::size_t next = waves->wave_active ? waves->wave_index + 1 : 0;
  // The key starts empty and so differs from any pair, which makes the first run build the row.
  if (*key == PreviewKey{index, next}) return;
  *key = PreviewKey{index, next};

  const auto& record = loaded.levels[index];
  const Entity parent = *row;
  commands.entity(parent).despawn_descendants();
  commands.entity(parent).with_children([&](ChildBuilder& r) {
    const auto label = [&](const char* text) {
      theme::spawn_text(r, text, assets->body_font, 13, palette::muted);
    };
    // With ten waves and next at 10 there is nothing to index, so the label below stands in.
    if (next < record.waves.size()) {
      label("Next:");
      for (const auto& [id, count] : wave_enemy_counts(record, record.waves[next]))
        spawn_enemy_button(r, *assets, loaded, id, count);
    } else {
      label("Final wave underway");
    }
    // Removing the descendants took this button away too, so each rebuild adds it again.
    spawn_guide_button(r, *assets);
  });
}

}  // namespace kestrune::ui::hud
