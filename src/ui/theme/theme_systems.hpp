#pragma once
// The per-frame systems of the theme: interface scale, pointer-over flag, button feedback.
#include <optional>

#include <glm/vec2.hpp>

#include "engine/prelude.hpp"
#include "engine/ui/tree.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "engine/window/window_plugin.hpp"
#include "ui/theme/builders.hpp"

namespace kestrune::ui::theme {

// min(width / 1600, height / 900) of the logical window size, kept within 0.45 .. 2.5; none when
// a side is not above 1.
std::optional<float> ui_scale_for(glm::vec2 logical_size);

// Writes the UI layer's scale when the window asks for one more than 0.001 away from it.
void update_ui_scale(std::optional<engine::prelude::Res<engine::window::PrimaryWindow>> window,
                     engine::prelude::ResMut<engine::ui::UiScale> scale);

void track_pointer_over_ui(
    engine::prelude::Query<const engine::ui::Interaction&, const engine::ui::ComputedNode&,
                           engine::prelude::With<BlocksWorldInput>>
        nodes,
    engine::prelude::ResMut<PointerOverUi> over);

// Eases each button's UI transform towards its HoverScale on the real clock.
void animate_hover_scale(engine::prelude::Query<engine::ui::UiTransform&, const HoverScale&> buttons,
                         engine::prelude::Res<engine::time::RealTime> time);

// Gradient, border and hover target of a button in an interaction state.
struct ButtonStyle {
  Color top;
  Color bottom;
  Color border;
  float hover_scale = 1.0f;
};
ButtonStyle button_style(ButtonKind kind, engine::ui::Interaction interaction, bool disabled);

// Restyles a button only when its interaction changed or Disabled was added, changed or removed.
void style_buttons(
    engine::prelude::Query<engine::prelude::Entity, engine::prelude::Changed<engine::ui::Interaction>,
                           engine::prelude::With<ButtonKind>>
        interacted,
    engine::prelude::Query<engine::prelude::Entity, engine::prelude::Changed<Disabled>,
                           engine::prelude::With<ButtonKind>>
        disabled_changed,
    engine::prelude::RemovedComponents<Disabled> enabled,
    engine::prelude::Query<const engine::ui::Interaction&, const ButtonKind&,
                           engine::prelude::Optional<const Disabled&>, engine::ui::BackgroundGradient&,
                           engine::ui::BorderColor&, HoverScale&>
        buttons);

}  // namespace kestrune::ui::theme
