#include "engine/animation/animation_plugin.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/log.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/scene/render_bridge.hpp"
#include "engine/scene/scene_plugin.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/transform_plugin.hpp"

#include <utility>
#include <vector>

namespace engine::scene {

void ScenePlugin::build(app::App& app) {
  render::init_render_assets(app);  // the asset server first, so the stores share its ids
  assets::init_asset<Gltf>(app);
  assets::init_asset<Scene>(app);
  app.init_resource<SceneRenderCache>();
  app.add_systems(app::PostUpdate, ecs::system(&spawn_scenes, "spawn_scenes")
                                       .in_set(SceneSystems::spawn)
                                       .before(animation::AnimationSystems::animate)
                                       .before(transform::TransformSystems::propagate));
  app.add_systems(app::PostUpdate, ecs::system(&update_joint_matrices, "update_joint_matrices")
                                       .in_set(SceneSystems::joint_matrices)
                                       .after(transform::TransformSystems::propagate));
}

namespace {

void instance(ecs::World& world, ecs::Entity root, const std::shared_ptr<const GltfData>& data,
              const Scene& scene, const SceneRenderHandles& handles) {
  SceneInstance inst;
  inst.nodes.assign(data->nodes.size(), ecs::Entity{});
  ecs::Entity player;
  std::vector<std::pair<std::size_t, ecs::Entity>> stack;
  for (auto it = scene.roots.rbegin(); it != scene.roots.rend(); ++it) stack.emplace_back(*it, root);
  while (!stack.empty()) {
    const auto [index, parent] = stack.back();
    stack.pop_back();
    const NodeData& node = data->nodes[index];
    const ecs::Entity e = world.spawn(transform::Transform{node.translation, node.rotation, node.scale},
                                      transform::Visibility::inherited, Name{node.name});
    hierarchy::set_parent(world, e, parent);
    inst.nodes[index] = e;
    if (player.is_placeholder()) player = e;
    world.insert(e, animation::AnimationTarget{node.target, player});
    for (auto c = node.children.rbegin(); c != node.children.rend(); ++c) stack.emplace_back(*c, e);
  }
  if (!player.is_placeholder()) world.insert(player, animation::AnimationPlayer{});

  for (std::size_t i = 0; i < data->nodes.size(); ++i) {
    const NodeData& node = data->nodes[i];
    if (inst.nodes[i].is_placeholder() || !node.mesh || *node.mesh >= handles.meshes.size()) continue;
    const auto& meshes = handles.meshes[*node.mesh];
    for (std::size_t k = 0; k < meshes.size(); ++k) {
      const ecs::Entity part =
          world.spawn(transform::Transform{}, transform::Visibility::inherited, Mesh3d{meshes[k]},
                      MeshMaterial3d{handles.primitive_materials[*node.mesh][k]});
      hierarchy::set_parent(world, part, inst.nodes[i]);
      if (!node.skin) continue;
      const SkinData& skin = data->skins[*node.skin];
      SkinnedMesh skinned;
      for (std::size_t j : skin.joints) skinned.joints.push_back(inst.nodes[j]);
      skinned.inverse_bind = std::shared_ptr<const std::vector<glm::mat4>>(data, &skin.inverse_bind);
      world.insert(part, std::move(skinned));
    }
  }
  world.insert(root, std::move(inst));
}

}  // namespace

void spawn_scenes(ecs::World& world) {
  auto* roots = world.find_storage<SceneRoot>();
  auto* server = world.find_resource<assets::AssetServer>();
  auto* scenes = world.find_resource<assets::Assets<Scene>>();
  const auto stores = render::find_render_stores(world);
  auto* cache = world.find_resource<SceneRenderCache>();
  if (!roots || !server || !scenes || !stores || !cache) return;
  const std::vector<ecs::Entity> entities(roots->entities().begin(), roots->entities().end());
  for (ecs::Entity e : entities) {
    if (world.has<SceneInstance>(e)) continue;
    const assets::Handle<Scene> handle = world.get<SceneRoot>(e)->scene;
    const Scene* scene = scenes->get(handle);
    if (!scene) {
      if (server->load_state(handle) == assets::LoadState::Failed) world.insert(e, SceneInstance{{}, true});
      continue;
    }
    const auto data = scene->data;
    const Scene copy = *scene;  // spawning may grow storages, not the asset store
    instance(world, e, data, copy, cache->prepare(data, *stores));
  }
  cache->release_unused();
}

void update_joint_matrices(ecs::World& world) {
  auto* skinned = world.find_storage<SkinnedMesh>();
  if (!skinned) return;
  const std::vector<ecs::Entity> entities(skinned->entities().begin(), skinned->entities().end());
  for (ecs::Entity e : entities) {
    const SkinnedMesh* skin = world.get<SkinnedMesh>(e);
    const auto* mesh_world = world.get<transform::GlobalTransform>(e);
    const glm::mat4 to_mesh = mesh_world ? glm::inverse(mesh_world->matrix) : glm::mat4(1.0f);
    const std::size_t n = std::min(skin->joints.size(), max_joints);
    if (skin->joints.size() > max_joints) {
      static const bool warned = [] {
        log::get("engine::scene")->warn("A skin has more than {} joints; the rest stay at rest", max_joints);
        return true;
      }();
      (void)warned;
    }
    JointMatrices out;
    out.matrices.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
      const auto* joint = world.get<transform::GlobalTransform>(skin->joints[j]);
      const glm::mat4 joint_world = joint ? joint->matrix : glm::mat4(1.0f);
      const glm::mat4 inverse_bind =
          skin->inverse_bind && j < skin->inverse_bind->size() ? (*skin->inverse_bind)[j] : glm::mat4(1.0f);
      out.matrices[j] = to_mesh * joint_world * inverse_bind;
    }
    if (auto current = world.get_mut<JointMatrices>(e)) {
      if (current.get().matrices != out.matrices) current->matrices = std::move(out.matrices);
    } else {
      world.insert(e, std::move(out));
    }
  }
}

}  // namespace engine::scene
