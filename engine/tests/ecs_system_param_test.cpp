#include "engine/app/app.hpp"
#include "engine/ecs/message_param.hpp"
#include "engine/ecs/schedule.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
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

namespace {
struct Pose {
  float x = 0;
};
struct Shell {};
struct Spark {};

template <class F>
std::string conflict_of(F f) {
  World world;
  auto system = make_system(std::move(f));
  system->initialize(world);
  return system->meta().conflict;
}
}  // namespace

// Two parameters may reach one component of one entity only if no filter keeps them apart: one
// needing a component the other excludes is the only proof, since an entity can hold any markers.
TEST(SystemParams, ParametersThatCanReachOneComponentAreReported) {
  struct Row {
    const char* name;
    std::string conflict;
    bool reported;
  };
  const Row rows[] = {
      {"a writer and a reader", conflict_of([](Query<Pose&>, Query<const Pose&>) {}), true},
      {"two writers with different markers", conflict_of([](Query<Pose&, With<Shell>>, Query<Pose&, With<Spark>>) {}),
       true},
      {"an optional marker against its exclusion",
       conflict_of([](Query<Pose&, Optional<const Shell&>>, Query<Pose&, Without<Shell>>) {}), true},
      {"one query writing and reading", conflict_of([](Query<Pose&, const Pose&>) {}), true},
      {"a reader of the excluded marker",
       conflict_of([](Query<Pose&, const Shell&>, Query<const Pose&, Without<Shell>>) {}), false},
      {"the exclusion first", conflict_of([](Query<Pose&, Without<Spark>>, Query<Pose&, With<Spark>>) {}), false},
      {"each excluding the other's marker",
       conflict_of([](Query<Pose&, const Shell&, Without<Spark>>, Query<Pose&, Spark&, Without<Shell>>) {}), false},
      {"a changed marker against its exclusion",
       conflict_of([](Query<Pose&, Changed<Shell>>, Query<Pose&, Without<Shell>>) {}), false},
      {"two readers", conflict_of([](Query<const Pose&>, Query<const Pose&, With<Shell>>) {}), false},
      {"a writer filtered by its own changes", conflict_of([](Query<Pose&, Changed<Pose>>) {}), false},
      {"a writer and the removals", conflict_of([](Query<Pose&>, RemovedComponents<Pose>) {}), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.reported) {
      EXPECT_NE(row.conflict.find("Pose"), std::string::npos) << row.conflict;
    } else {
      EXPECT_EQ(row.conflict, "");
    }
  }
}
