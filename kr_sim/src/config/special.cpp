#include "kr_sim/config/special.hpp"

namespace kr_sim::config {

bool special_equals(const Special& a, const Special& b) {
  // Defaulted == on the payloads compares floats numerically, which is the rule wanted here.
  return a.value == b.value;
}

bool has_special(std::span<const Special> list, const Special& s) {
  for (const Special& entry : list) {
    if (special_equals(entry, s)) return true;
  }
  return false;
}

}  // namespace kr_sim::config
