#pragma once
// SDL2 events to our input types.
#include "engine/input/input.hpp"

#include <SDL.h>

#include <optional>

namespace engine::input {

std::optional<KeyCode> key_from_sdl(SDL_Scancode code);
std::optional<MouseButton> mouse_button_from_sdl(Uint8 button);

// Applies one event to `state`; `pixel_ratio` turns window points into physical pixels.
// Returns false for events that are not input.
bool apply_sdl_event(const SDL_Event& event, InputState& state, float pixel_ratio);

}  // namespace engine::input
