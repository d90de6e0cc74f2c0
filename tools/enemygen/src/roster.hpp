#pragma once
// Every enemy model the game loads, by file name below models/enemies/.
#include "model.hpp"

#include <string>
#include <vector>

namespace enemygen {

struct RosterEntry {
  std::string id;
  Model (*build)();
};

const std::vector<RosterEntry>& roster();

}  // namespace enemygen
