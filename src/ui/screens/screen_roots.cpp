#include "ui/screens/screen_roots.hpp"

namespace kestrune::ui::screens {

using namespace engine::prelude;
using state::GameState;

namespace {

template <class Marker>
void display(const RootsWith<Marker>& roots, bool shown) {
  const auto wanted = shown ? engine::ui::Display::Flex : engine::ui::Display::None;
  roots.for_each([wanted](Mut<engine::ui::Node> node) {
    if (node.get().display != wanted) node->display = wanted;
  });
}

}  // namespace

void show_screen_roots(Res<State<GameState>> state, Res<UiScreen> screen, ScreenRoots roots) {
  if (!state.is_changed() && !screen.is_changed()) return;
  const GameState s = state->get();
  const bool menu = s == GameState::MainMenu;
  const bool settings = screen->settings_open;
  display(roots.main_menu, menu && screen->menu == MenuPage::Main && !settings);
  display(roots.level_select, menu && screen->menu == MenuPage::LevelSelect && !settings);
  display(roots.credits, menu && screen->menu == MenuPage::Credits);
  display(roots.settings, settings);
  display(roots.pause, s == GameState::Paused && !settings);
  display(roots.results, s == GameState::GameOver || s == GameState::Victory);
  display(roots.hud, !menu);
}

}  // namespace kestrune::ui::screens
