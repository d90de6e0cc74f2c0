// The warm-up of a level's enemy models: instanced out of sight when the world stands, holding
// the loading screen until they have loaded.
#include "enemies/warm_up.hpp"

#include "enemies_fixture.hpp"

namespace {

using namespace kestrune::enemies;
using kestrune::visuals::environment::LevelLoading;

std::vector<engine::ecs::Entity> instances(enemies_test::Fixture& f) {
  std::vector<engine::ecs::Entity> out;
  engine::ecs::QueryState<engine::ecs::Entity, const WarmUp&> q(f.world());
  for (auto [e, w] : q.query(f.world())) out.push_back(e);
  return out;
}

// Starts a warm-up as a finished world build does.
void world_built(enemies_test::Fixture& f) {
  f.app.insert_resource(LevelLoading{0, 0.5f, true});
  f.app.insert_resource(kestrune::visuals::terrain::TerrainShape{});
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
    EXPECT_EQ(f.transform(e).translation.y, -8.0f);
    xs.push_back(f.transform(e).translation.x);
  }
  std::sort(xs.begin(), xs.end());
  for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_FLOAT_EQ(xs[i], 0.5f * static_cast<float>(i));
  EXPECT_TRUE(f.world().resource<LevelLoading>()->active);
  EXPECT_GE(f.world().resource<LevelLoading>()->progress, 0.95f);
}

TEST(EnemyWarmUp, TheHoldLastsUntilTheModelsHaveStoodLoadedForAMoment) {
  enemies_test::Fixture f;
  world_built(f);
  f.frames(30);  // half a second of real time
  EXPECT_TRUE(f.world().resource<WarmUpHold>()->active);
  EXPECT_TRUE(f.world().resource<LevelLoading>()->active);
  f.frames(12);
  EXPECT_TRUE(instances(f).empty());
  EXPECT_FALSE(f.world().resource<WarmUpHold>()->active);
  EXPECT_FALSE(f.world().resource<LevelLoading>()->active);
}

TEST(EnemyWarmUp, AModelThatFailsToLoadLetsTheHoldGoAtOnce) {
  enemies_test::Fixture f;
  auto broken = std::make_shared<kr_sim::config::GameConfig>(*f.config);
  for (auto& type : broken->enemies) type.model = "models/enemies/no_such_model.glb";
  f.app.insert_resource(kestrune::state::LoadedConfig{broken});
  world_built(f);
  f.frames(3);
  EXPECT_TRUE(instances(f).empty());
  EXPECT_FALSE(f.world().resource<LevelLoading>()->active);
}

TEST(EnemyWarmUp, AWorldBuildStartedDuringTheHoldKeepsItsLoadingFlag) {
  enemies_test::Fixture f;
  f.app.insert_resource(kestrune::visuals::environment::EnvironmentRequests{1});
  world_built(f);
  // A level start asks for the next world while the models still load.
  f.app.insert_resource(kestrune::visuals::environment::EnvironmentRequests{2});
  f.app.insert_resource(LevelLoading{0, 0.02f, true});
  f.frames(60);
  EXPECT_FALSE(f.world().resource<WarmUpHold>()->active);
  EXPECT_TRUE(f.world().resource<LevelLoading>()->active);
  EXPECT_FLOAT_EQ(f.world().resource<LevelLoading>()->progress, 0.02f);
}

TEST(EnemyAnimation, AnEnragedTypeWithoutARageClipKeepsWalking) {
  enemies_test::Fixture f;
  f.spawn(1, "raider");
  f.frames(3);
  const auto view = *f.view(1);
  const auto player = f.world().get<EnemyVisual>(view)->player;
  ASSERT_TRUE(player);
  const auto& set = f.world().resource<EnemyAnimations>()->sets.at("raider");
  const auto* playing = f.world().get<engine::animation::AnimationPlayer>(*player);
  ASSERT_TRUE(playing->is_playing_animation(set.move_node));
  EXPECT_EQ(playing->animation(set.move_node)->repeat_mode(), engine::animation::RepeatAnimation::Forever);
  f.enemy(1).is_enraged = true;
  kr_sim::sim::event::EnemyEnraged enraged;
  enraged.enemy = 1;
  f.frame({enraged});
  f.frames(20);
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
  f.enemy(1).speed = 3.2f * 1.5f;
  kr_sim::sim::event::EnemyEnraged enraged;
  enraged.enemy = 1;
  f.frame({enraged});
  f.frames(30);
  const auto* playing = f.world().get<engine::animation::AnimationPlayer>(player);
  ASSERT_TRUE(playing->is_playing_animation(*set.rage_node));
  EXPECT_FALSE(playing->is_playing_animation(set.move_node));  // blended out after 0.25 s
  EXPECT_FLOAT_EQ(playing->animation(*set.rage_node)->speed(), 1.5f);
}

}  // namespace
