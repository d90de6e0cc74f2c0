#pragma once
// Effects that cannot live in the effect meshes: short point lights that flash up and fade, and
// solid pieces of stone, ice or wood that fly, bounce, tumble and shrink away. Both are capped.
#include "visuals/vfx/mod/assets.hpp"
#include "visuals/vfx/mod/vfx.hpp"

#include "save/save_data.hpp"

#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/light.hpp"
#include "engine/time/time.hpp"
#include "engine/transform/transform.hpp"

#include <glm/vec3.hpp>

#include <optional>

namespace kestrune::visuals::vfx {

inline constexpr std::size_t max_flash_lights = 8;
inline constexpr std::size_t max_debris = 160;

struct FlashLight {
  float age = 0.0f;
  float lifetime = 0.0f;
  // The intensity it starts with; it fades quadratically to 0.
  float intensity = 0.0f;
};

struct Debris {
  glm::vec3 velocity{0.0f};
  // Unit spin axis in world space.
  glm::vec3 axis{0.0f, 1.0f, 0.0f};
  // Radians per second.
  float spin = 0.0f;
  float age = 0.0f;
  float lifetime = 0.0f;
  // The scale factor applied so far, starting at 1.
  float shrink = 1.0f;
  // Ground height it lands on.
  float floor = 0.0f;
};

// Marks every entity the effect system spawns; a level start despawns them all.
struct VfxEntity {};

using FlashLightQuery = engine::ecs::Query<engine::ecs::Entity, FlashLight&, engine::render::PointLight&>;
using DebrisQuery = engine::ecs::Query<engine::ecs::Entity, Debris&, engine::transform::Transform&>;

// Per-frame system: turns this frame's light and debris requests into entities (within the caps;
// the rest is dropped, and every light while projectile lights are off), then ages, moves and
// fades the existing ones and despawns those that are done. New entities move from next frame.
void update_flash_lights_and_debris(engine::ecs::Res<engine::time::Time> time,
                                    std::optional<engine::ecs::Res<save::GameSettings>> settings,
                                    std::optional<engine::ecs::Res<VfxAssets>> assets,
                                    engine::ecs::ResMut<Vfx> vfx, FlashLightQuery lights, DebrisQuery debris,
                                    engine::ecs::Commands commands);

}  // namespace kestrune::visuals::vfx
