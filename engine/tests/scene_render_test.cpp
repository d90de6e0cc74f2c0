// Scenes loaded through the asset server and spawned in an app are drawn by the renderer.
#include "engine/app/headless.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/scene/scene_plugin.hpp"
#include "engine/transform/transform.hpp"
#include "assets_folder.hpp"
#include "render_fixture.hpp"
#include "scene_rig.hpp"

#include <gtest/gtest.h>

namespace {

using namespace engine;
using transform::Transform;

// A 2 x 2 quad facing +Z, textured left half red, right half green (nearest filtering).
tinygltf::Model make_quad() {
  tinygltf::Model m;
  m.asset.version = "2.0";
  m.buffers.resize(1);
  // Counterclockwise from the lower left, seen from +Z. The normals and uvs follow the same order;
  // v is 1 on the lower corners because glTF puts v 0 at the top of the image.
  const float positions[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
  const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  const float uvs[] = {0, 1, 1, 1, 1, 0, 0, 0};
  // Both triangles keep the counterclockwise order, so their front faces the camera on the +Z
  // side. The material is not double sided, which makes the order matter.
  const std::uint16_t indices[] = {0, 1, 2, 0, 2, 3};
  tinygltf::Primitive prim;
  prim.attributes["POSITION"] = test_rig::push_data(m, positions, sizeof positions, TINYGLTF_TYPE_VEC3,
                                                    TINYGLTF_COMPONENT_TYPE_FLOAT, 4);
  // glTF requires the bounds of a POSITION accessor. back() is that accessor only until the next
  // push_data, so they are set right here.
  m.accessors.back().minValues = {-1, -1, 0};
  m.accessors.back().maxValues = {1, 1, 0};
  prim.attributes["NORMAL"] =
      test_rig::push_data(m, normals, sizeof normals, TINYGLTF_TYPE_VEC3, TINYGLTF_COMPONENT_TYPE_FLOAT, 4);
  prim.attributes["TEXCOORD_0"] =
      test_rig::push_data(m, uvs, sizeof uvs, TINYGLTF_TYPE_VEC2, TINYGLTF_COMPONENT_TYPE_FLOAT, 4);
  prim.indices = test_rig::push_data(m, indices, sizeof indices, TINYGLTF_TYPE_SCALAR,
                                     TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, 6);
  // An index into the materials, which is filled further down; the order does not matter as long
  // as it is there when the model is written.
  prim.material = 0;
  m.meshes.push_back({});
  m.meshes[0].primitives.push_back(prim);

  tinygltf::Sampler sampler;
  // Keeps the two texels unblended, so the color switches at x 0, where u is 0.5. Points at x -0.5
  // and 0.5 have u 0.25 and 0.75, the middle of each texel.
  sampler.magFilter = TINYGLTF_TEXTURE_FILTER_NEAREST;
  sampler.minFilter = TINYGLTF_TEXTURE_FILTER_NEAREST;
  m.samplers.push_back(sampler);
  tinygltf::Material mat;
  mat.pbrMetallicRoughness.baseColorTexture.index =
      test_rig::add_texture(m, 2, 1, {255, 0, 0, 255, 0, 255, 0, 255}, 0);
  // A glTF material is fully metallic unless told otherwise, and a metal has no diffuse color: the
  // halves would hardly show under a single sun.
  mat.pbrMetallicRoughness.metallicFactor = 0.0;
  mat.pbrMetallicRoughness.roughnessFactor = 1.0;
  m.materials.push_back(mat);

  tinygltf::Node node;
  node.name = "Quad";
  node.mesh = 0;
  m.nodes.push_back(node);
  tinygltf::Scene scene;
  scene.nodes = {0};
  m.scenes.push_back(scene);
  m.defaultScene = 0;
  return m;
}

// Two bones, Lower at the origin and Upper 1 up, and a 0.4 wide bar from y 0 to 2 facing +Z:
// the rows below 1 follow Lower, the rows above follow Upper.
tinygltf::Model make_bar() {
  tinygltf::Model m;
  m.asset.version = "2.0";
  m.buffers.resize(1);
  std::vector<float> positions, normals, weights;
  std::vector<std::uint16_t> joints, indices;
  // No row lies on the joint at 1. The rows at 0.9 and 1.1 belong to different bones, so only the
  // strip between them is stretched by a bend.
  const float rows[] = {0.0f, 0.9f, 1.1f, 2.0f};
  for (int r = 0; r < 4; ++r) {
    const std::uint16_t joint = r < 2 ? 0 : 1;
    for (float x : {-0.2f, 0.2f}) {
      positions.insert(positions.end(), {x, rows[r], 0.0f});
      normals.insert(normals.end(), {0.0f, 0.0f, 1.0f});
      // The format has room for four joints a vertex. Here one carries the full weight and the
      // other three are padding with weight 0.
      joints.insert(joints.end(), {joint, 0, 0, 0});
      weights.insert(weights.end(), {1.0f, 0.0f, 0.0f, 0.0f});
    }
  }
  for (std::uint16_t r = 0; r < 3; ++r) {
    // Each row has two vertices, left then right, so row r starts at 2r. For r 1 the corners are
    // 2, 3, 4 and 5, giving triangles 2 3 5 and 2 5 4, both counterclockwise from +Z.
    const auto a = static_cast<std::uint16_t>(2 * r);
    const auto b = static_cast<std::uint16_t>(a + 1), c = static_cast<std::uint16_t>(a + 2),
               d = static_cast<std::uint16_t>(a + 3);
    indices.insert(indices.end(), {a, b, d, a, d, c});
  }
  tinygltf::Primitive prim;
  // The size is in bytes and the count in vertices: 4 rows of 2 make 8 vertices, or 24 floats and
  // 96 bytes.
  prim.attributes["POSITION"] = test_rig::push_data(m, positions.data(), positions.size() * 4,
                                                    TINYGLTF_TYPE_VEC3, TINYGLTF_COMPONENT_TYPE_FLOAT, 8);
  m.accessors.back().minValues = {-0.2, 0, 0};
  m.accessors.back().maxValues = {0.2, 2, 0};
  prim.attributes["NORMAL"] = test_rig::push_data(m, normals.data(), normals.size() * 4, TINYGLTF_TYPE_VEC3,
                                                  TINYGLTF_COMPONENT_TYPE_FLOAT, 8);
  prim.attributes["JOINTS_0"] = test_rig::push_data(m, joints.data(), joints.size() * 2, TINYGLTF_TYPE_VEC4,
                                                    TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, 8);
  prim.attributes["WEIGHTS_0"] = test_rig::push_data(m, weights.data(), weights.size() * 4,
                                                     TINYGLTF_TYPE_VEC4, TINYGLTF_COMPONENT_TYPE_FLOAT, 8);
  prim.indices = test_rig::push_data(m, indices.data(), indices.size() * 2, TINYGLTF_TYPE_SCALAR,
                                     TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, indices.size());
  prim.material = 0;
  m.meshes.push_back({});
  m.meshes[0].primitives.push_back(prim);
  tinygltf::Material mat;
  // Strongly red, so that the bar can be told from the ground by comparing red with green.
  mat.pbrMetallicRoughness.baseColorFactor = {1.0, 0.05, 0.05, 1.0};
  mat.pbrMetallicRoughness.metallicFactor = 0.0;
  mat.pbrMetallicRoughness.roughnessFactor = 1.0;
  mat.doubleSided = true;
  m.materials.push_back(mat);

  // Two matrices stored column by column, the last four numbers of each being its translation.
  // Upper's -1 cancels its node's height of 1, so at rest a vertex stays put: y 1.1 becomes 0.1
  // relative to the bone and then 1.1 again.
  const float inverse_bind[32] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0,  0, 1,
                                  1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1};
  tinygltf::Skin skin;
  skin.joints = {0, 1};
  skin.inverseBindMatrices = test_rig::push_data(m, inverse_bind, sizeof inverse_bind, TINYGLTF_TYPE_MAT4,
                                                 TINYGLTF_COMPONENT_TYPE_FLOAT, 2);
  m.skins.push_back(skin);
  tinygltf::Node lower, upper, bar;
  lower.name = "Lower";
  lower.children = {1};
  upper.name = "Upper";
  upper.translation = {0, 1, 0};
  bar.name = "Bar";
  bar.mesh = 0;
  bar.skin = 0;
  // Skin joints, children and scene roots all index this list, so its order is fixed: Lower 0,
  // Upper 1, Bar 2. Upper is no root, since it is reached through Lower.
  m.nodes = {lower, upper, bar};
  tinygltf::Scene scene;
  scene.nodes = {0, 2};
  m.scenes.push_back(scene);
  m.defaultScene = 0;
  return m;
}

// Embeds images and buffers and writes the binary form, so the model is one .glb with no files
// beside it. The folder is created first because the writer only opens the file. False means
// nothing usable was written.
bool write_model(tinygltf::Model model, const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  tinygltf::TinyGLTF writer;
  return writer.WriteGltfSceneToFile(&model, file.string(), true, true, false, true);
}

// An offscreen app with assets, scenes and the renderer, drawing into a target image.
class SceneRender : public ::testing::Test {
 protected:
  void SetUp() override {
    app.add_plugins(app::HeadlessPlugins{}, assets::AssetPlugin(folder.root() / "assets"),
                    scene::ScenePlugin{}, render::RenderPlugin(render::RenderPlugin::Surface::Offscreen));
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the renderer
    // without checking for it.
    ASSERT_TRUE(app.world().resource<render::RenderBackend>()->renderer) << "no offscreen GPU context";
    target = render::find_render_stores(app.world())->images.add(render::Image::target(width, height));
    app.world().resource_mut<render::ClearColor>()->color = render::Color::black();
  }
  // Remembers the placement for at(), which has to project through the same camera. Without
  // tonemapping the colors read back stay close to what the lighting gave.
  void add_camera(Transform at) {
    camera_at = at;
    render::Camera3d camera;
    camera.target = target;
    camera.tonemapping = render::Tonemapping::None;
    app.world().spawn(camera, camera_at);
  }
  void add_sun(glm::vec3 direction, bool shadows) {
    render::DirectionalLight sun;
    sun.illuminance = 3000.0f;
    sun.shadows_enabled = shadows;
    sun.cascades = render::build_cascades(1, 0.1f, 12.0f, 12.0f, 0.2f);  // fine texels for a small scene
    // Placed at the origin, so the point looked at is also the direction of the light.
    app.world().spawn(sun, Transform::from_xyz(0, 0, 0).looking_at(direction));
  }
  assets::AssetServer& server() { return *app.world().find_resource<assets::AssetServer>(); }
  ecs::Entity spawn(const char* path) {
    // The entity starts with just a handle to the scene; its nodes exist only after a frame() has
    // loaded and instanced it.
    return app.world().spawn(Transform{}, scene::SceneRoot{server().load<scene::Scene>(path)});
  }
  void frame() {
    // Finishing the loads first ties the result to the number of frames, not to how fast the files
    // are read.
    server().wait_idle();
    app.update();
  }
  render_test::Pixels pixels(const char* png) {
    auto& backend = *app.world().resource_mut<render::RenderBackend>();
    render_test::Pixels p{width, height, backend.renderer->read_pixels(target)};
    // When the variable is set, each image read is also saved there under the given name, for
    // looking at by eye.
    if (const char* dir = std::getenv("OV_RENDER_TEST_PNG")) {
      std::filesystem::create_directories(dir);
      render::write_png(std::string(dir) + "/" + png + ".png", width, height, p.rgba);
    }
    return p;
  }
  // The pixel where a world point lands.
  glm::ivec4 at(const render_test::Pixels& p, glm::vec3 world) {
    render::Camera c;
    // The default projection, as add_camera leaves it. A camera with another projection would need
    // the same one here, or the probes would read the wrong pixels.
    c.projection = render::Camera3d{}.projection;
    c.world = camera_at.compute_matrix();
    const auto v = render::world_to_viewport(c, glm::vec2(width, height), world);
    EXPECT_TRUE(v.has_value());
    return v ? p.at(static_cast<std::uint32_t>(v->x), static_cast<std::uint32_t>(v->y)) : glm::ivec4(-1);
  }

  // Declared before the app, so the folder outlives it on destruction. The target handle comes
  // after the app and is released before it.
  test_assets::TempAssetFolder folder{"ov_scene_render_"};
  app::App app;
  static constexpr std::uint32_t width = 160, height = 120;
  Transform camera_at;
  render::Handle<render::Image> target;
};

TEST_F(SceneRender, ALoadedGltfSceneIsDrawnWithItsTexture) {
  add_camera(Transform::from_xyz(0, 0, 4).looking_at(glm::vec3(0)));
  add_sun({0, 0, -1}, false);
  ASSERT_TRUE(write_model(make_quad(), folder.root() / "assets/models/quad.glb"));
  spawn("models/quad.glb#Scene0");
  frame();  // instanced
  frame();  // drawn
  const auto p = pixels("scene_quad");
  // The first two lie in the middle of each half. The third is above the top edge at y 1, where
  // only the clear color can show.
  const glm::ivec4 left = at(p, {-0.5f, 0, 0}), right = at(p, {0.5f, 0, 0}), outside = at(p, {0, 1.5f, 0});
  EXPECT_GT(left.r, left.g + 100) << "red half";
  EXPECT_GT(right.g, right.r + 100) << "green half";
  EXPECT_EQ(outside, glm::ivec4(0, 0, 0, 255));
  EXPECT_EQ(app.world().resource<render::RenderStats>()->last.draw_calls, 1u);
}

// The margin leaves grey or white ground, whose channels are nearly equal, well on the other side
// whatever its brightness.
bool reddish(glm::ivec4 p) { return p.r > p.g + 60; }

// The skin bends on the GPU in the main pass and in the shadow pass: the sun shines down and
// away from the camera, so the bent arm's shadow falls on the ground behind it.
TEST_F(SceneRender, SkinnedMeshBendsInTheImageAndInItsShadow) {
  add_camera(Transform::from_xyz(0, 2.5f, 4).looking_at(glm::vec3(0, 0.5f, -0.5f)));
  add_sun({0, -1, -1}, true);
  const auto stores = *render::find_render_stores(app.world());
  app.world().spawn(render::Mesh3d{stores.meshes.add(render_test::plane_mesh(3))},
                    render::MeshMaterial3d{stores.materials.add(render::StandardMaterial{})}, Transform{});
  ASSERT_TRUE(write_model(make_bar(), folder.root() / "assets/models/bar.glb"));
  const ecs::Entity root = spawn("models/bar.glb#Scene0");
  // The nodes must be instanced before Upper can be found and turned.
  frame();
  const auto* inst = app.world().get<scene::SceneInstance>(root);
  ASSERT_TRUE(inst && !inst->failed);
  // Instance nodes follow the order of the file's nodes. The name check catches a change in that
  // order before the wrong bone is turned.
  const ecs::Entity upper = inst->nodes[1];
  ASSERT_EQ(app.world().get<scene::Name>(upper)->value, "Upper");

  struct Case {
    const char* name;
    float bend;  // Upper's turn about +Z
    bool top_drawn, arm_drawn;
  };
  // A quarter turn about +Z swings the top of the bar, 1 above the joint, from (0, 2) to (-1, 1).
  // The point at y 1.7 is then empty and the one at (-0.6, 1) is covered. The straight case has to
  // come first, as it supplies the lit ground to compare with.
  const Case cases[] = {{"skin_straight", 0.0f, true, false}, {"skin_bent", 1.5707963f, false, true}};
  float lit_ground = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.world().get_mut<Transform>(upper)->rotation = glm::angleAxis(c.bend, glm::vec3(0, 0, 1));
    frame();
    const auto p = pixels(c.name);
    EXPECT_EQ(reddish(at(p, {0, 1.7f, 0})), c.top_drawn);
    EXPECT_EQ(reddish(at(p, {-0.6f, 1.0f, 0})), c.arm_drawn);
    // The sun drops 1 for each 1 it travels toward -Z, so the arm at (-0.6, 1, 0) shades (-0.6, 0,
    // -1). The straight bar reaches only 0.2 to either side and leaves this point lit.
    const glm::ivec4 ground = at(p, {-0.6f, 0, -1.0f});  // under the bent arm's shadow
    EXPECT_FALSE(reddish(ground));
    const float luma = 0.2126f * ground.r + 0.7152f * ground.g + 0.0722f * ground.b;
    if (!c.arm_drawn) {
      lit_ground = luma;
    } else {
      EXPECT_LT(luma, 0.6f * lit_ground) << "the bent arm shadows the ground";
    }
  }
}

}  // namespace
