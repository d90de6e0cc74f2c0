/*
 * Builds one banner accent under a pivot of its own, so that the position and rotation given by
 * the caller carry all its pieces together.
 */
#include "visuals/tower_models/tower_model.hpp"

namespace kestrune::visuals::tower_models {

void add_tower_accents(const Spawner& view, const TowerParts& parts, std::string_view kind, glm::vec3 position,
                       glm::quat rotation, bool pole) {
  const engine::ecs::Entity pivot = spawn_pivot(view, {position, rotation, glm::vec3(1.0f)});
  const Spawner at{view.commands, pivot};
  spawn_part(at, parts, "banner_bar", parts.iron_mat, {.translation = {0.0f, 0.02f, 0.0f}});
  // The bar's ends lie at z = ±0.19 in pivot space; a quarter turn about y lays them along x
  // instead.
  spawn_part(at, parts, "finial", parts.gold_mat, {.translation = {0.0f, 0.02f, -0.19f}});
  spawn_part(at, parts, "finial", parts.gold_mat, {.translation = {0.0f, 0.02f, 0.19f}});
  const TowerAccent& accent = tower_accent(parts, kind);
  spawn_part(at, parts, "banner", accent.banner_mat);
  spawn_part(at, parts, "emblem", accent.emblem_mat, {.translation = {0.0f, -0.2f, 0.0f}});
  // Shares z = -0.19 with the first finial, so the pole stands under that end.
  if (pole) spawn_part(at, parts, "banner_pole", parts.wood_mat, {.translation = {0.0f, -0.33f, -0.19f}});
}

}  // namespace kestrune::visuals::tower_models
