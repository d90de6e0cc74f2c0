#pragma once
// A bonus a tower gains while a tower of another kind stands near it.
#include <cstddef>
#include <string>
#include <vector>

#include "kr_sim/config/special.hpp"

namespace kr_sim::config {

struct SynergyConfig {
  std::string id;
  std::string name;
  std::string description;
  std::string tower;    // kind that gains the bonus
  std::string partner;  // kind that must stand near it
  std::size_t cells = 2;
  float damage_mult = 1.0f;
  float range_mult = 1.0f;
  float fire_rate_mult = 1.0f;
  std::vector<Special> specials;
  bool anti_air = false;
  bool operator==(const SynergyConfig&) const = default;
};

}  // namespace kr_sim::config
