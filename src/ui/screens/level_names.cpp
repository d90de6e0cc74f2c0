/*
 * Looks up act titles and numerals by level index and trims level names, returning pointers and
 * views instead of copies.
 */
#include "ui/screens/level_names.hpp"

#include <array>

namespace kestrune::ui::screens {

namespace {

constexpr std::array<Act, act_count> acts = {{
    {"Act I", "The Borderlands"},
    {"Act II", "The Cursed Lands"},
    {"Act III", "Into the Void"},
    {"Act IV", "The Withered Crown"},
}};

constexpr std::array<std::string_view, act_count * levels_per_act> numerals = {
    "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII", "XIII", "XIV", "XV", "XVI"};

}  // namespace

// Index 5 gives act 1, The Cursed Lands; index 16 gives 4 and so null.
const Act* act_of_level(std::size_t level) {
  const std::size_t act = level / levels_per_act;
  return act < acts.size() ? &acts[act] : nullptr;
}

std::string_view level_numeral(std::size_t level) { return level < numerals.size() ? numerals[level] : ""; }

// The result views the caller's text, which must outlive it.
std::string_view level_display_name(std::string_view name) {
  const std::size_t at = name.rfind(": ");
  return at == std::string_view::npos ? name : name.substr(at + 2);
}

}  // namespace kestrune::ui::screens
