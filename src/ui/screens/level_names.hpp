#pragma once
// How the campaign names its levels and acts on the level select and the loading screen.
#include <cstddef>
#include <string_view>

namespace kestrune::ui::screens {

inline constexpr std::size_t levels_per_act = 4;
inline constexpr std::size_t act_count = 4;

struct Act {
  std::string_view label;  // "Act I"
  std::string_view title;  // "The Borderlands"
};

// The act of a level index (index div 4); none past the fourth act.
const Act* act_of_level(std::size_t level);

// "I" to "XVI" for the level indices 0 to 15; empty past them.
std::string_view level_numeral(std::size_t level);

// The part of a level's name after its last ": ", the whole name without one.
std::string_view level_display_name(std::string_view name);

}  // namespace kestrune::ui::screens
