/*
 * Shows or hides each screen's root from the game state and the open menu page. show_screen_roots
 * works out one condition per marker, and display applies it to the roots that carry that marker.
 */
#include "ui/screens/screen_roots.hpp"

#include <algorithm>
#include <vector>

namespace kestrune::ui::screens {

using namespace engine::prelude;
using state::GameState;

namespace {

// Called in the markers' order; a root that carries two follows the first.
template <class Marker>
void display(const Query<engine::ui::Node&>& nodes, const RootsWith<Marker>& roots, bool shown,
             std::vector<Entity>& done) {
  const auto wanted = shown ? engine::ui::Display::Flex : engine::ui::Display::None;
  for (Entity root : roots) {
    // A root already in `done` keeps the answer of its first marker, so a later one cannot undo
    // it.
    if (std::find(done.begin(), done.end(), root) != done.end()) continue;
    done.push_back(root);
    Mut<engine::ui::Node> node = nodes.get(root);
    if (node && node.get().display != wanted) node->display = wanted;
  }
}

}  // namespace

void show_screen_roots(Res<State<GameState>> state, Res<UiScreen> screen, ScreenRoots roots) {
  if (!state.is_changed() && !screen.is_changed()) return;
  const GameState s = state->get();
  const bool menu = s == GameState::MainMenu;
  const bool settings = screen->settings_open;
  std::vector<Entity> done;
  display(roots.nodes, roots.main_menu, menu && screen->menu == MenuPage::Main && !settings, done);
  display(roots.nodes, roots.level_select, menu && screen->menu == MenuPage::LevelSelect && !settings, done);
  display(roots.nodes, roots.credits, menu && screen->menu == MenuPage::Credits, done);
  display(roots.nodes, roots.settings, settings, done);
  // Open settings take the pause menu's place; closing them while still paused brings it back.
  display(roots.nodes, roots.pause, s == GameState::Paused && !settings, done);
  display(roots.nodes, roots.results, s == GameState::GameOver || s == GameState::Victory, done);
  // The HUD stays up in every state but the main menu, also behind pause and results.
  display(roots.nodes, roots.hud, !menu, done);
}

}  // namespace kestrune::ui::screens
