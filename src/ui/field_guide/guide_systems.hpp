#pragma once
// The field guide in the frame: its buttons, B and Escape, the frozen clock while it is open, the
// backdrop's display and the wheel over its list.
#include <cstddef>
#include <optional>

#include "engine/input/input.hpp"
#include "engine/prelude.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "kr_sim/sim/sim.hpp"
#include "state/game_state.hpp"
#include "state/resources.hpp"
#include "ui/actions/ui_action.hpp"
#include "ui/field_guide/field_guide.hpp"
#include "ui/field_guide/guide_panel.hpp"
#include "ui/theme/builders.hpp"

namespace kestrune::ui::field_guide {

// The battle seen last frame, to notice a restart or another level.
struct LastRun {
  std::size_t level = 0;
  float elapsed = 0.0f;
};

// Start-up: the hidden backdrop and its empty panel.
void spawn_guide_overlay(engine::prelude::Commands commands);

// Applies this frame's guide actions in the order clicks, requests, B, Escape, automatic close.
void handle_guide_actions(
    engine::prelude::Query<const engine::ui::Interaction&, const UiAction&,
                           engine::prelude::Changed<engine::ui::Interaction>,
                           engine::prelude::Without<theme::Disabled>>
        buttons,
    std::optional<engine::prelude::Res<engine::input::InputState>> input,
    engine::prelude::Res<engine::prelude::State<state::GameState>> state,
    engine::prelude::Res<state::LevelState> level, engine::prelude::Res<state::LoadedConfig> config,
    engine::prelude::Res<kr_sim::sim::Sim> sim, engine::prelude::ResMut<FieldGuide> guide,
    engine::prelude::ResMut<engine::time::VirtualTime> clock,
    engine::prelude::Query<engine::ui::Node&, engine::prelude::With<GuideBackdrop>> backdrops,
    engine::prelude::Local<LastRun> last_run);

// Moves the list under the cursor by this frame's wheel, 48 px a line, within its content.
void scroll_guide(engine::prelude::Res<FieldGuide> guide,
                  std::optional<engine::prelude::Res<engine::input::InputState>> input,
                  engine::prelude::Res<engine::ui::UiContext> context,
                  engine::prelude::Query<engine::prelude::Entity, engine::ui::ScrollPosition&,
                                         const engine::ui::RelativeCursorPosition&, engine::prelude::With<GuideScroll>>
                      lists);

class FieldGuidePlugin final : public engine::app::Plugin {
 public:
  void build(engine::app::App& app) override;
};

}  // namespace kestrune::ui::field_guide
