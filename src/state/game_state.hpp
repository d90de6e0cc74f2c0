#pragma once
// The application's top-level state.
#include <cstdint>

namespace kestrune::state {

enum class GameState : std::uint8_t {
  MainMenu = 0,  // menus; the initial state
  Gameplay = 1,  // a level is being played; the only state in which the simulation advances
  Paused = 2,    // a level is open but frozen
  GameOver = 3,  // the run was lost
  Victory = 4,   // the run was won
};

}  // namespace kestrune::state
