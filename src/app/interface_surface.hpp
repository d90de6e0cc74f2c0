#pragma once
// The interface drawn on the window: its size kept in step with the window, its pass on the
// renderer.
#include <optional>

#include "engine/prelude.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "engine/window/window_plugin.hpp"

namespace kestrune::app {

// The window's physical size and scale factor as the interface's target (while not minimised).
void sync_ui_target(std::optional<engine::prelude::Res<engine::window::PrimaryWindow>> window,
                    engine::prelude::ResMut<engine::ui::UiTarget> target);

// Start-up: the interface is drawn over every frame of the renderer, when there is one.
void attach_interface(engine::ecs::World& world);

}  // namespace kestrune::app
