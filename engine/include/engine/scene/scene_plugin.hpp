#pragma once
// Instances loaded scenes under their SceneRoot entities and keeps skinned meshes' joint
// matrices; adds the render stores (render::init_render_assets) if missing.
#include "engine/app/app.hpp"
#include "engine/scene/components.hpp"

#include <cstddef>

namespace engine::scene {

enum class SceneSystems { spawn, joint_matrices };

class ScenePlugin final : public app::Plugin {
 public:
  void build(app::App& app) override;
};

// Creates the node hierarchy of every SceneRoot whose scene has loaded: names, transforms,
// mesh parts with the file's shared materials, skins, and one AnimationPlayer on the first
// top node. Runs in PostUpdate before animation.
void spawn_scenes(ecs::World& world);
// Fills JointMatrices of every SkinnedMesh; runs in PostUpdate after propagation.
void update_joint_matrices(ecs::World& world);
// The same with the skins spread over the cores in ranges of at least `min_range` parts (one
// range below twice that); the result does not depend on the split.
void update_joint_matrices_in_ranges(ecs::World& world, std::size_t min_range);

}  // namespace engine::scene
