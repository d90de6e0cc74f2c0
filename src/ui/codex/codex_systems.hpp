#pragma once
// The codex's rules in the frame: its buttons and Escape, the copy of the bought ranks into the
// level state, and when its backdrop shows.
#include "engine/input/input.hpp"
#include "engine/prelude.hpp"
#include "engine/ui/interaction.hpp"
#include "save/save_data.hpp"
#include "state/game_state.hpp"
#include "state/resources.hpp"
#include "ui/actions/ui_action.hpp"
#include "ui/codex/codex_panel.hpp"
#include "ui/screens/ui_screen.hpp"
#include "ui/theme/builders.hpp"

namespace kestrune::ui::codex {

// Applies this frame's codex presses in the order the buttons come, then Escape while open.
void handle_codex_actions(
    engine::prelude::Query<const engine::ui::Interaction&, const UiAction&, engine::prelude::Changed<engine::ui::Interaction>,
                           engine::prelude::Without<theme::Disabled>>
        buttons,
    engine::prelude::Res<engine::input::InputState> input, engine::prelude::Res<state::LoadedConfig> config,
    engine::prelude::ResMut<screens::UiScreen> screen, engine::prelude::ResMut<save::SaveData> save);

// Keeps the level state's ranks equal to the save's, so the next level start applies them.
void sync_codex_ranks(engine::prelude::Res<save::SaveData> save, engine::prelude::ResMut<state::LevelState> level);

// The backdrop shows over the level select of the main menu while the codex is open.
void show_codex_backdrop(engine::prelude::Res<screens::UiScreen> screen,
                         engine::prelude::Res<engine::prelude::State<state::GameState>> state,
                         engine::prelude::Query<engine::ui::Node&, engine::prelude::With<CodexBackdrop>> backdrops);

class CodexPlugin final : public engine::app::Plugin {
 public:
  void build(engine::app::App& app) override;
};

}  // namespace kestrune::ui::codex
