/*
 * Runs small systems through App::update() and checks when, and in what order, the Commands they
 * queue reach the world. Results are collected in a Log resource or an error list, or read
 * straight from the world after the update. Ordering two systems with after or chain puts an apply
 * point between them, so the later one sees what the earlier one queued within the same frame.
 */
#include "engine/app/app.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/schedule.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine::ecs;
using engine::app::App;
using engine::app::Update;

namespace {
struct Log {
  std::vector<std::string> lines;
};
struct Unit {
  int id = 0;
};
struct Flag {};

void spawn_two(Commands cmds) {
  cmds.spawn(Unit{1});
  cmds.spawn(Unit{2}, Flag{});
}
void count_units(Query<const Unit&> q, ResMut<Log> log) {
  log->lines.push_back("units " + std::to_string(q.count()));
}
}  // namespace

TEST(Commands, SpawnIsVisibleToSystemsAfterTheApplyPoint) {
  App app;
  app.insert_resource(Log{});
  // count_units is registered first but ordered after: it sees the spawns in the same frame.
  app.add_systems(Update, system(count_units).after(spawn_two));
  app.add_systems(Update, spawn_two);
  app.update();
  EXPECT_EQ(app.world().resource<Log>()->lines, (std::vector<std::string>{"units 2"}));
}

TEST(Commands, AppliedInQueueOrder) {
  App app;
  app.insert_resource(Log{});
  app.add_systems(Update,
                  chain(
                      [](Commands cmds) {
                        // The id is known while the spawn is still queued, so later commands of
                        // the same system can target the entity.
                        Entity e = cmds.spawn(Unit{1}).id();
                        cmds.entity(e).insert(Unit{2});
                        cmds.entity(e).remove<Unit>();
                        // Applied in queue order, the Unit goes through 1, 2, absent and 3. Were
                        // the removal applied last, the query below would find no Unit.
                        cmds.entity(e).insert(Unit{3}, Flag{});
                        // Runs when the queue is applied, before the second system starts, which
                        // is why "custom" is the first line of the log.
                        cmds.queue([](World& w) { w.resource_mut<Log>()->lines.push_back("custom"); });
                      },
                      [](Query<const Unit&, With<Flag>> q, ResMut<Log> log) {
                        for (const Unit& u : q) log->lines.push_back("unit " + std::to_string(u.id));
                      }));
  app.update();
  EXPECT_EQ(app.world().resource<Log>()->lines, (std::vector<std::string>{"custom", "unit 3"}));
}

TEST(Commands, ChainedSystemsSeeEachOthersCommands) {
  App app;
  app.insert_resource(Log{});
  // The value crosses two apply points: the resource holds 5, then an entity gets 5 + 1 = 6. The
  // query reports just 6, since the Unit kept as a resource belongs to no entity.
  app.add_systems(Update, chain([](Commands c) { c.insert_resource(Unit{5}); },
                                [](Res<Unit> u, Commands c) { c.spawn(Unit{u->id + 1}); },
                                [](Query<const Unit&> q, ResMut<Log> log) {
                                  for (const Unit& u : q) log->lines.push_back(std::to_string(u.id));
                                }));
  app.update();
  EXPECT_EQ(app.world().resource<Log>()->lines, (std::vector<std::string>{"6"}));
}

TEST(Commands, ReservedIdIsUsableAtOnce) {
  App app;
  app.insert_resource(Log{});
  Entity reserved;
  app.add_systems(Update, [&](Commands c) {
    // A default Entity is the placeholder, so the guard holds until the first spawn stores a real
    // id.
    if (reserved.is_placeholder()) reserved = c.spawn_empty().id();
  });
  app.update();
  EXPECT_TRUE(app.world().contains(reserved));
}

TEST(Commands, FailingCommandsAreReportedAndTheRestApply) {
  App app;
  std::vector<std::string> errors;
  app.set_error_handler([&](const ErrorReport& r) { errors.emplace_back(r.message); });
  const Entity gone = app.world().spawn();
  app.world().despawn(gone);
  // Three of the four commands fail, in this order: insert on a despawned entity, a thrown
  // exception, despawn of the same entity. Unit{9} comes last to prove that failures do not stop
  // the queue, and a storage size of 1 proves that Unit{1} was not stored.
  app.add_systems(Update, [gone](Commands c) {
    c.entity(gone).insert(Unit{1});
    c.queue([](World&) { throw std::runtime_error("broken command"); });
    c.entity(gone).despawn();
    c.spawn(Unit{9});
  });
  app.update();
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find("does not exist"), std::string::npos);
  EXPECT_EQ(errors[1], "broken command");
  EXPECT_EQ(app.world().storage<Unit>().size(), 1u);
}
