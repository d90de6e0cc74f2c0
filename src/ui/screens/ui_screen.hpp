#pragma once
// Which screen the interface shows: the menu page and the two overlays' flags.
#include <cstdint>

namespace kestrune::ui::screens {

enum class MenuPage : std::uint8_t { Main = 0, LevelSelect = 1, Credits = 2, Gauntlet = 3, InLevel = 4 };

struct UiScreen {
  bool settings_open = false;
  bool codex_open = false;     // written only by the codex
  std::uint8_t settings_tab = 0;  // 0 Graphics, 1 Display, 2 Sound
  MenuPage menu = MenuPage::Main;
  friend bool operator==(const UiScreen&, const UiScreen&) = default;
};

}  // namespace kestrune::ui::screens
