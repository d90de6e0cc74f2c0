#include "engine/app/app.hpp"
#include "engine/ecs/message_param.hpp"
#include "engine/ecs/schedule.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace engine::ecs;
using engine::app::App;
using engine::app::Update;

namespace {
struct Armor {
  int value = 0;
};
struct Config {
  int level = 0;
};
struct Log {
  std::vector<int> values;
};
}  // namespace

TEST(SystemParams, LocalStateIsPerSystemAndKeptBetweenRuns) {
  App app;
  app.insert_resource(Log{});
  auto counter = [](Local<int> n, ResMut<Log> log) { log->values.push_back(++*n); };
  app.add_systems(Update, group(system(counter), system(counter)));
  app.update();
  app.update();
  EXPECT_EQ(app.world().resource<Log>()->values, (std::vector<int>{1, 1, 2, 2}));
}

TEST(SystemParams, OptionalResourcesAreEmptyWhileMissing) {
  App app;
  app.insert_resource(Log{});
  app.add_systems(Update,
                  [](std::optional<Res<Config>> config, std::optional<ResMut<Armor>> armor, ResMut<Log> log) {
                    log->values.push_back(config ? (*config)->level : -1);
                    if (armor) (*armor)->value += 1;
                  });
  app.update();
  app.insert_resource(Config{4});
  app.insert_resource(Armor{});
  app.update();
  EXPECT_EQ(app.world().resource<Log>()->values, (std::vector<int>{-1, 4}));
  EXPECT_EQ(app.world().resource<Armor>()->value, 1);
}

TEST(SystemParams, RemovedComponentsAreSeenOnceByEachReader) {
  App app;
  app.insert_resource(Log{});
  const Entity a = app.world().spawn(Armor{1});
  const Entity b = app.world().spawn(Armor{2});
  app.add_systems(Update, [](RemovedComponents<Armor> removed, ResMut<Log> log) {
    for (Entity e : removed.read()) log->values.push_back(static_cast<int>(e.index));
  });
  app.update();
  app.world().remove<Armor>(a);
  app.world().despawn(b);
  app.update();
  app.update();
  EXPECT_EQ(app.world().resource<Log>()->values,
            (std::vector<int>{static_cast<int>(a.index), static_cast<int>(b.index)}));
}

TEST(SystemParams, ExclusiveSystemsSeeTheWholeWorld) {
  App app;
  app.add_systems(Update, [](World& w, Local<int> runs) {
    ++*runs;
    w.spawn(Armor{*runs});
  });
  app.update();
  app.update();
  EXPECT_EQ(app.world().storage<Armor>().size(), 2u);
}
