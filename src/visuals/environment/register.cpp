/*
 * Wires the environment's resources and systems into the app. One-off work comes first: the
 * request counter, the shader handles and the start-up loading of prop textures. The per-frame
 * systems follow, ordered wherever one reads or overwrites what another has just written.
 */
#include "visuals/environment/register.hpp"

#include "engine/assets/server.hpp"
#include "engine/prelude.hpp"
#include "graphics/photo_textures.hpp"
#include "sim_bridge/frame_events.hpp"
#include "visuals/environment/lighting.hpp"
#include "visuals/environment/sky_liquid.hpp"
#include "visuals/environment/world_build.hpp"
#include "visuals/props/prop_material.hpp"
#include "visuals/terrain/material.hpp"
#include "visuals/vfx/mod/build_meshes.hpp"

namespace kestrune::visuals::environment {

using namespace engine::prelude;

void register_environment(App& app) {
  app.init_resource<EnvironmentRequests>();
  // The two material shaders are asked for now, so they are there when the first world is.
  MaterialShaders shaders;
  // Without an asset server both handles keep their defaults, but the resource is still inserted,
  // because finish_environment_build takes it unconditionally.
  if (const auto* server = app.world().find_resource<engine::assets::AssetServer>()) {
    shaders.terrain = server->load<engine::render::Shader>(terrain_shader_path);
    shaders.prop = server->load<engine::render::Shader>(prop_shader_path);
  }
  app.insert_resource(std::move(shaders));
  app.add_systems(Startup, system(props::load_prop_textures, "load_prop_textures"));

  // Chained so that a new request raises the request number before the finishing system compares
  // it in the same frame.
  app.add_systems(Update, chain(system(start_environment_build, "start_environment_build"),
                                system(finish_environment_build, "finish_environment_build")));
  app.add_systems(Update, system(apply_theme_lighting, "apply_theme_lighting"));
  // Runs after the theme lighting so that the dome sees a clear colour changed in this frame.
  app.add_systems(Update, system(update_sky, "update_sky").after(apply_theme_lighting));
  app.add_systems(Update,
                  system(graphics::apply_photo_textures, "apply_photo_textures").after(apply_theme_lighting));
  // Both this and the theme lighting write the clear colour, ambient light and fog; running later
  // lets the blended look stand.
  app.add_systems(Update, system(weather_fog, "weather_fog")
                              .after(sim_bridge::SimVisualsSet{})
                              .after(apply_theme_lighting)
                              .before(vfx::build_vfx_meshes));
  app.add_systems(Update, group(system(animate_liquid, "animate_liquid"),
                                system(terrain::pulse_terrain_glow, "pulse_terrain_glow"),
                                system(props::swap_prop_material, "swap_prop_material"),
                                system(graphics::apply_scenery_shadows, "apply_scenery_shadows")));
}

}  // namespace kestrune::visuals::environment
