/*
 * Writes a small rigged model into a temporary asset folder and loads it back as whole files,
 * scenes and clips, the last two picked by a label after the path, such as #Scene0. A load only
 * hands out a handle; the fixture's settle then waits for the server and moves the results into
 * the three stores, so it has to run before any store is read. Other tests cover files that must
 * fail, decoding an image from memory, and handing a loaded scene to the render stores and freeing
 * it again.
 */
#include "engine/assets/formats.hpp"
#include "engine/assets/server.hpp"
#include "engine/audio/source.hpp"
#include "engine/scene/gltf.hpp"
#include "engine/scene/render_bridge.hpp"
#include "assets_folder.hpp"
#include "scene_rig.hpp"

#include <glm/gtc/epsilon.hpp>
#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace engine;
using animation::AnimationClip;
using scene::Gltf;
using scene::Scene;

class GltfLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(root / "assets" / "models");
    server = std::make_unique<assets::AssetServer>(root / "assets");
    assets::register_default_loaders(*server);
    gltfs = server->make_store<Gltf>();
    scenes = server->make_store<Scene>();
    clips = server->make_store<AnimationClip>();
  }
  // Loads run in the background and their results stay with the server until apply_loaded puts
  // them in the store of their type. Waiting first makes one pass enough for everything asked for
  // so far.
  void settle() {
    server->wait_idle();
    server->apply_loaded(gltfs);
    server->apply_loaded(scenes);
    server->apply_loaded(clips);
  }

  // Declared first because root is initialised from it, and so destroyed last, after the server
  // and the stores that used the folder.
  test_assets::TempAssetFolder folder{"ov_"};
  const std::filesystem::path root = folder.root();
  std::unique_ptr<assets::AssetServer> server;
  assets::Assets<Gltf> gltfs;
  assets::Assets<Scene> scenes;
  assets::Assets<AnimationClip> clips;
};

TEST_F(GltfLoad, BinaryAndTextFilesGiveTheSameScene) {
  ASSERT_TRUE(test_rig::write_rig(root / "assets/models/rig.glb", true));
  ASSERT_TRUE(test_rig::write_rig(root / "assets/models/rig.gltf", false));
  for (const char* path : {"models/rig.glb", "models/rig.gltf"}) {
    SCOPED_TRACE(path);
    auto file = server->load<Gltf>(path);
    auto scene0 = server->load<Scene>(std::string(path) + "#Scene0");
    settle();
    ASSERT_EQ(server->load_state(file), assets::LoadState::Loaded);
    EXPECT_TRUE(server->is_loaded_with_dependencies(scene0));
    const Gltf* g = gltfs.get(file);
    ASSERT_NE(g, nullptr);
    // Loading by label and reading the file's own list give equal handles: both name one asset,
    // not two copies of it.
    EXPECT_EQ(g->scenes.front(), scene0);
    EXPECT_EQ(*g->default_scene, scene0);
    EXPECT_EQ(g->named_scenes.at("Main"), scene0);
    ASSERT_EQ(g->animations.size(), 2u);
    EXPECT_EQ(g->named_animations.at("Bob"), g->animations[1]);

    const Scene* s = scenes.get(scene0);
    ASSERT_NE(s, nullptr);
    const auto& d = *s->data;
    ASSERT_EQ(s->roots, std::vector<std::size_t>{0});
    ASSERT_EQ(d.nodes.size(), 4u);
    EXPECT_EQ(d.nodes[2].name, "Knee");
    EXPECT_EQ(d.nodes[2].translation, glm::vec3(0, 1, 0));
    EXPECT_EQ(d.nodes[2].target, animation::target_id("Root/Hip/Knee"));
    ASSERT_EQ(d.skins.size(), 1u);
    // These are node indices, while the joints of a vertex index this list. Vertex 1 below has
    // joints 0 and 1, which lead to nodes 1 and 2, the second being Knee.
    EXPECT_EQ(d.skins[0].joints, (std::vector<std::size_t>{1, 2}));
    // Matrices are indexed by column, so [1][3] is the translation of the second joint's matrix.
    // Its -1 in y is the opposite of Knee's own offset of 1.
    EXPECT_EQ(d.skins[0].inverse_bind[1][3], glm::vec4(0, -1, 0, 1));
    const auto& prim = d.meshes.at(0).at(0);
    EXPECT_EQ(prim.mesh.positions.size(), 3u);
    EXPECT_EQ(prim.mesh.joints[1], glm::u16vec4(0, 1, 0, 0));
    EXPECT_EQ(prim.mesh.indices, (std::vector<std::uint32_t>{0, 1, 2}));

    ASSERT_EQ(d.materials.size(), 1u);
    const auto& mat = d.materials[0];
    // Color factors in glTF are linear, so they are compared without an sRGB conversion.
    EXPECT_EQ(mat.material.base_color, render::Color::linear(0.5f, 0.25f, 1.0f, 0.8f));
    EXPECT_EQ(mat.material.alpha_mode, render::AlphaMode::Blend);
    EXPECT_TRUE(mat.material.double_sided);
    EXPECT_FLOAT_EQ(mat.material.perceptual_roughness, 0.7f);
    EXPECT_FLOAT_EQ(mat.material.emissive.r, 0.2f);
    ASSERT_TRUE(mat.base_color_texture.has_value());
    const auto& img = d.images[mat.base_color_texture->image];
    EXPECT_EQ(img.width, 2u);
    EXPECT_EQ(img.format, render::ImageFormat::Rgba8Srgb);
    // Four bytes a pixel: byte 4 starts the second pixel and byte 5 is its green channel.
    EXPECT_EQ(img.data[4 + 1], 255);  // second pixel green
  }
}

TEST_F(GltfLoad, ClipsLoadByLabelWithTheirDurations) {
  ASSERT_TRUE(test_rig::write_rig(root / "assets/models/rig.glb", true));
  auto walk = server->load<AnimationClip>("models/rig.glb#Animation0");
  auto bob = server->load<AnimationClip>("models/rig.glb#Animation1");
  // The rig has two animations, so index 2 is past the end. Only this label fails; the two clips
  // from the same file still load.
  auto none = server->load<AnimationClip>("models/rig.glb#Animation2");
  settle();
  ASSERT_NE(clips.get(walk), nullptr);
  EXPECT_FLOAT_EQ(clips.get(walk)->duration, 1.0f);
  EXPECT_FLOAT_EQ(clips.get(bob)->duration, 2.0f);
  EXPECT_EQ(server->load_state(none), assets::LoadState::Failed);
  const auto& knee = clips.get(walk)->curves.at(animation::target_id("Root/Hip/Knee"));
  EXPECT_EQ(knee.translation->interpolation, animation::Interpolation::Step);
}

TEST_F(GltfLoad, BrokenAndEscapingFilesFail) {
  std::ofstream(root / "assets/models/broken.glb", std::ios::binary) << "glTF\x02\0\0\0garbage";
  std::ofstream(root / "assets/models/text.gltf") << "{ not json";
  // A real file two levels above the model's folder. As it exists, the load of escape.gltf cannot
  // fail merely because its buffer was not found.
  std::ofstream(root / "secret.bin", std::ios::binary) << std::string(400, 'x');
  ASSERT_TRUE(test_rig::write_rig(root / "assets/models/escape.gltf", false, "../../secret.bin"));
  for (const char* path : {"models/broken.glb#Scene0", "models/text.gltf#Scene0", "models/escape.gltf#Scene0",
                           "models/missing.glb#Scene0"}) {
    SCOPED_TRACE(path);
    auto h = server->load<Scene>(path);
    settle();
    // A failed load still gives a handle, and the state is the place where the failure shows.
    EXPECT_EQ(server->load_state(h), assets::LoadState::Failed);
  }
}

TEST(AssetFormats, DecodesImagesAndRejectsGarbage) {
  // A 1x1 PNG written by the rig writer's image path would need a file; decode a tiny one here.
  const unsigned char png[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d,
                               0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,
                               0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
                               0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0,
                               0x1f, 0x00, 0x05, 0x00, 0x01, 0xff, 0x89, 0x99, 0x3d, 0x1d, 0x00, 0x00,
                               0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  // With false the pixels come out as Rgba8Unorm, unlike the rig's base color texture, which is
  // Rgba8Srgb.
  auto ok = assets::decode_image(png, false);
  ASSERT_TRUE(std::holds_alternative<render::Image>(ok));
  const auto& img = std::get<render::Image>(ok);
  EXPECT_EQ(img.width, 1u);
  EXPECT_EQ(img.format, render::ImageFormat::Rgba8Unorm);
  EXPECT_FALSE(img.validate().has_value());
  // Too short even for the eight-byte PNG signature. The result is a variant holding either an
  // image or an error, so bad input is told by its type.
  const unsigned char junk[] = {1, 2, 3, 4, 5};
  EXPECT_TRUE(std::holds_alternative<assets::LoadError>(assets::decode_image(junk, true)));
}

}  // namespace

namespace {

TEST_F(GltfLoad, RenderBridgeSharesOneMaterialPerFileAndFreesUnusedFiles) {
  ASSERT_TRUE(test_rig::write_rig(root / "assets/models/rig.glb", true));
  auto scene0 = server->load<Scene>("models/rig.glb#Scene0");
  auto file = server->load<Gltf>("models/rig.glb");
  settle();
  render::RenderAssets stores;
  scene::SceneRenderCache cache;
  const auto& a = cache.prepare(scenes.get(scene0)->data, stores.stores());
  const auto& b = cache.prepare(gltfs.get(file)->data, stores.stores());
  // The scene and the file lead to the same data, so the second prepare returns the first entry
  // and uploads nothing again. The store sizes checked below depend on this.
  EXPECT_EQ(&a, &b);
  ASSERT_EQ(a.materials.size(), 1u);
  EXPECT_EQ(a.primitive_materials[0][0], a.materials[0]);
  const render::StandardMaterial* mat = stores.materials.get(a.materials[0]);
  ASSERT_NE(mat, nullptr);
  EXPECT_EQ(mat->base_color_texture, a.images[0]);
  EXPECT_EQ(mat->alpha_mode, render::AlphaMode::Blend);
  EXPECT_EQ(stores.meshes.size(), 1u);

  // These handles keep the assets alive. Until they are dropped and both stores updated, the data
  // is still in use and release_unused would have to keep its entry.
  scene0 = {};
  file = {};
  gltfs.update();  // the file's asset holds its scenes, so it goes first
  scenes.update();
  cache.release_unused();
  EXPECT_EQ(cache.size(), 0u);
  // The cache held the handles to these, so they can go only after its entry has gone. Nothing
  // below may read a, b or mat.
  stores.meshes.update();
  stores.materials.update();  // a material holds its textures
  stores.images.update();
  EXPECT_EQ(stores.meshes.size(), 0u);
  EXPECT_EQ(stores.materials.size(), 0u);
  EXPECT_EQ(stores.images.size(), 0u);
}

}  // namespace
