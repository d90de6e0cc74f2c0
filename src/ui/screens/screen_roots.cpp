#include "ui/screens/screen_roots.hpp"

namespace kestrune::ui::screens {

using namespace engine::prelude;

void show_screen_roots(Res<State<state::GameState>> state, Res<UiScreen> screen,
                       Query<engine::ui::Node&, With<hud::HudRoot>> hud_roots) {
  if (!state.is_changed() && !screen.is_changed()) return;
  const auto wanted =
      state->get() == state::GameState::MainMenu ? engine::ui::Display::None : engine::ui::Display::Flex;
  hud_roots.for_each([wanted](Mut<engine::ui::Node> node) {
    if (node.get().display != wanted) node->display = wanted;
  });
}

}  // namespace kestrune::ui::screens
