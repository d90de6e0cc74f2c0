#include "engine/animation/animation_plugin.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/log.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/scene/render_bridge.hpp"
#include "engine/scene/scene_plugin.hpp"
#include "engine/tasks/scope.hpp"
#include "engine/transform/matrix.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/transform_plugin.hpp"

#include <algorithm>
#include <cstring>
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

namespace {

// What the last joint pass saw: a skin whose mesh and joints were not placed anew since keeps
// its matrices untouched.
struct JointPass {
  bool ran = false;
  ecs::Tick seen = 0;
  std::uint64_t clamps = 0;  // the world's clamp count at `seen`
  // The layouts of the skins' and the palettes' stores when `parts` and `places` were found:
  // while both hold, so do those, and every part has its palette.
  std::uint64_t skins_layout = ~std::uint64_t{0};
  std::uint64_t palettes_layout = ~std::uint64_t{0};
  std::vector<ecs::Entity> parts;
  // By part: the place of its JointMatrices, and whether this pass inserted them.
  std::vector<std::uint32_t> places;
  std::vector<std::uint8_t> inserted;
  // By part: the place a range wrote, or npos; marking a change writes bits shared by 64 places,
  // so ranges only note what they wrote.
  std::vector<std::uint32_t> written;
  // By part: where it and its joints last sat among the global transforms. Only hints: each is
  // checked against the entity at that place before it is used.
  std::vector<std::uint32_t> mesh_places;
  std::vector<std::vector<std::uint32_t>> joint_places;
  // By part: whether its skin lists the very joints of the part before it in the store, as a
  // node's primitives do; one scan of them then tells for both whether a joint moved.
  std::vector<std::uint8_t> shares_joints;
};

// The entity's place among the global transforms (npos when it has none), trying `hint` first.
std::uint32_t place_in(const ecs::ComponentStorage<transform::GlobalTransform>& globals, ecs::Entity e,
                       std::uint32_t& hint) {
  if (hint >= globals.size() || globals.entities()[hint] != e) hint = globals.index_of(e);
  return hint;
}

// Parts a range takes at least: below twice this the loop stays on the calling thread. Few, long
// ranges: a worker's part costs it two to three times what it costs the calling thread.
constexpr std::size_t skin_range = 64;

// Inserts the JointMatrices missing on the skins' entities (which may grow storages, so before any
// range runs) and finds every part's place in their storage. While neither store's layout changed
// since the last pass, what it found holds; `relinked` says whether it was found anew.
ecs::ComponentStorage<JointMatrices>& prepare_palettes(ecs::World& world, const ecs::ComponentStorage<SkinnedMesh>& skinned,
                                                       JointPass& pass, bool& relinked) {
  const std::size_t count = skinned.size();
  pass.inserted.assign(count, 0);
  auto* kept = world.find_storage<JointMatrices>();
  relinked = !kept || skinned.layout_version() != pass.skins_layout || kept->layout_version() != pass.palettes_layout;
  if (!relinked) return *kept;
  pass.parts.assign(skinned.entities().begin(), skinned.entities().end());
  for (std::size_t k = 0; k < count; ++k) {
    if (world.has<JointMatrices>(pass.parts[k])) continue;
    world.insert(pass.parts[k], JointMatrices{});
    pass.inserted[k] = 1;
  }
  auto& matrices = world.storage<JointMatrices>();
  pass.places.resize(count);
  for (std::size_t k = 0; k < count; ++k) pass.places[k] = matrices.index_of(pass.parts[k]);
  pass.skins_layout = skinned.layout_version();
  pass.palettes_layout = matrices.layout_version();
  return matrices;
}

using transform::same_values;
bool same_values(const std::vector<glm::mat4>& a, const std::vector<glm::mat4>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t j = 0; j < a.size(); ++j)
    if (!same_values(a[j], b[j])) return false;
  return true;
}

void warn_of_long_skins(const ecs::ComponentStorage<SkinnedMesh>& skinned) {
  for (std::uint32_t k = 0; k < skinned.size(); ++k) {
    if (skinned.value(k).joints.size() <= max_joints) continue;
    static const bool warned = [] {
      log::get("engine::scene")->warn("A skin has more than {} joints; the rest stay at rest", max_joints);
      return true;
    }();
    (void)warned;
    return;
  }
}

}  // namespace

void update_joint_matrices(ecs::World& world) { update_joint_matrices_in_ranges(world, skin_range); }

void update_joint_matrices_in_ranges(ecs::World& world, std::size_t min_range) {
  auto* skinned = world.find_storage<SkinnedMesh>();
  if (!skinned) return;
  auto& globals = world.storage<transform::GlobalTransform>();
  auto& pass = world.init_resource<JointPass>();
  const ecs::Tick tick = world.change_tick();
  const ecs::Tick since = pass.seen;
  // After a pass so long ago that the world clamped its ticks twice since, `seen` may have
  // wrapped: every palette is made anew.
  const bool everything = !pass.ran || world.clamp_count() - pass.clamps > 1;
  pass.ran = true;
  pass.seen = tick;
  pass.clamps = world.clamp_count();
  warn_of_long_skins(*skinned);
  bool relinked = true;
  auto& matrices = prepare_palettes(world, *skinned, pass, relinked);
  const std::size_t count = pass.parts.size();
  pass.written.assign(count, ecs::SparseSet::npos);
  pass.mesh_places.resize(count, ecs::SparseSet::npos);
  pass.joint_places.resize(count);
  if (relinked) pass.shares_joints.assign(count, 0);

  // Changed at or after the tick of the last pass; a missing transform counts as a change, as
  // its loss leaves no tick behind.
  auto moved = [&](std::uint32_t i) {
    return i == ecs::SparseSet::npos || ecs::is_newer(globals.changed_tick(i), since - 1, tick);
  };
  auto skin_changed = [&](std::uint32_t s) {
    return everything || ecs::is_newer(skinned->changed_tick(s), since - 1, tick);
  };
  // Reads the skins and the global transforms; writes the range's own parts' matrices, places
  // and notes.
  auto pose = [&](std::size_t begin, std::size_t end) {
    // The palette last computed, for the next part of the same skin (a node's primitives share it);
    // kept only for the very same bits, so a range that starts afresh computes what it would.
    std::vector<glm::mat4> palette;
    // Where the palette last computed lives now: the scratch, or the part it was swapped into.
    const std::vector<glm::mat4>* last = &palette;
    const SkinnedMesh* palette_of = nullptr;
    // The placement it was made for: the mesh's global matrix, or none. The same bits give the
    // same inverse, so a part that shares them needs no inverse of its own.
    glm::mat4 palette_mesh(1.0f);
    bool palette_placed = false;
    // The first part, in this range, of the run of parts sharing the current part's joints, and
    // of the run the last palette was computed for.
    std::size_t run = begin;
    std::size_t palette_run = end;
    // Whether a joint of the current run moved, once a part of the run scanned them.
    enum class Scan : std::uint8_t { none, moved, still } scan = Scan::none;
    for (std::size_t k = begin; k < end; ++k) {
      const ecs::Entity e = pass.parts[k];
      // The parts are the skins' entities in their dense order.
      const auto s = static_cast<std::uint32_t>(k);
      const SkinnedMesh* skin = &skinned->value(s);
      const bool own_skin_changed = skin_changed(s);
      if (k > 0 && (relinked || own_skin_changed || skin_changed(s - 1)))
        pass.shares_joints[k] = skinned->value(s - 1).joints == skin->joints;
      if (k == begin || !pass.shares_joints[k]) {
        run = k;
        scan = Scan::none;
      }
      const std::uint32_t mesh_place = place_in(globals, e, pass.mesh_places[k]);
      std::vector<std::uint32_t>& places = pass.joint_places[k];
      places.resize(skin->joints.size(), ecs::SparseSet::npos);
      bool any_moved = pass.inserted[k] || own_skin_changed || moved(mesh_place);
      if (!any_moved && scan == Scan::none) {
        // The first joint that moved settles it; the palette finds the places of the others.
        bool found = false;
        for (std::size_t j = 0; j < places.size() && !found; ++j)
          found = moved(place_in(globals, skin->joints[j], places[j]));
        scan = found ? Scan::moved : Scan::still;
      }
      any_moved = any_moved || scan == Scan::moved;
      if (!any_moved) continue;
      const bool placed = mesh_place != ecs::SparseSet::npos;
      const glm::mat4& mesh_world = placed ? globals.value(mesh_place).matrix : palette_mesh;
      const std::size_t n = std::min(skin->joints.size(), max_joints);
      const bool same_palette = palette_run == run && palette_of->inverse_bind == skin->inverse_bind &&
                                palette_placed == placed &&
                                (!placed || std::memcmp(&palette_mesh, &mesh_world, sizeof mesh_world) == 0);
      JointMatrices& current = matrices.value(pass.places[k]);
      if (same_palette) {
        if (!pass.inserted[k] && same_values(current.matrices, *last)) continue;
        current.matrices = *last;
        pass.written[k] = pass.places[k];
        continue;
      }
      // Compared while computed, and swapped in rather than copied when it differs.
      const glm::mat4 to_mesh = placed ? glm::inverse(mesh_world) : glm::mat4(1.0f);
      palette.resize(n);
      bool same = !pass.inserted[k] && current.matrices.size() == n;
      for (std::size_t j = 0; j < n; ++j) {
        const std::uint32_t place = place_in(globals, skin->joints[j], places[j]);
        const glm::mat4 joint_world = place != ecs::SparseSet::npos ? globals.value(place).matrix : glm::mat4(1.0f);
        const glm::mat4 inverse_bind =
            skin->inverse_bind && j < skin->inverse_bind->size() ? (*skin->inverse_bind)[j] : glm::mat4(1.0f);
        palette[j] = transform::mul(transform::mul(to_mesh, joint_world), inverse_bind);
        same = same && same_values(palette[j], current.matrices[j]);
      }
      palette_of = skin;
      palette_run = run;
      palette_placed = placed;
      if (placed) palette_mesh = mesh_world;
      if (same) {
        last = &palette;
        continue;
      }
      current.matrices.swap(palette);
      last = &current.matrices;
      pass.written[k] = pass.places[k];
    }
  };
  tasks::parallel_for(count, std::max<std::size_t>(1, count / std::max<std::size_t>(1, min_range)), pose);

  for (const std::uint32_t i : pass.written)
    if (i != ecs::SparseSet::npos) matrices.set_changed(i, tick);
}

}  // namespace engine::scene
