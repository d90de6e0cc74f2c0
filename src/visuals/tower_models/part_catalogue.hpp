#pragma once
// The part meshes of the library in registration order: each entry names its part and builds it.
#include "engine/render/mesh.hpp"

#include <span>
#include <string_view>

namespace kestrune::visuals::tower_models {

struct PartRecipe {
  std::string_view name;
  engine::render::Mesh (*build)();
};

// The 76 parts: palisade, crossbow and ballista, then the bodies and fittings from "plinth" to
// "quiver", then the projectiles.
std::span<const PartRecipe> part_recipes();

// The groups that make up the list, in order.
std::span<const PartRecipe> bow_part_recipes();
std::span<const PartRecipe> body_part_recipes();
std::span<const PartRecipe> projectile_part_recipes();

}  // namespace kestrune::visuals::tower_models
