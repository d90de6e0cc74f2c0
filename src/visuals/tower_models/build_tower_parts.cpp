/*
 * Builds the TowerParts value in one pass: texture images, materials, one accent per configured
 * tower, the part meshes, the merged frost glass and last the projectile styles. The stages store
 * handles in the same TowerParts or hand them to the next one, so what each stage reads fixes the
 * order of the calls. build_tower_parts unwraps the engine's resources and queues the finished
 * value through Commands.
 */
#include "visuals/tower_models/build_tower_parts.hpp"

#include "config/hex_color.hpp"
#include "visuals/tower_models/body_glass.hpp"
#include "visuals/tower_models/part_catalogue.hpp"
#include "visuals/tower_models/part_materials.hpp"

#include "engine/tasks/scope.hpp"

#include <string>
#include <utility>
#include <vector>

namespace kestrune::visuals::tower_models {
namespace {

// Every part mesh in list order; the recipes are independent, so they are built side by side.
std::vector<std::pair<std::string_view, engine::render::Mesh>> build_part_meshes() {
  const auto recipes = part_recipes();
  // Sized up front so that the parallel ranges can write by index: no two tasks share a slot,
  // nothing is resized while they run, and the result keeps the recipe order.
  std::vector<std::pair<std::string_view, engine::render::Mesh>> out(recipes.size());
  engine::tasks::parallel_for(recipes.size(), 0, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) out[i] = {recipes[i].name, recipes[i].build()};
  });
  return out;
}

}  // namespace

TowerParts make_tower_parts(const kr_sim::config::GameConfig& config, const engine::assets::AssetServer& server,
                            PartStores stores) {
  TowerParts parts;
  const PartImages images = add_part_images(server.asset_folder().parent_path(), stores);
  add_part_materials(parts, images, stores);
  for (const kr_sim::config::TowerConfig& tower : config.towers) {
    const auto icon = server.load<engine::render::Image>("icons/tower_" + tower.id + ".png");
    // If two towers share an id, the later accent replaces the earlier one.
    parts.accents.insert_or_assign(
        tower.id, make_tower_accent(config::parse_hex_color(tower.color_hex), icon, images, stores));
  }
  if (!config.towers.empty()) parts.fallback_accent = config.towers.front().id;
  parts.meshes = collect_part_meshes(build_part_meshes(), stores.meshes);
  parts.frost_glass = merge_frost_glass(parts.meshes, stores.meshes);
  // Also sets plain_mat and ember_mat in parts, which the projectile styles read next along with
  // the accents and meshes.
  const StyleMaterials style_materials = add_style_materials(parts, stores);
  add_projectile_styles(parts, style_materials);
  return parts;
}

void build_tower_parts(engine::ecs::Commands commands, engine::ecs::Res<state::LoadedConfig> config,
                       engine::ecs::ResMut<engine::assets::Assets<engine::render::Mesh>> meshes,
                       engine::ecs::ResMut<engine::assets::Assets<engine::render::StandardMaterial>> materials,
                       engine::ecs::ResMut<engine::assets::Assets<engine::render::Image>> images,
                       engine::ecs::Res<engine::assets::AssetServer> server) {
  commands.insert_resource(make_tower_parts(**config, *server, {*meshes, *materials, *images}));
}

}  // namespace kestrune::visuals::tower_models
