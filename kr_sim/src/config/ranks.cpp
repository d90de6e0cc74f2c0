/*
 * Builds the two built-in ranks, Veteran then Champion, afresh on each call.
 */
#include "kr_sim/config/game_config.hpp"

namespace kr_sim::config {

std::vector<RankConfig> default_ranks() {
  return {
      RankConfig{"Veteran", 1.2f, 1.25f, 1.1f, 1.05f},
      RankConfig{"Champion", 1.8f, 1.3f, 1.1f, 1.05f},
  };
}

}  // namespace kr_sim::config
