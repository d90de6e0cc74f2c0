#include "engine/animation/animation_plugin.hpp"
#include "engine/app/headless.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/render/frame.hpp"
#include "engine/scene/scene_plugin.hpp"
#include "engine/time/time.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/transform_plugin.hpp"
#include "assets_folder.hpp"
#include "scene_rig.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace engine;
using animation::AnimationNodeIndex;
using ecs::Entity;
using transform::GlobalTransform;
using transform::Transform;

void tuck_knee(ecs::World& world) {
  auto* names = world.find_storage<scene::Name>();
  if (!names) return;
  for (Entity e : std::vector<Entity>(names->entities().begin(), names->entities().end()))
    if (world.get<scene::Name>(e)->value == "Knee") world.get_mut<Transform>(e)->scale = glm::vec3(0.001f);
}

// A headless app with the rig below its asset folder, stepping 0.25 s a frame.
class SceneSpawn : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(root / "assets/models");
    ASSERT_TRUE(test_rig::write_rig(root / "assets/models/rig.glb", true));
    app = std::make_unique<app::App>();
    app->add_plugins(app::HeadlessPlugins{}, assets::AssetPlugin(root / "assets"), scene::ScenePlugin{},
                     animation::AnimationPlugin{});
    app->insert_resource(time::TimeUpdateStrategy::manual_duration(std::chrono::milliseconds(250)));
  }
  ecs::World& world() { return app->world(); }
  assets::AssetServer& server() { return *world().find_resource<assets::AssetServer>(); }
  void frame() {
    server().wait_idle();
    app->update();
  }
  Entity spawn_view(const char* path) {
    return world().spawn(Transform::from_xyz(5, 0, 0), scene::SceneRoot{server().load<scene::Scene>(path)});
  }

  test_assets::TempAssetFolder folder{"ov_"};
  const std::filesystem::path root = folder.root();
  std::unique_ptr<app::App> app;
};

TEST_F(SceneSpawn, InstancesNodesMeshesSkinAndOnePlayer) {
  const Entity a = spawn_view("models/rig.glb#Scene0");
  const Entity b = spawn_view("models/rig.glb#Scene0");
  frame();
  const auto* inst = world().get<scene::SceneInstance>(a);
  ASSERT_NE(inst, nullptr);
  ASSERT_FALSE(inst->failed);
  ASSERT_EQ(inst->nodes.size(), 4u);
  const Entity rig_root = inst->nodes[0], hip = inst->nodes[1], knee = inst->nodes[2], body = inst->nodes[3];
  EXPECT_EQ(world().get<scene::Name>(knee)->value, "Knee");
  EXPECT_EQ(world().get<hierarchy::Parent>(rig_root)->get(), a);
  EXPECT_EQ(world().get<hierarchy::Parent>(knee)->get(), hip);
  EXPECT_EQ(world().get<Transform>(knee)->translation, glm::vec3(0, 1, 0));
  EXPECT_EQ(world().find_storage<animation::AnimationPlayer>()->size(), 2u);  // one per instance
  EXPECT_TRUE(world().has<animation::AnimationPlayer>(rig_root));
  EXPECT_EQ(world().get<animation::AnimationTarget>(knee)->player, rig_root);

  const auto* parts = world().get<hierarchy::Children>(body);
  ASSERT_NE(parts, nullptr);
  ASSERT_EQ(parts->size(), 1u);
  const Entity part = (*parts)[0];
  const auto* skin = world().get<scene::SkinnedMesh>(part);
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->joints, (std::vector<Entity>{hip, knee}));
  // Both instances draw the file's one material and one mesh.
  const Entity part_b =
      (*world().get<hierarchy::Children>(world().get<scene::SceneInstance>(b)->nodes[3]))[0];
  EXPECT_EQ(world().get<scene::MeshMaterial3d>(part)->material,
            world().get<scene::MeshMaterial3d>(part_b)->material);
  EXPECT_EQ(world().find_resource<assets::Assets<render::Mesh>>()->size(), 1u);
  const auto* mat = world().find_resource<assets::Assets<render::StandardMaterial>>()->get(
      std::get<render::Handle<render::StandardMaterial>>(world().get<scene::MeshMaterial3d>(part)->material));
  ASSERT_NE(mat, nullptr);
  EXPECT_EQ(mat->alpha_mode, render::AlphaMode::Blend);
}

TEST_F(SceneSpawn, MissingSceneFailsCleanly) {
  const Entity v = spawn_view("models/nothing.glb#Scene0");
  frame();
  frame();
  ASSERT_NE(world().get<scene::SceneInstance>(v), nullptr);
  EXPECT_TRUE(world().get<scene::SceneInstance>(v)->failed);
}

TEST_F(SceneSpawn, AnimatesJointsBlendsAndFeedsJointMatrices) {
  auto walk = server().load<animation::AnimationClip>("models/rig.glb#Animation0");
  auto bob = server().load<animation::AnimationClip>("models/rig.glb#Animation1");
  std::vector<AnimationNodeIndex> nodes;
  const std::vector<assets::Handle<animation::AnimationClip>> clips{walk, bob};
  auto graph = world().find_resource<assets::Assets<animation::AnimationGraph>>()->add(
      animation::AnimationGraph::from_clips(clips, 1.0f, &nodes));
  app->add_systems(app::PostUpdate, ecs::system(&tuck_knee, "tuck_knee")
                                        .after(animation::AnimationSystems::animate)
                                        .before(transform::TransformSystems::propagate));
  const Entity view = spawn_view("models/rig.glb#Scene0");
  frame();
  const auto inst = *world().get<scene::SceneInstance>(view);
  const Entity player = inst.nodes[0], hip = inst.nodes[1], knee = inst.nodes[2];
  animation::AnimationPlayer p;
  animation::AnimationTransitions tr;
  tr.play(p, nodes[0], 0.0f).repeat();
  world().insert(player, std::move(p));
  world().insert(player, std::move(tr));
  world().insert(player, animation::AnimationGraphHandle{graph});
  EXPECT_FLOAT_EQ(world().find_resource<assets::Assets<animation::AnimationClip>>()->get(bob)->duration,
                  2.0f);

  for (int i = 0; i < 3; ++i) {
    frame();
    const auto* active = world().get<animation::AnimationPlayer>(player)->animation(nodes[0]);
    ASSERT_NE(active, nullptr);
    const float s = active->seek_time();
    SCOPED_TRACE(s);
    const glm::quat r = world().get<Transform>(hip)->rotation;
    EXPECT_NEAR(2.0f * std::atan2(r.z, r.w), glm::radians(90.0f) * s, 1e-4f);
    EXPECT_FLOAT_EQ(world().get<Transform>(knee)->translation.y, s < 0.5f ? 1.0f : 2.0f);
    EXPECT_NEAR(glm::length(glm::vec3(world().get<GlobalTransform>(knee)->matrix[0])), 0.001f, 1e-6f);
  }

  EXPECT_GE(world().get<animation::AnimationPlayer>(player)->animation(nodes[0])->seek_time(), 0.5f);

  // Joint matrices follow the propagated joints.
  const Entity part = (*world().get<hierarchy::Children>(inst.nodes[3]))[0];
  const auto* jm = world().get<scene::JointMatrices>(part);
  ASSERT_NE(jm, nullptr);
  ASSERT_EQ(jm->matrices.size(), 2u);
  const glm::mat4 expected = glm::inverse(world().get<GlobalTransform>(part)->matrix) *
                             world().get<GlobalTransform>(knee)->matrix *
                             world().get<scene::SkinnedMesh>(part)->inverse_bind->at(1);
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(jm->matrices[1][c][r], expected[c][r], 1e-5f);

  // Blend to "Bob" over 0.5 s: the walk fades out and stops after two frames.
  {
    auto pl = world().get_mut<animation::AnimationPlayer>(player);
    world().get_mut<animation::AnimationTransitions>(player)->play(*pl, nodes[1], 0.5f);
  }
  frame();
  EXPECT_NEAR(world().get<animation::AnimationPlayer>(player)->animation(nodes[0])->weight(), 0.5f, 1e-5f);
  frame();
  EXPECT_FALSE(world().get<animation::AnimationPlayer>(player)->is_playing_animation(nodes[0]));
  EXPECT_TRUE(world().get<animation::AnimationPlayer>(player)->is_playing_animation(nodes[1]));
}

}  // namespace
