/*
 * Joins a fixed credits text with one generated line for each icon entry. The entries come from an
 * include file, so the list can grow without touching the function.
 */
#include <fmt/format.h>

#include <string>
#include <string_view>
#include <utility>

#include "ui/screens/menu_screens.hpp"

namespace kestrune::ui::screens {

namespace {

// The include is pasted in as the array's initialisers, so it must hold only pairs of strings
// separated by commas.
constexpr std::pair<std::string_view, std::string_view> icons[] = {
#include "ui/screens/credit_icons.inc"
};

}  // namespace

std::string credits_text() {
  std::string text =
      "Fonts: Cinzel and Inter, both under the SIL Open Font License 1.1.\n"
      "\n"
      "Music\n"
      "- The menu theme\n"
      "- Three building themes for the calm before a wave\n"
      "- Three battle themes\n"
      "- The boss theme\n"
      "- The victory and defeat stingers\n"
      "All of it written note by note for Ostra Vane by its own synthesiser.\n"
      "\n"
      "Sound effects\n"
      "- Bows, bolts and siege engines\n"
      "- Frost, arcane and fire towers\n"
      "- Hits, kills and leaks at the gate\n"
      "- Meteors, blizzards and the other abilities\n"
      "- Building, upgrading and selling\n"
      "- Waves, bosses and war horns\n"
      "- The clicks of the interface\n"
      "\n"
      "Icons, from the Game Icons set by Lorc, Delapouite and contributors, under CC BY 3.0\n";
  // A pair of A and B becomes the line A: "B" from Game Icons, in the order of the include.
  for (const auto& [name, source] : icons) text += fmt::format("{}: \"{}\" from Game Icons\n", name, source);
  return text;
}

}  // namespace kestrune::ui::screens
