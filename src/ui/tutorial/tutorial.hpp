#pragma once
// The first battle's six steps: look around, choose a tower, build it, start the first wave,
// select and upgrade, open the field guide. Each shows in a panel and points at its card or button.
#include <array>
#include <cstdint>
#include <optional>

#include "engine/prelude.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/style.hpp"
#include "engine/ui/text.hpp"
#include "input/main_camera.hpp"
#include "kr_sim/sim/sim.hpp"
#include "save/save_data.hpp"
#include "state/game_state.hpp"
#include "state/launch_modes.hpp"
#include "state/resources.hpp"
#include "towers/tower.hpp"
#include "ui/field_guide/field_guide.hpp"
#include "ui/hud/build_cards.hpp"
#include "ui/hud/markers.hpp"
#include "ui/theme/ui_assets.hpp"
#include "visuals/cinematics/cinematics.hpp"
#include "visuals/environment/pending.hpp"

namespace kestrune::ui::tutorial {

inline constexpr std::uint8_t not_running = 255;

struct Tutorial {
  // The camera's focus x, y, z and distance the first step compares against.
  std::optional<std::array<float, 4>> reference;
  float timer = 0.0f;  // real seconds in the current step
  std::uint8_t step = not_running;
};

// The panel's root, and its step text.
struct TutorialPanel {};
struct TutorialText {};

// The text of step 0 to 5.
const char* step_text(std::uint8_t step);

// Queues the panel showing `step`'s text; returns the text node.
engine::prelude::Entity spawn_tutorial_panel(engine::prelude::Commands& commands, const theme::UiAssets& assets,
                                            std::uint8_t step);

using HighlightQuery = engine::prelude::Query<engine::prelude::Entity, engine::prelude::With<hud::TutorialHighlight>>;
using OutlineQuery = engine::prelude::Query<const engine::ui::Outline&>;

// Takes the marker off every highlighted node and makes its outline transparent (the outline stays).
void clear_tutorial_highlights(engine::prelude::Commands& commands, const HighlightQuery& highlights,
                               const OutlineQuery& outlines);
// Despawns every panel, then clears the highlights.
void despawn_tutorial_panel(engine::prelude::Commands& commands,
                            const engine::prelude::Query<engine::prelude::Entity, engine::prelude::With<TutorialPanel>>& panels,
                            const HighlightQuery& highlights, const OutlineQuery& outlines);

// What the step machine reads of the world besides its own resource.
struct TutorialInputs {
  const save::SaveData& save;
  state::GameState state;
  std::size_t level;
  bool loading;
  bool intro_busy;
  bool autopilot;
  state::LaunchModes modes;
};
// Whether the tutorial may run now.
bool tutorial_may_run(const TutorialInputs& in);

using CardQuery = engine::prelude::Query<engine::prelude::Entity, const hud::BuildCard&>;
using StartWaveQuery = engine::prelude::Query<engine::prelude::Entity, engine::prelude::With<hud::StartWaveButton>>;
using PanelQuery = engine::prelude::Query<engine::prelude::Entity, engine::prelude::With<TutorialPanel>>;
using TextQuery = engine::prelude::Query<engine::prelude::Entity, engine::prelude::With<TutorialText>>;

// Every frame: starts, advances and ends the tutorial on the real clock.
void run_tutorial(engine::prelude::Res<engine::time::RealTime> time, engine::prelude::ResMut<Tutorial> tutorial,
                  engine::prelude::ResMut<save::SaveData> save,
                  engine::prelude::Res<engine::prelude::State<state::GameState>> game_state,
                  engine::prelude::Res<state::LevelState> level,
                  engine::prelude::Res<visuals::environment::LevelLoading> loading,
                  engine::prelude::Res<visuals::cinematics::Cinematics> cinematics,
                  std::optional<engine::prelude::Res<state::Autopilot>> autopilot,
                  std::optional<engine::prelude::Res<theme::UiAssets>> assets,
                  engine::prelude::Res<state::LaunchModes> modes, engine::prelude::Res<kr_sim::sim::Sim> sim,
                  engine::prelude::Res<state::SelectedBuild> build, engine::prelude::Res<state::SelectedEntity> selected,
                  std::optional<engine::prelude::Res<field_guide::FieldGuide>> guide,
                  engine::prelude::Query<const input::MainCamera&> cameras,
                  engine::prelude::Query<const towers::Tower&> tower_views, CardQuery cards,
                  StartWaveQuery start_wave, PanelQuery panels, TextQuery texts, HighlightQuery highlights,
                  OutlineQuery outlines, engine::prelude::Commands commands);

// Every frame: the highlighted outlines swing between 0.45 and 1 opaque on the real clock.
void pulse_tutorial_highlight(
    engine::prelude::Res<engine::time::RealTime> time,
    engine::prelude::Query<engine::ui::Outline&, engine::prelude::With<hud::TutorialHighlight>> outlines);

// Every frame: the panel is hidden while the game is paused, so it never lies over the pause
// menu or the settings; it stays, with its step and timer.
void show_tutorial_panel(engine::prelude::Res<engine::prelude::State<state::GameState>> game_state,
                         engine::prelude::Query<engine::ui::Node&, engine::prelude::With<TutorialPanel>> panels);

}  // namespace kestrune::ui::tutorial
