/*
 * Picks one living boss from the simulation and mirrors it into the boss bar each time the update
 * runs. The bar is hidden without such a boss or when the run is not in its running state;
 * otherwise title, health, shield and phase markers are refreshed. Widths and marker positions are
 * percentages.
 */
#include "ui/hud/boss_bar.hpp"

#include <algorithm>

namespace kestrune::ui::hud {

using namespace engine::prelude;
using engine::ui::Display;
using engine::ui::Val;

std::optional<std::size_t> shown_boss(const kr_sim::sim::Sim& sim) {
  std::optional<std::size_t> best;
  const auto& types = sim.config->enemies;
  for (std::size_t i = 0; i < sim.enemies.size(); ++i) {
    const auto& e = sim.enemies[i];
    // The range check must come before the lookup in types. The negated health test skips NaN as
    // well as dead enemies.
    if (!(e.health > 0.0f) || e.enemy_type >= types.size() || !types[e.enemy_type].boss) continue;
    // Using >= lets the later of equals win: maximum healths of 500, 800 and 800 pick the third.
    if (!best || e.max_health >= sim.enemies[*best].max_health) best = i;
  }
  return best;
}

namespace {

void set_node(Mut<engine::ui::Node>& node, Display display) {
  engine::ui::Node next = node.get();
  next.display = display;
  node.set_if_neq(next);
}

// 300 of 1200 gives 25. A whole of zero or less gives 0, and a part above the whole stops at 100.
float share(float part, float whole) { return std::clamp(whole > 0.0f ? part / whole : 0.0f, 0.0f, 1.0f) * 100.0f; }

}  // namespace

void update_boss_bar(Res<kr_sim::sim::Sim> sim, Query<Entity, With<BossBar>> bars,
                     Query<engine::ui::Text&, With<BossBarTitle>> titles, Query<Entity, With<BossBarFill>> fills,
                     Query<Entity, With<BossBarShield>> shields, Query<Entity, const BossBarMarker&> markers,
                     Query<engine::ui::Node&> nodes) {
  const kr_sim::sim::Sim& s = *sim;
  const auto boss = shown_boss(s);
  auto bar_entity = bars.single();
  if (!bar_entity) return;
  auto bar = nodes.get(*bar_entity);
  if (!bar) return;
  if (!boss || s.state != kr_sim::sim::RunState::Running) {
    set_node(bar, Display::None);
    return;
  }
  set_node(bar, Display::Flex);
  const auto& enemy = s.enemies[*boss];
  // Dereferencing is valid because shown_boss returns only enemies whose type is in range and has
  // a boss block.
  const auto& block = *s.config->enemies[enemy.enemy_type].boss;
  if (auto title = titles.single(); title && title.value.get().value != block.title) title.value->value = block.title;
  const auto set_width = [&](auto& single, float percent) {
    if (!single) return;
    auto node = nodes.get(*single);
    if (!node) return;
    engine::ui::Node next = node.get();
    next.width = Val::percent(percent);
    node.set_if_neq(next);
  };
  auto fill = fills.single();
  set_width(fill, share(enemy.health, enemy.max_health));
  auto shield = shields.single();
  // The shield is measured against maximum health, so both fills share one scale.
  set_width(shield, share(enemy.shield, enemy.max_health));
  for (auto [entity, marker] : markers) {
    auto node = nodes.get(entity);
    if (!node) continue;
    engine::ui::Node next = node.get();
    // With three phases and boss_phase 1, marker 0 is hidden and markers 1 and 2 show; a phase
    // whose below is 0.5 sits at 50%.
    const bool coming = marker.index < block.phases.size() && marker.index >= enemy.boss_phase;
    next.display = coming ? Display::Flex : Display::None;
    if (coming) next.left = Val::percent(block.phases[marker.index].below * 100.0f);
    node.set_if_neq(next);
  }
}

}  // namespace kestrune::ui::hud
