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
  const float positions[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
  const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  const float uvs[] = {0, 1, 1, 1, 1, 0, 0, 0};
  const std::uint16_t indices[] = {0, 1, 2, 0, 2, 3};
  tinygltf::Primitive prim;
  prim.attributes["POSITION"] = test_rig::push_data(m, positions, sizeof positions, TINYGLTF_TYPE_VEC3,
                                                    TINYGLTF_COMPONENT_TYPE_FLOAT, 4);
  m.accessors.back().minValues = {-1, -1, 0};
  m.accessors.back().maxValues = {1, 1, 0};
  prim.attributes["NORMAL"] =
      test_rig::push_data(m, normals, sizeof normals, TINYGLTF_TYPE_VEC3, TINYGLTF_COMPONENT_TYPE_FLOAT, 4);
  prim.attributes["TEXCOORD_0"] =
      test_rig::push_data(m, uvs, sizeof uvs, TINYGLTF_TYPE_VEC2, TINYGLTF_COMPONENT_TYPE_FLOAT, 4);
  prim.indices = test_rig::push_data(m, indices, sizeof indices, TINYGLTF_TYPE_SCALAR,
                                     TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, 6);
  prim.material = 0;
  m.meshes.push_back({});
  m.meshes[0].primitives.push_back(prim);

  tinygltf::Image image;
  image.width = 2;
  image.height = 1;
  image.component = 4;
  image.bits = 8;
  image.pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
  image.mimeType = "image/png";
  image.image = {255, 0, 0, 255, 0, 255, 0, 255};
  m.images.push_back(image);
  tinygltf::Sampler sampler;
  sampler.magFilter = TINYGLTF_TEXTURE_FILTER_NEAREST;
  sampler.minFilter = TINYGLTF_TEXTURE_FILTER_NEAREST;
  m.samplers.push_back(sampler);
  tinygltf::Texture texture;
  texture.source = 0;
  texture.sampler = 0;
  m.textures.push_back(texture);
  tinygltf::Material mat;
  mat.pbrMetallicRoughness.baseColorTexture.index = 0;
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

bool write_model(tinygltf::Model model, const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  tinygltf::TinyGLTF writer;
  return writer.WriteGltfSceneToFile(&model, file.string(), true, true, false, true);
}

// An offscreen app with assets, scenes and the renderer; a camera on +Z looking at the origin
// into a target image, a sun shining along -Z.
class SceneRender : public ::testing::Test {
 protected:
  void SetUp() override {
    app.add_plugins(app::HeadlessPlugins{}, assets::AssetPlugin(folder.root() / "assets"),
                    scene::ScenePlugin{}, render::RenderPlugin(render::RenderPlugin::Surface::Offscreen));
    ASSERT_TRUE(app.world().resource<render::RenderBackend>()->renderer) << "no offscreen GPU context";
    target = render::find_render_stores(app.world())->images.add(render::Image::target(width, height));
    app.world().resource_mut<render::ClearColor>()->color = render::Color::black();
    camera.target = target;
    camera.tonemapping = render::Tonemapping::None;
    app.world().spawn(camera, camera_at);
    render::DirectionalLight sun;
    sun.illuminance = 20000.0f;
    app.world().spawn(sun, Transform::from_xyz(0, 0, 0).looking_at(glm::vec3(0, 0, -1)));
  }
  assets::AssetServer& server() { return *app.world().find_resource<assets::AssetServer>(); }
  ecs::Entity spawn(const char* path) {
    return app.world().spawn(Transform{}, scene::SceneRoot{server().load<scene::Scene>(path)});
  }
  void frame() {
    server().wait_idle();
    app.update();
  }
  render_test::Pixels pixels(const char* png) {
    auto& backend = *app.world().resource_mut<render::RenderBackend>();
    render_test::Pixels p{width, height, backend.renderer->read_pixels(target)};
    if (const char* dir = std::getenv("OV_RENDER_TEST_PNG")) {
      std::filesystem::create_directories(dir);
      render::write_png(std::string(dir) + "/" + png + ".png", width, height, p.rgba);
    }
    return p;
  }
  // The pixel where a world point lands.
  glm::ivec4 at(const render_test::Pixels& p, glm::vec3 world) {
    render::Camera c;
    c.projection = camera.projection;
    c.world = camera_at.compute_matrix();
    const auto v = render::world_to_viewport(c, glm::vec2(width, height), world);
    EXPECT_TRUE(v.has_value());
    return v ? p.at(static_cast<std::uint32_t>(v->x), static_cast<std::uint32_t>(v->y)) : glm::ivec4(-1);
  }

  test_assets::TempAssetFolder folder{"ov_scene_render_"};
  app::App app;
  static constexpr std::uint32_t width = 128, height = 96;
  render::Camera3d camera;
  Transform camera_at = Transform::from_xyz(0, 0, 4).looking_at(glm::vec3(0));
  render::Handle<render::Image> target;
};

TEST_F(SceneRender, ALoadedGltfSceneIsDrawnWithItsTexture) {
  ASSERT_TRUE(write_model(make_quad(), folder.root() / "assets/models/quad.glb"));
  spawn("models/quad.glb#Scene0");
  frame();  // instanced
  frame();  // drawn
  const auto p = pixels("scene_quad");
  const glm::ivec4 left = at(p, {-0.5f, 0, 0}), right = at(p, {0.5f, 0, 0}), outside = at(p, {0, 1.5f, 0});
  EXPECT_GT(left.r, left.g + 100) << "red half";
  EXPECT_GT(right.g, right.r + 100) << "green half";
  EXPECT_EQ(outside, glm::ivec4(0, 0, 0, 255));
  EXPECT_EQ(app.world().resource<render::RenderStats>()->last.draw_calls, 1u);
}

}  // namespace
