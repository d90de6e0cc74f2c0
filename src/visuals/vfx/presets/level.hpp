#pragma once
// Effects of a level's surface: shrines, modified cells, graves, eruptions, weather and the
// ambient particles of each theme. Most are called every frame and emit by chance, about `rate`
// times a second for a chance of rate x dt, so nothing is emitted while the game is paused.
#include "visuals/vfx/mod/vfx.hpp"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <string_view>

namespace kestrune::visuals::vfx {

// `radius`: 1.35 x the cell size; `color`: the level's effect colour; `occupied`: a tower stands on it.
void shrine_glow(Vfx& vfx, glm::vec3 c, float radius, glm::vec4 color, float t, bool occupied, float dt);
// `p` at cell height; `slowing`: the cell slows enemies (mud), otherwise it glints.
void terrain_cell_fx(Vfx& vfx, glm::vec3 p, bool slowing, float dt);
void grave_glow(Vfx& vfx, glm::vec3 p, float t, float dt);
// An enemy climbing out of a grave.
void grave_rise(Vfx& vfx, glm::vec3 p);
void eruption_burst(Vfx& vfx, glm::vec3 p);
// `size`: 0.95 x the cell size; `remaining`: seconds left, the glow fading over the last eight.
void eruption_glow(Vfx& vfx, glm::vec3 p, float size, float remaining, float t, float dt);
// Rain around the camera's focus point `c`.
void storm_weather(Vfx& vfx, glm::vec3 c, float dt);
// Haze and grit carried by the `wind` velocity.
void haze_weather(Vfx& vfx, glm::vec3 c, glm::vec3 wind, float dt);
// The ambient particles of `theme` around the focus point; unknown themes get drifting dust.
void theme_ambient(Vfx& vfx, std::string_view theme, glm::vec3 c, float dt);

}  // namespace kestrune::visuals::vfx
