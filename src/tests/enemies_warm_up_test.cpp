// The warm-up of a level's enemy models: instanced out of sight when the world stands, holding
// the loading screen until they have loaded.
#include "enemies/warm_up.hpp"

#include "enemies_fixture.hpp"

#include "engine/scene/gltf.hpp"

namespace {

using namespace kestrune::enemies;
using kestrune::visuals::environment::LevelLoading;

// Copies the entities out of the query, so a test can go on changing the world while it holds the
// list. They come in query order, which need not be the order they were spawned in.
std::vector<engine::ecs::Entity> instances(enemies_test::Fixture& f) {
  std::vector<engine::ecs::Entity> out;
  engine::ecs::QueryState<engine::ecs::Entity, const WarmUp&> q(f.world());
  for (auto [e, w] : q.query(f.world())) out.push_back(e);
  return out;
}

// Starts a warm-up as a finished world build does.
void world_built(enemies_test::Fixture& f) {
  // Loading is active and half done, so a test can tell whether the hold raised the progress or
  // left it at 0.5.
  f.app.insert_resource(LevelLoading{0, 0.5f, true});
  f.app.insert_resource(kestrune::visuals::terrain::TerrainShape{});
  // The instances are spawned within this one frame, so a test can look for them as soon as this
  // returns.
  f.frame();
}

TEST(EnemyWarmUp, ALevelsModelsWaitOutOfSightInIdOrder) {
  enemies_test::Fixture f;
  world_built(f);
  const auto ids = level_enemy_ids(f.config->levels[0]);
  const auto spawned = instances(f);
  ASSERT_EQ(spawned.size(), ids.size());
  std::vector<float> xs;
  for (auto e : spawned) {
    // Eight units down puts them under the ground, where the camera does not see them.
    EXPECT_EQ(f.transform(e).translation.y, -8.0f);
    xs.push_back(f.transform(e).translation.x);
  }
  // Sorted because the query promises no order. The places must then read 0, 0.5, 1.0 and so on,
  // which shows that no two models share one and none is left out.
  std::sort(xs.begin(), xs.end());
  for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_FLOAT_EQ(xs[i], 0.5f * static_cast<float>(i));
  EXPECT_TRUE(f.world().resource<LevelLoading>()->active);
  // The hold lifts the bar from 0.5 to nearly full but leaves loading active.
  EXPECT_GE(f.world().resource<LevelLoading>()->progress, 0.95f);
}

TEST(EnemyWarmUp, TheHoldLastsUntilTheModelsHaveStoodLoadedForAMoment) {
  enemies_test::Fixture f;
  world_built(f);
  // 30 / 60 = 0.5 s is short of the 0.6 s a loaded model has to stand, so nothing may be released
  // yet.
  f.frames(30);  // half a second of real time
  EXPECT_TRUE(f.world().resource<WarmUpHold>()->active);
  EXPECT_TRUE(f.world().resource<LevelLoading>()->active);
  // 42 frames make 0.7 s in all, which is 0.6 s of standing with 0.1 s to spare for the loads
  // themselves.
  f.frames(12);
  EXPECT_TRUE(instances(f).empty());
  EXPECT_FALSE(f.world().resource<WarmUpHold>()->active);
  EXPECT_FALSE(f.world().resource<LevelLoading>()->active);
}

TEST(EnemyWarmUp, AModelThatFailsToLoadLetsTheHoldGoAtOnce) {
  enemies_test::Fixture f;
  // The fixture's config is shared and const, so a copy is changed. Every type gets the missing
  // model, or one good model would keep the hold going.
  auto broken = std::make_shared<kr_sim::config::GameConfig>(*f.config);
  for (auto& type : broken->enemies) type.model = "models/enemies/no_such_model.glb";
  // The broken config must be in place before the world is built, since that is when the warm-up
  // picks its models.
  f.app.insert_resource(kestrune::state::LoadedConfig{broken});
  world_built(f);
  // Three frames are 0.05 s, far less than the 0.6 s of a loaded model, so only the failed load
  // can explain the release.
  f.frames(3);
  EXPECT_TRUE(instances(f).empty());
  EXPECT_FALSE(f.world().resource<LevelLoading>()->active);
}

// One frame of the hold over a single instance: a loaded model stays 0.6 s, a failed one goes at
// once, one that never arrives is given up with the rest after 10 s of hold.
TEST(EnemyWarmUp, EachModelIsHeldByItsOwnRule) {
  enum class Model { loaded, failed, never_arrives };
  struct Case {
    const char* name;
    Model model;
    float waited;  // the instance's timer before the frame
    float held;    // the hold's timer before the frame
    double dt;     // the real frame
    // One answer serves for the instance, the hold and the loading flag, because the only instance
    // decides all three.
    bool kept;
  };
  // Both limits are strict. For the model, 0.3 + 0.3 = 0.6 is kept and 0.3 + 0.31 = 0.61 is
  // released. For the hold, 9.9 + 0.05 = 9.95 still waits, while 9.99 + 0.05 = 10.04 gives up even
  // a model that has loaded. The last case shows that a moment already over is not taken back when
  // the model stops being loaded.
  const Case cases[] = {
      {"loaded, 0.6 s after this frame: not beyond it yet", Model::loaded, 0.3f, 1.0f, 0.3, true},
      {"loaded, 0.61 s after this frame: released", Model::loaded, 0.3f, 1.0f, 0.31, false},
      {"failed: released at once", Model::failed, 0.0f, 0.0f, 1.0 / 60, false},
      {"still loading at 9.95 s of hold", Model::never_arrives, 0.0f, 9.9f, 0.05, true},
      {"still loading past 10 s of hold: given up", Model::never_arrives, 0.0f, 9.99f, 0.05, false},
      {"loaded, but the hold is past 10 s", Model::loaded, 0.0f, 9.99f, 0.05, false},
      {"no longer loaded, its moment long over", Model::never_arrives, 0.61f, 1.0f, 1.0 / 60, false},
  };
  for (const Case& c : cases) {
    enemies_test::Fixture f;
    auto& server = *f.world().find_resource<engine::assets::AssetServer>();
    engine::assets::Handle<engine::scene::Scene> scene;
    if (c.model == Model::never_arrives) {
      // A live id that no load will ever fill.
      const auto& provider = f.world().resource<engine::assets::Assets<engine::scene::Scene>>()->provider();
      // The id comes straight from the store's own allocator with no load behind it, so the scene
      // is neither loaded nor failed, however many frames run.
      scene = engine::assets::Handle<engine::scene::Scene>(provider->allocate(provider));
    } else {
      scene = server.load<engine::scene::Scene>(
          scene_path(c.model == Model::loaded ? f.config->enemies[f.type_index("raider")].model
                                              : "models/enemies/no_such_model.glb"));
      // Runs frames until the load has settled either way, at most 30. This happens before the
      // instance exists, so the loading time does not count towards its timer.
      for (int i = 0; i < 30 && server.load_state(scene) != engine::assets::LoadState::Failed &&
                      !server.is_loaded_with_dependencies(scene);
           ++i)
        f.frame();
      ASSERT_EQ(server.is_loaded_with_dependencies(scene), c.model == Model::loaded) << c.name;
    }
    // Spawned by hand with its timer already at the case's value, so the single frame below
    // decides the outcome.
    const auto e =
        f.world().spawn(engine::scene::SceneRoot{scene}, engine::transform::Transform{}, WarmUp{c.waited});
    *f.world().resource_mut<WarmUpHold>() = WarmUpHold{c.held, true, 0};
    f.app.insert_resource(LevelLoading{0, 0.5f, true});
    // Set only now, so the frames spent loading above ran at the fixture's own step and just the
    // tested frame lasts dt.
    f.app.insert_resource(engine::time::TimeUpdateStrategy::manual_duration(engine::time::seconds(c.dt)));
    f.frame();
    EXPECT_EQ(f.world().contains(e), c.kept) << c.name;
    EXPECT_EQ(f.world().resource<WarmUpHold>()->active, c.kept) << c.name;
    // The hold's timer takes in the whole frame even when that frame ends the hold.
    EXPECT_FLOAT_EQ(f.world().resource<WarmUpHold>()->timer, c.held + static_cast<float>(c.dt)) << c.name;
    const auto& loading = *f.world().resource<LevelLoading>();
    EXPECT_EQ(loading.active, c.kept) << c.name;
    // A running hold pushes the progress to 0.95; one that ends in this frame leaves it at 0.5.
    EXPECT_FLOAT_EQ(loading.progress, c.kept ? 0.95f : 0.5f) << c.name;
    // Null once the instance has been released, so only the first case gets to the check below:
    // 0.3 + 0.3 = 0.6.
    const auto* warm = f.world().get<WarmUp>(e);
    if (warm && c.model == Model::loaded) {
      EXPECT_FLOAT_EQ(warm->timer, 0.6f) << c.name << ": counted from its load";
    }
  }
}

TEST(EnemyWarmUp, AWorldBuildStartedDuringTheHoldKeepsItsLoadingFlag) {
  enemies_test::Fixture f;
  // The hold begins under request 1. The request changes to 2 further down, which is how the end
  // of the hold can tell that the loading flag now belongs to another build.
  f.app.insert_resource(kestrune::visuals::environment::EnvironmentRequests{1});
  world_built(f);
  // A level start asks for the next world while the models still load.
  f.app.insert_resource(kestrune::visuals::environment::EnvironmentRequests{2});
  f.app.insert_resource(LevelLoading{0, 0.02f, true});
  // One second is well past the 0.6 s, so the hold ends while the newer build is still loading.
  f.frames(60);
  EXPECT_FALSE(f.world().resource<WarmUpHold>()->active);
  EXPECT_TRUE(f.world().resource<LevelLoading>()->active);
  // Neither raised to 0.95 nor reset: the old hold must not touch the new build's progress.
  EXPECT_FLOAT_EQ(f.world().resource<LevelLoading>()->progress, 0.02f);
}

TEST(EnemyAnimation, AnEnragedTypeWithoutARageClipKeepsWalking) {
  enemies_test::Fixture f;
  f.spawn(1, "raider");
  f.frames(3);
  const auto view = *f.view(1);
  // The player is optional and is there only once the scene has been instanced, hence the frames
  // above.
  const auto player = f.world().get<EnemyVisual>(view)->player;
  ASSERT_TRUE(player);
  const auto& set = f.world().resource<EnemyAnimations>()->sets.at("raider");
  const auto* playing = f.world().get<engine::animation::AnimationPlayer>(*player);
  ASSERT_TRUE(playing->is_playing_animation(set.move_node));
  EXPECT_EQ(playing->animation(set.move_node)->repeat_mode(), engine::animation::RepeatAnimation::Forever);
  // The simulation's flag and the event are both set, as the view could react to either.
  f.enemy(1).is_enraged = true;
  kr_sim::sim::event::EnemyEnraged enraged;
  enraged.enemy = 1;
  f.frame({enraged});
  // 20 frames are a third of a second, longer than the 0.25 s blend, so a wrongly started change
  // of clip would be complete by now.
  f.frames(20);
  // Fetched again, since components may have moved in storage during the frames.
  playing = f.world().get<engine::animation::AnimationPlayer>(*player);
  EXPECT_TRUE(playing->is_playing_animation(set.move_node));
  EXPECT_FALSE(playing->is_playing_animation(set.death_node));
  EXPECT_FLOAT_EQ(playing->animation(set.move_node)->speed(), 1.0f);
}

TEST(EnemyAnimation, AnEnragedBerserkerRunsItsRageClipAtItsOwnRate) {
  enemies_test::Fixture f;
  f.spawn(1, "berserker");
  f.frames(3);
  const auto player = *f.world().get<EnemyVisual>(*f.view(1))->player;
  const auto& set = f.world().resource<EnemyAnimations>()->sets.at("berserker");
  f.enemy(1).is_enraged = true;
  // 3.2 * 1.5 = 4.8; the clip is expected to play at the same factor of 1.5.
  f.enemy(1).speed = 3.2f * 1.5f;
  kr_sim::sim::event::EnemyEnraged enraged;
  enraged.enemy = 1;
  f.frame({enraged});
  // Half a second is twice the 0.25 s blend, so the walk has fully gone and only the rage clip is
  // left.
  f.frames(30);
  const auto* playing = f.world().get<engine::animation::AnimationPlayer>(player);
  ASSERT_TRUE(playing->is_playing_animation(*set.rage_node));
  EXPECT_FALSE(playing->is_playing_animation(set.move_node));  // blended out after 0.25 s
  EXPECT_FLOAT_EQ(playing->animation(*set.rage_node)->speed(), 1.5f);
}

}  // namespace
