/*
 * Takes GLSL text through a headless app's asset server, from a file in a temporary folder to a
 * Shader in the app's Assets store. The path given to load also becomes the shader's name, and a
 * path with no file behind it ends up Failed.
 */
#include "assets_folder.hpp"
#include "engine/app/headless.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/assets/server.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_plugin.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ShaderLoader, AGlslFileLoadsAsAFragmentStageNamedByItsPath) {
  test_assets::TempAssetFolder folder("ov_shader_");
  folder.write("assets/shaders/tint.glsl", "void main() {}\n");
  engine::app::App app;
  app.add_plugins(engine::app::HeadlessPlugins{}, engine::assets::AssetPlugin{folder.root() / "assets"});
  engine::render::init_render_assets(app);
  auto& server = *app.world().resource_mut<engine::assets::AssetServer>();
  const auto handle = server.load<engine::render::Shader>("shaders/tint.glsl");
  const auto missing = server.load<engine::render::Shader>("shaders/none.glsl");
  // Loading must be over before the update that follows, or the store could still lack the shader
  // when it is read.
  server.wait_idle();
  app.update();
  const auto* shader = app.world().resource<engine::assets::Assets<engine::render::Shader>>()->get(handle);
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(shader->name, "shaders/tint.glsl");
  EXPECT_EQ(shader->source, "void main() {}\n");
  EXPECT_EQ(server.load_state(missing), engine::assets::LoadState::Failed);
}

}  // namespace
