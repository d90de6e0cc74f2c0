#pragma once
// The level's sea of water, lava or clouds, and the sky dome, with their per-frame animation.
#include <optional>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/assets/assets.hpp"
#include "engine/prelude.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_plugin.hpp"
#include "visuals/mod/palette.hpp"
#include "visuals/terrain/shape.hpp"

namespace kestrune::visuals::environment {

struct SkyDome {};

// A surface whose texture drifts: the level's sea and the flood tiles.
struct LiquidSurface {
  glm::vec2 flow{0.0f};  // texture units per second
};

// The dome's vertex colour at `position`: bluer towards the zenith, warmer towards the sun.
glm::vec4 height_shading(glm::vec3 position);

// The sea's images: water its ripple normal map, lava its colour and normal, clouds their colour;
// any thread.
struct LiquidImages {
  std::optional<engine::render::Image> color, normal;
};
LiquidImages liquid_images(LiquidKind kind);

// The plane reaches 30 units beyond the terrain on every side. Without `painted`, its images are
// painted here.
void spawn_liquid_plane(engine::prelude::Commands& commands,
                        engine::assets::Assets<engine::render::Mesh>& meshes,
                        engine::assets::Assets<engine::render::StandardMaterial>& materials,
                        engine::assets::Assets<engine::render::Image>& images,
                        const terrain::TerrainShape& shape, const PaletteLiquid& liquid,
                        std::optional<LiquidImages> painted = std::nullopt);

// The dome's sphere with its height shading as vertex colours; any thread.
engine::render::Mesh sky_dome_mesh();

void spawn_sky_dome(engine::prelude::Commands& commands, engine::assets::Assets<engine::render::Mesh>& meshes,
                    engine::assets::Assets<engine::render::StandardMaterial>& materials,
                    engine::render::Mesh dome = sky_dome_mesh());

// The texture offset of a flow at game time t.
glm::vec2 liquid_offset(glm::vec2 flow, float t);

void animate_liquid(
    engine::prelude::Res<engine::prelude::Time> time,
    engine::prelude::Query<const LiquidSurface&, const engine::render::MeshMaterial3d&> surfaces,
    engine::prelude::ResMut<engine::assets::Assets<engine::render::StandardMaterial>> materials);

// The dome takes the clear colour when it changes or a dome appears.
void update_sky(
    std::optional<engine::prelude::Res<engine::render::ClearColor>> clear,
    engine::prelude::Query<const engine::render::MeshMaterial3d&, engine::prelude::With<SkyDome>> domes,
    engine::prelude::Query<engine::prelude::Entity, engine::prelude::Added<SkyDome>> added,
    engine::prelude::ResMut<engine::assets::Assets<engine::render::StandardMaterial>> materials);

}  // namespace kestrune::visuals::environment
