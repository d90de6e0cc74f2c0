/*
 * Tests how glTF scenes turn into entities, how their clips drive the joints, and how joint
 * palettes keep up with both. The SceneSpawn tests write the rig to a temporary asset folder, load
 * it through a headless app and step that app frame by frame. The JointMatrices tests use a bare
 * world instead: they set global transforms by hand, move the change tick themselves and call the
 * palette update directly. Both groups recompute palettes as inverse part matrix times joint
 * matrix times inverse bind, and compare them with the stored ones.
 */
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

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace {

using namespace engine;
using animation::AnimationNodeIndex;
using ecs::Entity;
using transform::GlobalTransform;
using transform::Transform;

// A system that shrinks each entity named "Knee" to a thousandth, standing in for game code that
// edits a joint after the clips have posed it. Before a scene has spawned there may be no Name
// storage, and then it does nothing.
void tuck_knee(ecs::World& world) {
  auto* names = world.find_storage<scene::Name>();
  if (!names) return;
  // Walks a copy of the entity list, so the loop does not lean on the storage's own list while
  // components are being edited.
  for (Entity e : std::vector<Entity>(names->entities().begin(), names->entities().end()))
    if (world.get<scene::Name>(e)->value == "Knee") world.get_mut<Transform>(e)->scale = glm::vec3(0.001f);
}

// A headless app with the rig below its asset folder, stepping 0.25 s a frame.
class SceneSpawn : public ::testing::Test {
 protected:
  // The rig is written before the app exists, so the file is there when a load asks for it. The
  // asset root is the "assets" folder, which is why paths in the tests start at "models/".
  void SetUp() override {
    std::filesystem::create_directories(root / "assets/models");
    ASSERT_TRUE(test_rig::write_rig(root / "assets/models/rig.glb", true));
    app = std::make_unique<app::App>();
    app->add_plugins(app::HeadlessPlugins{}, assets::AssetPlugin(root / "assets"), scene::ScenePlugin{},
                     animation::AnimationPlugin{});
    // Time moves by a constant step and not by the wall clock, so clip times after a number of
    // frames are exact: four frames are one second, the length of the walk.
    app->insert_resource(time::TimeUpdateStrategy::manual_duration(std::chrono::milliseconds(250)));
  }
  ecs::World& world() { return app->world(); }
  assets::AssetServer& server() { return *world().find_resource<assets::AssetServer>(); }
  // Waits for the asset server first, so loads begun before the call do not race the update. The
  // tests rely on a single frame after spawn_view being enough to find the scene's instance.
  void frame() {
    server().wait_idle();
    app->update();
  }
  // The view stands at x = 5, so the rig's global transforms differ from its local ones and a
  // mix-up of the two shows.
  Entity spawn_view(const char* path) {
    return world().spawn(Transform::from_xyz(5, 0, 0), scene::SceneRoot{server().load<scene::Scene>(path)});
  }
  // A graph of the rig's two clips, walk and bob; `nodes` gets their nodes.
  assets::Handle<animation::AnimationGraph> rig_graph(std::vector<AnimationNodeIndex>& nodes) {
    // The tests count on this order: nodes[0] plays the walk and nodes[1] the bob.
    const std::vector<assets::Handle<animation::AnimationClip>> clips{
        server().load<animation::AnimationClip>("models/rig.glb#Animation0"),
        server().load<animation::AnimationClip>("models/rig.glb#Animation1")};
    return world().find_resource<assets::Assets<animation::AnimationGraph>>()->add(
        animation::AnimationGraph::from_clips(clips, 1.0f, &nodes));
  }

  // Members are destroyed in reverse order, so the app goes before the folder its assets are
  // loaded from. `root` is read from `folder` and so has to be declared after it.
  test_assets::TempAssetFolder folder{"ov_"};
  const std::filesystem::path root = folder.root();
  std::unique_ptr<app::App> app;
};

// Spawns the same scene twice, to tell what each instance owns (entities, player, joint list) from
// what both share (mesh and material).
TEST_F(SceneSpawn, InstancesNodesMeshesSkinAndOnePlayer) {
  const Entity a = spawn_view("models/rig.glb#Scene0");
  const Entity b = spawn_view("models/rig.glb#Scene0");
  frame();
  const auto* inst = world().get<scene::SceneInstance>(a);
  ASSERT_NE(inst, nullptr);
  ASSERT_FALSE(inst->failed);
  // One entity per glTF node, in the file's node order, so the indices below are those make_rig
  // assigns: Root, Hip, Knee, Body.
  ASSERT_EQ(inst->nodes.size(), 4u);
  const Entity rig_root = inst->nodes[0], hip = inst->nodes[1], knee = inst->nodes[2], body = inst->nodes[3];
  EXPECT_EQ(world().get<scene::Name>(knee)->value, "Knee");
  EXPECT_EQ(world().get<hierarchy::Parent>(rig_root)->get(), a);
  EXPECT_EQ(world().get<hierarchy::Parent>(knee)->get(), hip);
  EXPECT_EQ(world().get<Transform>(knee)->translation, glm::vec3(0, 1, 0));
  EXPECT_EQ(world().find_storage<animation::AnimationPlayer>()->size(), 2u);  // one per instance
  // The player sits on the scene's root node, and the animated nodes point back at it through
  // their targets.
  EXPECT_TRUE(world().has<animation::AnimationPlayer>(rig_root));
  EXPECT_EQ(world().get<animation::AnimationTarget>(knee)->player, rig_root);

  // The mesh is not on the node itself: each primitive becomes a child entity of Body, and the rig
  // has one.
  const auto* parts = world().get<hierarchy::Children>(body);
  ASSERT_NE(parts, nullptr);
  ASSERT_EQ(parts->size(), 1u);
  const Entity part = (*parts)[0];
  const auto* skin = world().get<scene::SkinnedMesh>(part);
  ASSERT_NE(skin, nullptr);
  // The file's joint indices 1 and 2 have become this instance's own entities, in the same order
  // as the inverse binds.
  EXPECT_EQ(skin->joints, (std::vector<Entity>{hip, knee}));
  // Both instances draw the file's one material and one mesh.
  const Entity part_b =
      (*world().get<hierarchy::Children>(world().get<scene::SceneInstance>(b)->nodes[3]))[0];
  EXPECT_EQ(world().get<scene::MeshMaterial3d>(part)->material,
            world().get<scene::MeshMaterial3d>(part_b)->material);
  // Still one mesh after two spawns, so an instance refers to the loaded mesh and does not add its
  // own.
  EXPECT_EQ(world().find_resource<assets::Assets<render::Mesh>>()->size(), 1u);
  // The material is held in a variant, and std::get throws if it holds another alternative.
  const auto* mat = world().find_resource<assets::Assets<render::StandardMaterial>>()->get(
      std::get<render::Handle<render::StandardMaterial>>(world().get<scene::MeshMaterial3d>(part)->material));
  ASSERT_NE(mat, nullptr);
  EXPECT_EQ(mat->alpha_mode, render::AlphaMode::Blend);
}

// Players' clips are resolved once for a run of their targets: targets of two players mixed in
// storage order each take their own player's pose.
TEST_F(SceneSpawn, TargetsOfPlayersInAnyOrderTakeTheirOwnPlayersPose) {
  // A graph with the walk alone, so `nodes` holds one entry and every playing rig uses nodes[0].
  auto walk = server().load<animation::AnimationClip>("models/rig.glb#Animation0");
  std::vector<AnimationNodeIndex> nodes;
  const std::vector<assets::Handle<animation::AnimationClip>> clips{walk};
  auto graph = world().find_resource<assets::Assets<animation::AnimationGraph>>()->add(
      animation::AnimationGraph::from_clips(clips, 1.0f, &nodes));
  const Entity views[] = {spawn_view("models/rig.glb#Scene0"), spawn_view("models/rig.glb#Scene0"),
                          spawn_view("models/rig.glb#Scene0")};
  frame();
  std::vector<Entity> players, hips;
  for (int v = 0; v < 3; ++v) {
    const auto& inst = *world().get<scene::SceneInstance>(views[v]);
    players.push_back(inst.nodes[0]);
    hips.push_back(inst.nodes[1]);
    // The first rig stands still; the others walk from their own start times.
    if (v == 0) continue;
    // Starts are 0.25 s for rig 1 and 0.5 s for rig 2, so a swapped pose would show as a wrong
    // angle.
    animation::AnimationPlayer p;
    p.play(nodes[0]).repeat().seek_to(0.25f * static_cast<float>(v));
    world().insert(players[v], std::move(p));
    world().insert(players[v], animation::AnimationGraphHandle{graph});
  }
  // Moving targets to the end of the storage mixes the players' runs.
  for (Entity hip : {hips[1], hips[0], hips[2]}) {
    // Taken by value, because the component is removed on the next line and a pointer to it would
    // be left dangling.
    const animation::AnimationTarget target = *world().get<animation::AnimationTarget>(hip);
    world().remove<animation::AnimationTarget>(hip);
    world().insert(hip, target);
  }
  frame();
  // The walk turns 90 degrees in one second, so the fraction of the turn equals the clip time:
  // 0.25 + 0.25 = 0.5 for rig 1 and 0.5 + 0.25 = 0.75 for rig 2.
  const float expected_turn[] = {0.0f, 0.5f, 0.75f};  // walked 0.25 s since their start
  for (int v = 0; v < 3; ++v) {
    SCOPED_TRACE(v);
    // For a rotation purely about Z, z is the sine and w the cosine of half the angle, so twice
    // their atan2 is the angle.
    const glm::quat r = world().get<Transform>(hips[v])->rotation;
    EXPECT_NEAR(2.0f * std::atan2(r.z, r.w), glm::radians(90.0f) * expected_turn[v], 1e-4f);
  }
}

// Every skinned part's palette as a fresh computation from the transforms gives it.
void expect_fresh_palettes(ecs::World& world) {
  // An ASSERT in here leaves only this function, and the calling test goes on with its next row.
  auto* parts = world.find_storage<scene::SkinnedMesh>();
  ASSERT_NE(parts, nullptr);
  for (Entity part : std::vector<Entity>(parts->entities().begin(), parts->entities().end())) {
    const auto& skin = *world.get<scene::SkinnedMesh>(part);
    const auto* jm = world.get<scene::JointMatrices>(part);
    ASSERT_NE(jm, nullptr);
    ASSERT_EQ(jm->matrices.size(), skin.joints.size());
    // The palette takes a vertex from mesh space at rest into the joint's space, out to the world
    // with the joint, and back into the part's own space. Moving the part alone therefore changes
    // it as well.
    const glm::mat4 to_mesh = glm::inverse(world.get<GlobalTransform>(part)->matrix);
    for (std::size_t j = 0; j < skin.joints.size(); ++j) {
      const glm::mat4 expected =
          to_mesh * world.get<GlobalTransform>(skin.joints[j])->matrix * skin.inverse_bind->at(j);
      // glm indexes by column first, then row. Small rounding differences are allowed here; the
      // test of walking rigs below compares exact bits.
      for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(jm->matrices[j][c][r], expected[c][r], 1e-5f) << "joint " << j;
    }
  }
}

// Palettes are kept while nothing under them moves; each of these changes, made between frames
// of a still rig, must reach them.
TEST_F(SceneSpawn, JointMatricesFollowEveryChangeOfAStillRig) {
  const Entity view = spawn_view("models/rig.glb#Scene0");
  frame();
  // A copy, since later rows add and remove components and a reference into the storage might not
  // outlive that.
  const auto inst = *world().get<scene::SceneInstance>(view);
  const Entity hip = inst.nodes[1], knee = inst.nodes[2], body = inst.nodes[3];
  const Entity part = (*world().get<hierarchy::Children>(body))[0];
  // Copied before the rows run, so the parts spawned later list hip, knee even though an earlier
  // row has swapped the first part's list to knee, hip.
  const scene::SkinnedMesh skin = *world().get<scene::SkinnedMesh>(part);
  // A second frame with nothing changed, so the rows start from a rig at rest with its palettes
  // already built.
  frame();
  expect_fresh_palettes(world());

  struct Row {
    const char* change;
    std::function<void()> apply;
  };
  // Filled in by rows as they run. Rows build on each other and must stay in order: the one moving
  // the third part needs the one that spawns it.
  Entity twin, beside;
  const Row rows[] = {
      {"nothing", [] {}},
      {"a joint turned", [&] { world().get_mut<Transform>(hip)->rotation = glm::angleAxis(0.7f, glm::vec3(0, 0, 1)); }},
      {"a joint below it stepped", [&] { world().get_mut<Transform>(knee)->translation.x = 0.4f; }},
      {"the part moved", [&] { world().get_mut<Transform>(part)->translation = glm::vec3(0, 0, 2); }},
      {"the whole view moved", [&] { world().get_mut<Transform>(view)->translation.z = -3.0f; }},
      {"the skin's joints swapped",
       [&] { world().get_mut<scene::SkinnedMesh>(part)->joints = {knee, hip}; }},
      {"the palette was removed", [&] { world().remove<scene::JointMatrices>(part); }},
      {"a second part of the skin in the same place",
       [&] {
         twin = world().spawn(Transform{}, transform::Visibility::inherited, scene::SkinnedMesh(skin));
         hierarchy::set_parent(world(), twin, body);
       }},
      {"a third part of the skin placed apart",
       [&] {
         beside = world().spawn(Transform::from_xyz(1, 0, 0), transform::Visibility::inherited,
                                scene::SkinnedMesh(skin));
         hierarchy::set_parent(world(), beside, body);
       }},
      {"the third part moved", [&] { world().get_mut<Transform>(beside)->translation.y = 2.0f; }},
      {"a joint turned under all three parts",
       [&] { world().get_mut<Transform>(hip)->rotation = glm::angleAxis(-0.3f, glm::vec3(1, 0, 0)); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.change);
    row.apply();
    frame();
    expect_fresh_palettes(world());
  }
}

// The world matrix as glm composes it from the local transforms, root first.
glm::mat4 glm_world(ecs::World& world, Entity e) {
  // Works up the parents and multiplies on the way back, giving (root * child) * grandchild. The
  // grouping matters, since its result is compared bit for bit and another grouping can round
  // differently. A parent without a Transform ends the chain.
  const glm::mat4 local = world.get<Transform>(e)->compute_matrix();
  const auto* p = world.get<hierarchy::Parent>(e);
  return p && world.has<Transform>(p->entity) ? glm_world(world, p->entity) * local : local;
}

// Rigs that walk, turn and play their clips frame after frame, one of them standing still at
// times: every global transform and every palette holds exactly the bits glm's own products and
// inverse give, computed afresh each frame.
TEST_F(SceneSpawn, PalettesOfWalkingAnimatedRigsHoldTheBitsOfAFreshComputation) {
  std::vector<AnimationNodeIndex> nodes;
  const auto graph = rig_graph(nodes);
  const Entity views[] = {spawn_view("models/rig.glb#Scene0"), spawn_view("models/rig.glb#Scene0"),
                          spawn_view("models/rig.glb#Scene0")};
  // The instances and their nodes must exist before the loop can add a second part and a player to
  // each.
  frame();
  for (int v = 0; v < 3; ++v) {
    const auto& inst = *world().get<scene::SceneInstance>(views[v]);
    // A second primitive of the body, beside the first, so parts share their palette.
    const Entity part = (*world().get<hierarchy::Children>(inst.nodes[3]))[0];
    const Entity twin = world().spawn(Transform{}, transform::Visibility::inherited,
                                      scene::SkinnedMesh(*world().get<scene::SkinnedMesh>(part)));
    hierarchy::set_parent(world(), twin, inst.nodes[3]);
    animation::AnimationPlayer p;
    // Rigs 0 and 2 walk while rig 1 bobs, starting at 0, 0.1 and 0.2 s, so no two rigs are in the
    // same pose at the same time.
    p.play(nodes[v % 2]).repeat().seek_to(0.1f * static_cast<float>(v));
    world().insert(inst.nodes[0], std::move(p));
    world().insert(inst.nodes[0], animation::AnimationGraphHandle{graph});
  }
  auto* parts = world().find_storage<scene::SkinnedMesh>();
  ASSERT_NE(parts, nullptr);
  for (int f = 0; f < 40; ++f) {
    SCOPED_TRACE(testing::Message() << "frame " << f);
    // Uneven steps and odd factors give matrices full of rounded digits, so a product taken in
    // another order is likely to show in the last bits.
    const float t = 0.37f * static_cast<float>(f);
    for (int v = 0; v < 3; ++v) {
      // Rig 2 skips its view's update in frames 4 to 7 of each 8, while its clip plays on. Joints
      // then move under an unmoved view.
      if (v == 2 && f % 8 >= 4) continue;  // stands still for a while
      Transform& view = *world().get_mut<Transform>(views[v]);
      view.translation = glm::vec3(std::sin(t + static_cast<float>(v)) * 7.3f, 0.1f * t, -1.7f * t);
      view.rotation = glm::angleAxis(0.9f * t + static_cast<float>(v), glm::normalize(glm::vec3(0.3f, 1, 0.1f)));
      // Scales of 1, 1.25 and 1.5, so the inverse of the part's matrix has more to undo than a
      // turn and a shift.
      view.scale = glm::vec3(1.0f + 0.25f * static_cast<float>(v));
    }
    frame();
    for (Entity part : std::vector<Entity>(parts->entities().begin(), parts->entities().end())) {
      const auto& skin = *world().get<scene::SkinnedMesh>(part);
      const glm::mat4 mesh_world = glm_world(world(), part);
      // Global transforms are checked first and end the test when wrong, so a palette mismatch
      // further down points at the palette step itself.
      ASSERT_EQ(std::memcmp(&world().get<GlobalTransform>(part)->matrix, &mesh_world, sizeof mesh_world), 0);
      const glm::mat4 to_mesh = glm::inverse(mesh_world);
      std::vector<glm::mat4> fresh;
      for (std::size_t j = 0; j < skin.joints.size(); ++j) {
        const glm::mat4 joint_world = glm_world(world(), skin.joints[j]);
        ASSERT_EQ(std::memcmp(&world().get<GlobalTransform>(skin.joints[j])->matrix, &joint_world,
                              sizeof joint_world),
                  0);
        // Evaluated left to right, (to_mesh * joint) * bind. Code that multiplies joint and bind
        // first can differ in the last bits and would fail here.
        fresh.push_back(to_mesh * joint_world * skin.inverse_bind->at(j));
      }
      const auto* jm = world().get<scene::JointMatrices>(part);
      ASSERT_NE(jm, nullptr);
      ASSERT_EQ(jm->matrices.size(), fresh.size());
      EXPECT_EQ(std::memcmp(jm->matrices.data(), fresh.data(), fresh.size() * sizeof(glm::mat4)), 0)
          << "part " << part.index;
    }
  }
}

// A load that fails still gives the view a SceneInstance, with `failed` set, so waiting code can
// tell a failure from a load in progress.
TEST_F(SceneSpawn, MissingSceneFailsCleanly) {
  const Entity v = spawn_view("models/nothing.glb#Scene0");
  frame();
  frame();
  ASSERT_NE(world().get<scene::SceneInstance>(v), nullptr);
  EXPECT_TRUE(world().get<scene::SceneInstance>(v)->failed);
}

// Follows a pose through one whole frame: clip to local transform, the tuck system, propagation,
// then the joint palette. Afterwards it cross-fades to the second clip.
TEST_F(SceneSpawn, AnimatesJointsBlendsAndFeedsJointMatrices) {
  std::vector<AnimationNodeIndex> nodes;
  const auto graph = rig_graph(nodes);
  // The graph's own clip: a load still alive is shared.
  const auto bob = server().load<animation::AnimationClip>("models/rig.glb#Animation1");
  // The order is what is tested. The tuck runs after the clips have written their pose, and before
  // propagation so that its scale reaches the global matrix in the same frame.
  app->add_systems(app::PostUpdate, ecs::system(&tuck_knee, "tuck_knee")
                                        .after(animation::AnimationSystems::animate)
                                        .before(transform::TransformSystems::propagate));
  const Entity view = spawn_view("models/rig.glb#Scene0");
  frame();
  // A copy, because the inserts below change what the world stores.
  const auto inst = *world().get<scene::SceneInstance>(view);
  const Entity player = inst.nodes[0], hip = inst.nodes[1], knee = inst.nodes[2];
  // The transitions start the walk on `p` while both are still locals. Only then are they moved
  // onto the player entity, so nothing may use them by name afterwards.
  animation::AnimationPlayer p;
  animation::AnimationTransitions tr;
  tr.play(p, nodes[0], 0.0f).repeat();
  world().insert(player, std::move(p));
  world().insert(player, std::move(tr));
  world().insert(player, animation::AnimationGraphHandle{graph});
  EXPECT_FLOAT_EQ(world().find_resource<assets::Assets<animation::AnimationClip>>()->get(bob)->duration,
                  2.0f);

  // Three frames of 0.25 s take the walk across the knee's step at 0.5 s. Expected values come
  // from the player's own seek time, so the loop checks that the pose agrees with the clock the
  // player reports.
  for (int i = 0; i < 3; ++i) {
    frame();
    const auto* active = world().get<animation::AnimationPlayer>(player)->animation(nodes[0]);
    ASSERT_NE(active, nullptr);
    const float s = active->seek_time();
    SCOPED_TRACE(s);
    const glm::quat r = world().get<Transform>(hip)->rotation;
    EXPECT_NEAR(2.0f * std::atan2(r.z, r.w), glm::radians(90.0f) * s, 1e-4f);
    EXPECT_FLOAT_EQ(world().get<Transform>(knee)->translation.y, s < 0.5f ? 1.0f : 2.0f);
    // The length of the matrix's first column is the global scale on x. The knee's ancestors are
    // unscaled, so it is the tuck's 0.001; had the tuck missed propagation, it would be 1.
    EXPECT_NEAR(glm::length(glm::vec3(world().get<GlobalTransform>(knee)->matrix[0])), 0.001f, 1e-6f);
  }

  // Makes sure the loop really got past the step, so that the raised knee was checked and not just
  // the first pose.
  EXPECT_GE(world().get<animation::AnimationPlayer>(player)->animation(nodes[0])->seek_time(), 0.5f);

  // Joint matrices follow the propagated joints.
  const Entity part = (*world().get<hierarchy::Children>(inst.nodes[3]))[0];
  const auto* jm = world().get<scene::JointMatrices>(part);
  ASSERT_NE(jm, nullptr);
  ASSERT_EQ(jm->matrices.size(), 2u);
  // Joint 1 is the knee, so the tucked scale has to be in this palette entry too.
  const glm::mat4 expected = glm::inverse(world().get<GlobalTransform>(part)->matrix) *
                             world().get<GlobalTransform>(knee)->matrix *
                             world().get<scene::SkinnedMesh>(part)->inverse_bind->at(1);
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(jm->matrices[1][c][r], expected[c][r], 1e-5f);

  // Blend to "Bob" over 0.5 s: the walk fades out and stops after two frames.
  {
    // `pl` lives only in this block and is gone before the next frame runs.
    auto pl = world().get_mut<animation::AnimationPlayer>(player);
    world().get_mut<animation::AnimationTransitions>(player)->play(*pl, nodes[1], 0.5f);
  }
  frame();
  // One frame is 0.25 s of a 0.5 s fade, so the walk is at half weight. The second frame brings it
  // to zero and ends it.
  EXPECT_NEAR(world().get<animation::AnimationPlayer>(player)->animation(nodes[0])->weight(), 0.5f, 1e-5f);
  frame();
  EXPECT_FALSE(world().get<animation::AnimationPlayer>(player)->is_playing_animation(nodes[0]));
  EXPECT_TRUE(world().get<animation::AnimationPlayer>(player)->is_playing_animation(nodes[1]));
}

// Skins on a plain world whose joints' global transforms are set by hand each frame: parts
// of many sizes, a node's parts sharing one palette side by side, a part placed apart, a skin
// past the joint limit, short inverse binds, joints and parts without a global transform.
struct SkinWorld {
  // The joints are plain entities with no hierarchy, so a global transform holds whatever was last
  // written to it. `parts` keeps spawn order, which frame() relies on when it picks parts by
  // index.
  ecs::World world;
  std::vector<Entity> joints, parts;

  // A made-up placement that depends on its arguments alone, so the same seed and frame give the
  // same bits in every run and can be compared exactly. Position and angle both follow `a`, which
  // grows by 0.37 a seed and 0.11 a frame.
  static glm::mat4 place(int seed, int frame) {
    const float a = 0.37f * static_cast<float>(seed) + 0.11f * static_cast<float>(frame);
    return glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(std::sin(a), 0.3f * a, std::cos(a))), a,
                       glm::normalize(glm::vec3(0.2f, 1.0f, 0.4f * static_cast<float>(seed % 3))));
  }

  SkinWorld() {
    for (int j = 0; j < 300; ++j) joints.push_back(world.spawn(GlobalTransform{place(j, 0)}));
    // Has no global transform at all, for skins that list a joint without a place.
    const Entity unplaced = world.spawn_empty();
    auto bind = std::make_shared<std::vector<glm::mat4>>();
    for (int j = 0; j < 300; ++j) bind->push_back(glm::inverse(place(j + 1000, 0)));
    // Only three matrices, fewer than most skins using it have joints, so the update has to cope
    // with joints that have no inverse bind.
    const auto short_bind = std::make_shared<const std::vector<glm::mat4>>(bind->begin(), bind->begin() + 3);
    for (int s = 0; s < 48; ++s) {
      scene::SkinnedMesh skin;
      // Skins get 2 to 10 joints, spaced three apart from a start that moves by seven. Skin 1
      // lists joints 7, 10 and 13, and skin 4 starts at 28. Different skins may share joints, so
      // one moved joint can touch several palettes.
      for (int j = 0; j < 2 + s % 9; ++j) skin.joints.push_back(joints[(s * 7 + j * 3) % 300]);
      if (s % 11 == 0) skin.joints.push_back(unplaced);
      skin.inverse_bind = s % 5 == 0 ? short_bind : bind;
      // The oversized skin, with all 300 joints. 20 is divisible by 5, so it was given the short
      // list above and needs the full one put back.
      if (s == 20) {
        skin.joints = joints;
        skin.inverse_bind = bind;
      }
      // Skins 0, 13, 26 and 39 get a part without a global transform. Every sixth skin gets a
      // second part in the place given by s + 500, and the skins halfway between get one
      // elsewhere. That makes 64 parts: 48 plus 8 plus 8.
      add_part(skin, s % 13 == 0 ? std::nullopt : std::optional(place(s + 500, 0)));
      if (s % 6 == 0) add_part(skin, place(s + 500, 0));
      if (s % 6 == 3) add_part(skin, place(s + 700, 0));
    }
  }
  void add_part(const scene::SkinnedMesh& skin, std::optional<glm::mat4> placed) {
    const Entity part = world.spawn(skin);
    if (placed) world.insert(part, GlobalTransform{*placed});
    parts.push_back(part);
  }

  // Every frame some joints move; between frames the rigs change in the ways a game changes them.
  void frame(int f, std::size_t min_range) {
    // The tick moves first, so this frame's edits and the palettes written for them share a tick
    // that no earlier frame used.
    world.increment_change_tick();
    // In each frame but 4, a fifth of the joints (60 of 300) is written. Frame 0 writes the values
    // they already have, and in frame 4 nothing moves, so palettes should then be kept unmarked.
    if (f != 4)
      for (std::size_t j = 0; j < joints.size(); ++j)
        if (j % 5 == static_cast<std::size_t>(f) % 5)
          world.get_mut<GlobalTransform>(joints[j])->matrix = place(static_cast<int>(j), f);
    // The part keeps its skin, so the update has to build this palette again.
    if (f == 2) world.remove<scene::JointMatrices>(parts[5]);
    if (f == 3) {
      const scene::SkinnedMesh copy = *world.get<scene::SkinnedMesh>(parts[7]);  // the spawn grows its store
      add_part(copy, place(9, f));
    }
    // parts[11] belongs to skin 8 and drops from 10 joints to 9, so its palette must shrink with
    // it.
    if (f == 5) world.get_mut<scene::SkinnedMesh>(parts[11])->joints.pop_back();
    // Moves a part and none of its joints by this line; the palette depends on the inverse of the
    // part's own matrix as well.
    if (f == 6) world.get_mut<GlobalTransform>(parts[1])->matrix = place(4, f);
    scene::update_joint_matrices_in_ranges(world, min_range);
  }
};

// A copy of one palette and its ticks, kept so that later frames can be compared after the world
// has moved on.
struct PaletteState {
  Entity part;
  std::vector<glm::mat4> matrices;
  ecs::Tick added = 0, changed = 0;
};
// Lists palettes in store order, so comparing two lists by index checks the order of the store as
// well as its contents.
std::vector<PaletteState> palette_states(ecs::World& world) {
  std::vector<PaletteState> out;
  const auto& store = *world.find_storage<scene::JointMatrices>();
  for (std::uint32_t i = 0; i < store.size(); ++i)
    out.push_back({store.entities()[i], store.value(i).matrices, store.added_ticks()[i], store.changed_tick(i)});
  return out;
}
// Stricter than comparing floats: 0 and -0 count as different, and a NaN equals an identical NaN.
// The sizes are compared first so that memcmp stays inside both vectors.
bool same_bits(const std::vector<glm::mat4>& a, const std::vector<glm::mat4>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(glm::mat4)) == 0;
}

// Spreading the skins over ranges changes nothing: palettes, their ticks and their order match
// one range bit for bit, frame after frame, and a palette is marked exactly when it changed.
TEST(JointMatrices, RangesGiveExactlyThePalettesAndTicksOfOneRange) {
  // Long enough for the edits of frames 2 to 6 and one more frame after them.
  constexpr int frames = 8;
  // Each run builds its own world by the same steps, so entities, ticks and store order can be
  // compared between runs. It also checks marking within the run, by looking each part up in the
  // previous frame's list.
  auto run = [&](std::size_t min_range) {
    SkinWorld w;
    std::vector<std::vector<PaletteState>> out;
    for (int f = 0; f < frames; ++f) {
      w.frame(f, min_range);
      out.push_back(palette_states(w.world));
      const ecs::Tick tick = w.world.change_tick();
      for (const PaletteState& now : out.back()) {
        const PaletteState* was = nullptr;
        if (f > 0)
          for (const PaletteState& p : out[f - 1])
            if (p.part == now.part) was = &p;
        // A palette counts as new if the part had none, if its bits differ, or if it was added
        // again this tick, as in frame 2. The check below works both ways: a kept palette must not
        // be marked, or users of change ticks would redo work for nothing.
        const bool fresh = !was || !same_bits(was->matrices, now.matrices) || now.added == tick;
        EXPECT_EQ(now.changed == tick, fresh) << "frame " << f << " part " << now.part.index;
      }
    }
    return out;
  };
  // The largest possible minimum keeps all skins in one range, which serves as the reference for
  // the split runs.
  const auto expected = run(std::numeric_limits<std::size_t>::max());
  for (const std::size_t min_range : {std::size_t{1}, std::size_t{5}, std::size_t{16}}) {
    SCOPED_TRACE(min_range);
    const auto got = run(min_range);
    for (int f = 0; f < frames; ++f) {
      // Ends the test on a mismatch, because the loop below indexes both lists with the same `i`.
      ASSERT_EQ(got[f].size(), expected[f].size());
      for (std::size_t i = 0; i < got[f].size(); ++i) {
        const PaletteState &a = got[f][i], &b = expected[f][i];
        EXPECT_EQ(a.part, b.part);
        EXPECT_TRUE(same_bits(a.matrices, b.matrices)) << "frame " << f << " part " << a.part.index;
        EXPECT_EQ(a.added, b.added) << "frame " << f << " part " << a.part.index;
        EXPECT_EQ(a.changed, b.changed) << "frame " << f << " part " << a.part.index;
      }
    }
  }
}

// Joints and parts whose global transforms move about in their store, vanish and come back:
// every palette is still exactly what a fresh pass computes, and marked whenever it changed.
TEST(JointMatrices, FollowGlobalTransformsThatMoveInTheirStore) {
  ecs::World world;
  // Spawned ahead of the joints, so removing its transform pulls the store's last one into a slot
  // before theirs. An update that remembers positions in the store has to notice.
  const Entity first = world.spawn(GlobalTransform{SkinWorld::place(90, 0)});
  std::vector<Entity> joints;
  for (int j = 0; j < 6; ++j) joints.push_back(world.spawn(GlobalTransform{SkinWorld::place(j, 0)}));
  auto bind = std::make_shared<std::vector<glm::mat4>>();
  for (int j = 0; j < 6; ++j) bind->push_back(glm::inverse(SkinWorld::place(j + 40, 0)));
  const Entity part = world.spawn(GlobalTransform{SkinWorld::place(60, 0)}, scene::SkinnedMesh{joints, bind});
  // A second primitive of the same node: the same skin in the same place, next in the store.
  const Entity twin = world.spawn(GlobalTransform{SkinWorld::place(60, 0)}, scene::SkinnedMesh{joints, bind});
  const Entity other = world.spawn(GlobalTransform{SkinWorld::place(61, 0)},
                                   scene::SkinnedMesh{{joints[4], joints[1]}, bind});

  // The expected palette, with the identity standing in for a part or joint that has no global
  // transform.
  auto fresh = [&](Entity p) {
    const auto& skin = *world.get<scene::SkinnedMesh>(p);
    const auto* mesh = world.get<GlobalTransform>(p);
    const glm::mat4 to_mesh = mesh ? glm::inverse(mesh->matrix) : glm::mat4(1.0f);
    std::vector<glm::mat4> out;
    for (std::size_t j = 0; j < skin.joints.size(); ++j) {
      const auto* joint = world.get<GlobalTransform>(skin.joints[j]);
      out.push_back(to_mesh * (joint ? joint->matrix : glm::mat4(1.0f)) * (*skin.inverse_bind)[j]);
    }
    return out;
  };
  struct Row {
    const char* change;
    std::function<void()> apply;
  };
  // Rows run in order on one world. Where joint 0 loses its transform and gets an equal one back,
  // its value is unchanged but its slot may not be. Where joint 5 is despawned, the skins still
  // hold the old handle; `fresh` looks that handle up through the world, and the palette must
  // agree with what it finds.
  const Row rows[] = {
      {"nothing", [] {}},
      {"an entity before the joints loses its transform, the last one taking its place",
       [&] { world.remove<GlobalTransform>(first); }},
      {"a joint loses its transform", [&] { world.remove<GlobalTransform>(joints[2]); }},
      {"the joint gets one back at the store's end",
       [&] { world.insert(joints[2], GlobalTransform{SkinWorld::place(70, 0)}); }},
      {"a joint moves while others swap places",
       [&] {
         world.remove<GlobalTransform>(joints[0]);
         world.insert(joints[0], GlobalTransform{SkinWorld::place(0, 0)});
         world.get_mut<GlobalTransform>(joints[4])->matrix = SkinWorld::place(4, 1);
       }},
      {"a joint is despawned and a new entity takes its index",
       [&] {
         world.despawn(joints[5]);
         world.spawn(GlobalTransform{SkinWorld::place(71, 0)});
       }},
      {"the part loses its transform", [&] { world.remove<GlobalTransform>(part); }},
      {"the part gets one back", [&] { world.insert(part, GlobalTransform{SkinWorld::place(62, 0)}); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.change);
    row.apply();
    // The tick moves on after the edit, so the edit is made at the tick the last pass ran at. An
    // update that took only strictly later changes would miss it.
    world.increment_change_tick();
    // Copied, since the pass may overwrite the palette in place. On the first row there is none
    // yet, so `before` is empty and the mark is not checked.
    const std::vector<glm::mat4> before = world.get<scene::JointMatrices>(part)
                                              ? world.get<scene::JointMatrices>(part)->matrices
                                              : std::vector<glm::mat4>{};
    scene::update_joint_matrices(world);
    for (const Entity p : {part, twin, other}) {
      const auto& store = *world.find_storage<scene::JointMatrices>();
      const std::uint32_t i = store.index_of(p);
      ASSERT_NE(i, ecs::SparseSet::npos);
      EXPECT_TRUE(same_bits(store.value(i).matrices, fresh(p))) << "part " << p.index;
      // Marked if and only if the matrices changed. Some rows leave the values as they were, and
      // then a mark would be as wrong as a lost one.
      if (p == part && !before.empty()) {
        EXPECT_EQ(store.changed_tick(i) == world.change_tick(), !(before == store.value(i).matrices));
      }
    }
  }
}

// Parts side by side in the store that list the same joints scan them once between them. Each
// change below, made between passes over still rigs, must reach every palette that sees it, most
// of all where the part before or after a part stops or starts sharing its joints.
TEST(JointMatrices, PartsThatShareJointsSeeEveryJointThatMoves) {
  ecs::World world;
  std::vector<Entity> joints;
  for (int j = 0; j < 8; ++j) joints.push_back(world.spawn(GlobalTransform{SkinWorld::place(j, 0)}));
  auto bind = std::make_shared<std::vector<glm::mat4>>();
  for (int j = 0; j < 8; ++j) bind->push_back(glm::inverse(SkinWorld::place(j + 40, 0)));
  // Two lists with no joint in common, so a moved joint belongs to exactly one of them, and a
  // palette built from a neighbour's list gives wrong matrices.
  const std::vector<Entity> first_four(joints.begin(), joints.begin() + 4);
  const std::vector<Entity> last_four(joints.begin() + 4, joints.end());
  // Parts enter the store in the order of these calls, and the test depends on which of them end
  // up side by side.
  auto part_of = [&](const std::vector<Entity>& list, int seed) {
    return world.spawn(GlobalTransform{SkinWorld::place(seed, 0)}, scene::SkinnedMesh{list, bind});
  };
  // Three primitives of one node, then a part of other joints, then two more of the first list.
  const Entity a = part_of(first_four, 60), b = part_of(first_four, 60), c = part_of(first_four, 61);
  const Entity d = part_of(last_four, 62);
  part_of(first_four, 63);
  part_of(first_four, 63);

  auto fresh = [&](Entity p) {
    const auto& skin = *world.get<scene::SkinnedMesh>(p);
    const glm::mat4 to_mesh = glm::inverse(world.get<GlobalTransform>(p)->matrix);
    std::vector<glm::mat4> out;
    for (std::size_t j = 0; j < skin.joints.size(); ++j)
      out.push_back(to_mesh * world.get<GlobalTransform>(skin.joints[j])->matrix * (*skin.inverse_bind)[j]);
    return out;
  };
  int step = 0;
  // `step` grows with each call, so a moved joint gets a placement not used before and its
  // palettes really have to change.
  auto move = [&](std::size_t j) { world.get_mut<GlobalTransform>(joints[j])->matrix = SkinWorld::place(50, ++step); };
  auto relist = [&](Entity p, const std::vector<Entity>& list) { world.get_mut<scene::SkinnedMesh>(p)->joints = list; };
  struct Row {
    const char* change;
    std::function<void()> apply;
  };
  // Each row starts from what the earlier ones left. After the first primitive takes the other
  // joints, for example, a move of joint 1 must reach the second and third but not the first, and
  // a move of joint 6 the first but not its neighbours.
  const Row rows[] = {
      {"nothing", [] {}},
      {"a joint all three primitives list moves", [&] { move(2); }},
      {"the first primitive takes the other joints", [&] { relist(a, last_four); }},
      {"a joint only the second and third list moves", [&] { move(1); }},
      {"a joint only the first lists moves", [&] { move(6); }},
      {"the first takes its joints back and the second the other ones", [&] {
         relist(a, first_four);
         relist(b, last_four);
       }},
      {"a joint the first and third list moves", [&] { move(3); }},
      {"a joint the second lists moves", [&] { move(5); }},
      {"the second takes its joints back", [&] { relist(b, first_four); }},
      {"the part between the runs is despawned, the last part taking its place",
       [&] { world.despawn(d); }},
      {"a joint of the parts now side by side moves", [&] { move(0); }},
      {"a new part of the other joints joins at the end", [&] { part_of(last_four, 64); }},
      {"a joint of the other joints moves", [&] { move(7); }},
      {"the second primitive is despawned, the new part taking its place", [&] { world.despawn(b); }},
      {"a joint of the other joints moves again", [&] { move(4); }},
      {"the third primitive's palette is taken away", [&] { world.remove<scene::JointMatrices>(c); }},
      {"a joint the primitives list moves once more", [&] { move(0); }},
  };
  // Builds all palettes once, so that even the row with no change runs against kept ones.
  scene::update_joint_matrices(world);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.change);
    row.apply();
    world.increment_change_tick();
    scene::update_joint_matrices(world);
    // Reads the parts from the store on each row, because rows spawn and despawn some of them.
    const auto& store = *world.find_storage<scene::SkinnedMesh>();
    for (const Entity p : std::vector<Entity>(store.entities().begin(), store.entities().end())) {
      const auto* jm = world.get<scene::JointMatrices>(p);
      ASSERT_NE(jm, nullptr) << "part " << p.index;
      EXPECT_TRUE(same_bits(jm->matrices, fresh(p))) << "part " << p.index;
    }
  }
}

// The tick counter wraps after 2^32 ticks: a joint moved after a long session must still reach
// its palette, however the gap since the last pass falls against a wrap.
TEST(JointMatrices, AJointMovedAfterALongSessionReachesThePalette) {
  constexpr std::uint64_t wrap = std::uint64_t{1} << 32;
  // Gaps around the wrap, where a 32-bit difference misleads: wrap + 7 looks like 7 ticks, wrap -
  // 2 like two ticks backwards, and wrap / 2 is as far ahead as it is behind.
  for (const std::uint64_t gap : {wrap / 2, wrap - 2, wrap + 7, wrap * 3 - 1}) {
    SCOPED_TRACE(gap);
    ecs::World world;
    const Entity joint = world.spawn(GlobalTransform{SkinWorld::place(1, 0)});
    // With an identity inverse bind and the part at its default transform, the expected palette is
    // simply the joint's own matrix.
    auto bind = std::make_shared<std::vector<glm::mat4>>(1, glm::mat4(1.0f));
    const Entity part = world.spawn(GlobalTransform{}, scene::SkinnedMesh{{joint}, bind});
    scene::update_joint_matrices(world);
    // The gap is covered in hops of half the check interval, with clear_trackers after each, so
    // tracker upkeep gets its turn along the way as it would in a running session.
    constexpr ecs::Tick hop = ecs::check_tick_interval / 2;
    std::uint64_t left = gap;
    for (; left > hop; left -= hop) {
      world.skip_change_ticks(hop);
      world.clear_trackers();
    }
    // The loop leaves between 1 and `hop` ticks, so the cast to the narrower tick type loses
    // nothing.
    world.skip_change_ticks(static_cast<ecs::Tick>(left));
    world.clear_trackers();
    world.get_mut<GlobalTransform>(joint)->matrix = SkinWorld::place(2, 0);
    // The joint's change is five ticks old when the pass runs, so it has to be found by comparing
    // with the last pass and not with the current tick.
    for (int i = 0; i < 5; ++i) world.increment_change_tick();
    scene::update_joint_matrices(world);
    EXPECT_TRUE(same_bits(world.get<scene::JointMatrices>(part)->matrices, {SkinWorld::place(2, 0)}));
  }
}

}  // namespace
