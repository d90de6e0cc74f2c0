/*
 * Works out which enemy kinds a level can bring and gathers facts about each one. The kinds come
 * from the wave groups first, then from following death spawns and broods until nothing new turns
 * up. The roster repeats that walk for the level and for each earlier one, to tell which kinds are
 * new. Kinds travel as indices into the config's enemy list.
 */
#include "ui/field_guide/roster.hpp"

#include <algorithm>
#include <optional>

namespace kestrune::ui::field_guide {

namespace {

using kr_sim::config::EnemyConfig;
using kr_sim::config::GameConfig;

bool holds(const std::vector<std::size_t>& list, std::size_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// An empty index, from an id the config does not resolve, is dropped; a kind already listed keeps
// its first place.
void append_new(std::vector<std::size_t>& list, std::optional<std::size_t> index) {
  if (index && !holds(list, *index)) list.push_back(*index);
}

// The ids this kind brings into play by dying or breeding, in that order.
template <typename F>
void for_each_child(const EnemyConfig& enemy, F&& f) {
  if (enemy.on_death_spawn) f(enemy.on_death_spawn->enemy_id);
  if (enemy.brood) f(enemy.brood->enemy_id);
}

}  // namespace

std::vector<std::size_t> level_enemy_kinds(const GameConfig& config, std::size_t level) {
  std::vector<std::size_t> kinds;
  for (const auto& wave : config.levels[level].waves)
    for (const auto& group : wave.groups) append_new(kinds, config.enemy_index(group.enemy_id));
  // By index: the walk appends to the list it walks.
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const EnemyConfig& enemy = config.enemies[kinds[i]];
    // Skipping listed kinds is what ends the walk: if A spawns B and B spawns A, B's child is
    // already present and nothing is appended.
    for_each_child(enemy, [&](const std::string& id) { append_new(kinds, config.enemy_index(id)); });
  }
  return kinds;
}

std::vector<LevelEnemyEntry> level_roster(const GameConfig& config, std::size_t level) {
  std::vector<std::size_t> earlier;
  for (std::size_t l = 0; l < level; ++l) {
    const auto kinds = level_enemy_kinds(config, l);
    earlier.insert(earlier.end(), kinds.begin(), kinds.end());
  }
  const auto& level_config = config.levels[level];
  std::vector<LevelEnemyEntry> roster;
  for (const std::size_t kind : level_enemy_kinds(config, level)) {
    LevelEnemyEntry entry;
    entry.enemy = kind;
    entry.is_new = level > 0 && !holds(earlier, kind);
    for (std::size_t w = 0; w < level_config.waves.size(); ++w) {
      bool listed = false;
      std::size_t total = 0;
      for (const auto& group : level_config.waves[w].groups) {
        if (config.enemy_index(group.enemy_id) != kind) continue;
        listed = true;
        total += level_config.group_count(group);
      }
      // A kind that comes only from other enemies gets no wave entry, while a listed group with a
      // count of 0 still yields one with total 0.
      if (listed) entry.waves.emplace_back(w + 1, total);
    }
    const std::string& id = config.enemies[kind].id;
    for (std::size_t e = 0; e < config.enemies.size(); ++e) {
      bool releases = false;
      // One flag for both children adds e once, even if its death and its brood name the same
      // kind.
      for_each_child(config.enemies[e], [&](const std::string& child) { releases = releases || child == id; });
      if (releases) entry.released_by.push_back(e);
    }
    roster.push_back(std::move(entry));
  }
  return roster;
}

// The views point into the config's own strings, so the config must outlive them unchanged.
std::vector<std::string_view> enemy_names(const GameConfig& config, std::span<const std::size_t> indices) {
  std::vector<std::string_view> names;
  names.reserve(indices.size());
  for (const std::size_t index : indices) names.emplace_back(config.enemies[index].name);
  return names;
}

}  // namespace kestrune::ui::field_guide
