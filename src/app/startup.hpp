#pragma once
// The program: finds its data, loads the configuration and the save, assembles the game and runs
// its frame loop until the window closes.
namespace kestrune::app {

// The process's exit code: non-zero when config.json cannot be loaded (before any window opens)
// or the frame loop ends in an error.
int run_game();

}  // namespace kestrune::app
