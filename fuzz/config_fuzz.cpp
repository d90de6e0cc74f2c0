// Feeds arbitrary bytes to the config.json loader: it must give a configuration or a message,
// never crash, and a configuration it gives must survive the look-ups and the run configuration.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kr_sim/config/load.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const kr_sim::config::LoadResult result = kr_sim::config::parse_game_config(text);
  if (!result) {
    (void)result.error().to_string();
    return 0;
  }
  const kr_sim::config::GameConfig& config = result.value();
  const std::vector<std::uint8_t> bought(config.codex.size(), 255);
  for (std::uint8_t challenge = 0; challenge < 4; ++challenge) {
    const kr_sim::config::GameConfig run = config.for_run(bought, challenge);
    (void)run.codex_spent(bought);
  }
  const std::vector<std::string> selected = {"meteor"};
  for (std::size_t level = 0; level <= config.levels.size(); ++level) {
    (void)config.max_tower_level(level);
    (void)config.level_abilities(level, selected, 3);
    for (const auto kind : config.level_challenges(level))
      (void)kr_sim::config::challenge_description(kind, config, level);
    if (level == config.levels.size()) break;
    const kr_sim::config::LevelConfig& l = config.levels[level];
    for (std::size_t wave = 0; wave <= l.waves.size(); ++wave) (void)l.hp_ramp_factor(wave);
    for (const auto& wave : l.waves) {
      for (const auto& group : wave.groups) (void)l.group_count(group);
    }
  }
  return 0;
}
