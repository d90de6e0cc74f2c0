/*
 * Runs build_vfx_assets once at startup in a headless app and inspects what it leaves in the
 * world: the effect state, the asset handles and the two entities that draw all effects. A second
 * test calls the debris mesh and material functions directly and checks their proportions and
 * blending.
 */
#include "visuals/vfx/mod/build_assets.hpp"

#include "visuals/vfx/mod/assets.hpp"
#include "visuals/vfx/mod/debris_assets.hpp"
#include "visuals/vfx/mod/vfx.hpp"

#include "engine/app/app.hpp"
#include "engine/app/headless.hpp"
#include "engine/app/schedules.hpp"
#include "engine/render/components.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/transform/transform.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

namespace {

using namespace kestrune::visuals::vfx;
using namespace engine::render;

TEST(VfxBuildAssets, EffectEntitiesDrawTheTwoMeshesWithTheirMaterials) {
  engine::app::App app;
  app.add_plugins(engine::app::HeadlessPlugins{});
  // The asset stores have to exist before the first update, which runs the startup system that
  // fills them.
  init_render_assets(app);
  app.add_systems(engine::app::Startup, build_vfx_assets);
  app.update();
  ASSERT_TRUE(app.world().contains_resource<Vfx>());
  EXPECT_EQ(app.world().resource<Vfx>()->rng, 24301u);
  const VfxAssets& assets = *app.world().resource<VfxAssets>();
  const RenderStores stores = *find_render_stores(app.world());

  // The markers are part of the filter, so an entity that lacks one of them is not found and the
  // count of two below fails.
  engine::ecs::QueryState<const Mesh3d&, const MeshMaterial3d&, const engine::transform::Transform&,
                          engine::ecs::With<NoFrustumCulling>, engine::ecs::With<NotShadowCaster>,
                          engine::ecs::With<NotShadowReceiver>>
      state(app.world());
  int found = 0;
  for (auto [mesh, material, transform] : state.query(app.world())) {
    ++found;
    const StandardMaterial& m = *stores.materials.get(std::get<Handle<StandardMaterial>>(material.material));
    const bool blended = mesh.mesh == assets.blended_mesh;
    EXPECT_TRUE(blended || mesh.mesh == assets.additive_mesh);
    EXPECT_EQ(m.alpha_mode, blended ? AlphaMode::Blend : AlphaMode::Add);
    // Both entities stand at the origin, so distance cannot put one before the other; the bias is
    // what differs between them.
    EXPECT_EQ(m.depth_bias, blended ? -2000.0f : -1000.0f);
    EXPECT_TRUE(m.unlit);
    EXPECT_FALSE(m.fog_enabled);
    EXPECT_EQ(m.cull_mode, CullMode::None);
    EXPECT_FALSE(m.double_sided);
    ASSERT_TRUE(m.base_color_texture.has_value());
    EXPECT_EQ(stores.images.get(*m.base_color_texture)->width, 1280u);
    EXPECT_EQ(transform.translation, glm::vec3(0.0f));
    // Both start as the invisible placeholder.
    EXPECT_EQ(stores.meshes.get(mesh.mesh)->positions.size(), 3u);
  }
  EXPECT_EQ(found, 2);
  // One index serves both arrays: each kind of debris has its mesh and its material at the same
  // place.
  for (int kind = 0; kind < 3; ++kind) {
    EXPECT_TRUE(stores.meshes.get(assets.debris_meshes[kind]));
    EXPECT_TRUE(stores.materials.get(assets.debris_materials[kind]));
  }
}

TEST(VfxBuildAssets, DebrisMeshesHaveTheirShapes) {
  const Mesh rock = rock_mesh();
  EXPECT_FALSE(rock.validate().has_value());
  // Flat-shaded: three vertices of its own per triangle, all sharing the face normal.
  ASSERT_EQ(rock.positions.size(), rock.indices.size());
  EXPECT_EQ(rock.normals[0], rock.normals[1]);
  EXPECT_EQ(rock.normals[1], rock.normals[2]);
  // The rock is checked against limits, not exact sizes: less than 1.92 high and more than 0.98
  // wide.
  const Aabb rock_box = rock.bounds();
  EXPECT_LT(rock_box.max.y - rock_box.min.y, 0.8f * 1.2f * 2.0f);
  EXPECT_GT(rock_box.max.x - rock_box.min.x, 1.4f * 0.7f);

  const Mesh shard = shard_mesh();
  const Aabb shard_box = shard.bounds();
  EXPECT_NEAR(shard_box.max.y, 1.0f, 1e-5f);
  EXPECT_NEAR(shard_box.max.x, 1.0f, 1e-5f);

  // The plank lies along z, with a length of 1 and a width of 0.25.
  const Aabb plank = plank_mesh().bounds();
  EXPECT_NEAR(plank.max.x - plank.min.x, 0.25f, 1e-5f);
  EXPECT_NEAR(plank.max.z - plank.min.z, 1.0f, 1e-5f);

  // Ice has an alpha of 0.85, which shows only in a blending mode; stone is drawn opaque.
  EXPECT_EQ(ice_material().alpha_mode, AlphaMode::Blend);
  EXPECT_EQ(stone_material().alpha_mode, AlphaMode::Opaque);
  EXPECT_NEAR(ice_material().base_color.a, 0.85f, 1e-6f);
}

}  // namespace
