#pragma once
// The two feeds of the dispatcher: pressed buttons, then battle keys.
#include <optional>

#include "engine/input/input.hpp"
#include "ui/actions/dispatch.hpp"
#include "ui/field_guide/field_guide.hpp"
#include "ui/theme/builders.hpp"
#include "visuals/cinematics/cinematics.hpp"

namespace kestrune::ui {

// Every enabled button pressed this frame: the click sound, then its action.
void handle_button_clicks(
    engine::prelude::Query<const engine::ui::Interaction&, const UiAction&,
                           engine::prelude::Changed<engine::ui::Interaction>,
                           engine::prelude::Without<theme::Disabled>>
        pressed,
    ActionContext context, UiResources ui);

// The action of the keys pressed this frame, if any (Escape alone when it was pressed).
std::optional<UiAction> hotkey_action(const engine::input::ButtonInput<engine::input::KeyCode>& keys,
                                      ActionContext& context, const UiResources& ui);

// Applies the keys' action, without a click sound; nothing while the field guide is open or in
// the frame in which a key ended the intro.
void handle_hotkeys(std::optional<engine::prelude::Res<engine::input::InputState>> input,
                    std::optional<engine::prelude::Res<field_guide::FieldGuide>> guide, ActionContext context,
                    UiResources ui,
                    std::optional<engine::prelude::Res<visuals::cinematics::Cinematics>> cinematics);

}  // namespace kestrune::ui
