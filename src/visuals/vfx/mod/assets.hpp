#pragma once
// Handles of everything the effect system draws with, made once at start-up.
#include "engine/render/handle.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

#include <array>

namespace kestrune::visuals::vfx {

struct VfxAssets {
  // The geometry of the additive and of the blended effect mesh.
  engine::render::Handle<engine::render::Mesh> additive_mesh;
  engine::render::Handle<engine::render::Mesh> blended_mesh;
  // By debris kind: 0 rock, 1 shard, 2 plank.
  std::array<engine::render::Handle<engine::render::Mesh>, 3> debris_meshes;
  // By debris kind: 0 stone, 1 ice, 2 wood.
  std::array<engine::render::Handle<engine::render::StandardMaterial>, 3> debris_materials;
};

}  // namespace kestrune::visuals::vfx
