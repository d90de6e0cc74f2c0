#pragma once
// Birds crossing high above the level in V formations and butterflies wandering near the ground,
// by theme. Presentation only: they never touch the battle and go with the level's world.
#include "engine/assets/assets.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/time/time.hpp"
#include "engine/transform/transform.hpp"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <optional>

namespace kestrune::map {
struct MapGrid;
}
namespace kestrune::state {
struct LoadedConfig;
struct LevelState;
}  // namespace kestrune::state
namespace kestrune::visuals::terrain {
struct TerrainShape;
}

namespace kestrune::visuals::ambient_life {

struct Flock {
  glm::vec3 velocity{0.0f};  // world units per second
  float life = 0.0f;         // seconds left
};

struct Bird {
  glm::vec3 offset{0.0f};  // place in the formation, in the flock's frame
  float phase = 0.0f;
};

struct Butterfly {
  glm::vec3 home{0.0f};  // a ground point at height 0
  glm::vec3 target{0.0f};
  float phase = 0.0f;
};

struct Flap {
  float side = 1.0f;  // -1 left, +1 right
  float speed = 0.0f;
  float phase = 0.0f;
  float amplitude = 0.0f;
};

struct LifeState {
  std::uint64_t rng = 0;
  float flock_timer = 0.0f;  // seconds until the next flock
};

struct LifeAssets {
  std::array<engine::assets::Handle<engine::render::StandardMaterial>, 4> butterfly_materials;
  engine::assets::Handle<engine::render::Mesh> wing_mesh;
  engine::assets::Handle<engine::render::Mesh> body_mesh;
  engine::assets::Handle<engine::render::StandardMaterial> bird_material;
};

// Start-up: builds the wing and body meshes and the creature materials.
void setup_ambient_life(engine::ecs::ResMut<engine::assets::Assets<engine::render::Mesh>> meshes,
                        engine::ecs::ResMut<engine::assets::Assets<engine::render::StandardMaterial>> materials,
                        engine::ecs::Commands commands);

// Queues the body and the two wings of `creature`, forward along its +Z.
void spawn_flapping_wings(engine::ecs::Commands& commands, engine::ecs::Entity creature, const LifeAssets& assets,
                          const engine::assets::Handle<engine::render::StandardMaterial>& material, float size,
                          float speed, float amplitude, float phase);

// The shortest turn from +Z onto the unit ground direction `d`.
glm::quat facing(glm::vec3 d);

// Per frame, in every state: spawns creatures at a level start (the TerrainShape replaced) and as
// flocks come due, moves them and flaps their wings. Does nothing before the assets and a
// terrain exist.
using FlockQuery =
    engine::ecs::Query<engine::ecs::Entity, Flock&, engine::ecs::Without<Bird>, engine::ecs::Without<Butterfly>>;
using BirdQuery =
    engine::ecs::Query<engine::ecs::Entity, const Bird&, engine::ecs::Without<Flock>, engine::ecs::Without<Butterfly>>;
using ButterflyQuery =
    engine::ecs::Query<engine::ecs::Entity, Butterfly&, engine::ecs::Without<Flock>, engine::ecs::Without<Bird>>;
using WingQuery = engine::ecs::Query<engine::ecs::Entity, const Flap&, engine::ecs::Without<Flock>,
                                     engine::ecs::Without<Bird>, engine::ecs::Without<Butterfly>>;

void animate_ambient_life(engine::ecs::Res<engine::time::Time> time, std::optional<engine::ecs::Res<LifeAssets>> assets,
                          std::optional<engine::ecs::Res<terrain::TerrainShape>> shape,
                          engine::ecs::Res<state::LoadedConfig> config, engine::ecs::Res<state::LevelState> level,
                          engine::ecs::Res<map::MapGrid> grid, engine::ecs::ResMut<LifeState> life, FlockQuery flocks,
                          BirdQuery birds, ButterflyQuery butterflies, WingQuery wings,
                          engine::ecs::Query<engine::transform::Transform&> transforms, engine::ecs::Commands commands);

}  // namespace kestrune::visuals::ambient_life
