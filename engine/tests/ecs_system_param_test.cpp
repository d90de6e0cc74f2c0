/*
 * Checks the parameters a system can declare: what each one delivers, what it remembers between
 * runs, and which combinations are reported as conflicts. The earlier tests add systems to an App,
 * call update() once per frame and compare what the systems recorded in a resource. The conflict
 * test needs no App: it initializes a system against an empty world and reads the conflict text
 * from its metadata.
 */
#include "engine/app/app.hpp"
#include "engine/ecs/message_param.hpp"
#include "engine/ecs/schedule.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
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

// Both systems come from the same lambda, yet each must own its counter: 1, 1 in the first frame
// and 2, 2 in the second. A shared counter would give 1, 2, 3, 4. The two values of a frame are
// equal, so the order within the group does not matter.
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
                    // -1 marks a frame without Config. The first update logs it and leaves Armor
                    // alone; the second logs 4 and raises the new Armor from 0 to 1.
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

namespace {
struct Ping {};
struct Seen {
  std::vector<std::string> lines;
};
// Each N makes a distinct type, and so a separate resource. That lets one pack expansion add
// hundreds of resources to the world.
template <int N>
struct Filler {
  int value = N;
};
template <int... N>
void insert_fillers(engine::ecs::World& w, std::integer_sequence<int, N...>) {
  (w.insert_resource(Filler<N>{}), ...);
}
}  // namespace

// Resource parameters keep where their resources are between runs: what they see and mark must
// follow a resource replaced, removed, inserted again, or moved by others coming, frame by frame.
TEST(SystemParams, ResourceParametersFollowTheirResourcesBetweenRuns) {
  App app;
  app.insert_resource(Seen{});
  app.insert_resource(Config{1});
  app.insert_resource(Armor{10});
  app.add_message<Ping>();
  // Requires Config and Armor, so it is skipped in a frame where Config is missing: no line, no
  // increment, and the pings stay unread. Otherwise it logs the state it finds, clears its pings
  // and raises Armor by 1.
  auto needs_all = [](Res<Config> config, ResMut<Armor> armor, MessageReader<Ping> pings, ResMut<Seen> seen) {
    seen->lines.push_back("c" + std::to_string(config->level) + " a" + std::to_string(armor->value) + " p" +
                          std::to_string(pings.size()));
    pings.clear();
    armor->value += 1;
  };
  // Runs in each frame, since what may be missing is optional. The star means that Armor changed
  // since this system last ran, and the ping written here is what needs_all counts in a later
  // frame.
  auto takes_what_is_there = [](std::optional<Res<Config>> config, std::optional<ResMut<Armor>> armor,
                                MessageWriter<Ping> pings, ResMut<Seen> seen) {
    seen->lines.push_back(
        std::string("o") + (config ? std::to_string((*config)->level) : "-") + " " +
        (armor ? std::to_string(armor->get().value) + (armor->is_changed() ? "*" : "") : "-"));
    pings.write(Ping{});
  };
  // The chain fixes the order: needs_all logs Armor before its increment and the second system
  // logs it after, as in a10 followed by 11*.
  app.add_systems(Update, chain(system(needs_all), system(takes_what_is_there)));
  std::vector<std::string> errors;
  app.set_error_handler([&](const ErrorReport& r) { errors.emplace_back(r.message); });

  engine::ecs::World& w = app.world();
  // Each row acts on the world between two updates and lists the lines that the next frame must
  // log. The rows share one app, so Armor and the pings carry over and the order of rows matters.
  // In "removed", needs_all is skipped, so Armor stays at 12 without a star. In "back" the count
  // is p1 and not p2, because the unread ping from two frames earlier has been dropped by then.
  const struct {
    const char* step;
    std::function<void()> act;
    std::vector<std::string> lines;
  } frames[] = {
      {"first", [] {}, {"c1 a10 p0", "o1 11*"}},
      {"replaced", [&] { w.insert_resource(Config{2}); }, {"c2 a11 p1", "o2 12*"}},
      {"removed", [&] { w.remove_resource<Config>(); }, {"o- 12"}},
      {"back", [&] { w.insert_resource(Config{3}); }, {"c3 a12 p1", "o3 13*"}},
      {"others came",
       [&] { insert_fillers(w, std::make_integer_sequence<int, 300>{}); },
       {"c3 a13 p1", "o3 14*"}},
      {"written over", [&] { w.insert_resource(Armor{20}); }, {"c3 a20 p1", "o3 21*"}},
      {"gone and back",
       [&] {
         w.remove_resource<Armor>();
         w.insert_resource(Armor{30});
       },
       {"c3 a30 p1", "o3 31*"}},
      {"still", [] {}, {"c3 a31 p1", "o3 32*"}},
  };
  for (const auto& f : frames) {
    SCOPED_TRACE(f.step);
    f.act();
    // Seen is emptied after the action and before the update, so that each comparison covers one
    // frame.
    w.resource_mut<Seen>()->lines.clear();
    app.update();
    EXPECT_EQ(w.resource<Seen>()->lines, f.lines);
  }
  // Armor also goes away in "gone and back", but it returns before the update, so no system misses
  // it.
  EXPECT_EQ(errors.size(), 1u);  // the removed Config, reported once
}

TEST(SystemParams, RemovedComponentsAreSeenOnceByEachReader) {
  App app;
  app.insert_resource(Log{});
  const Entity a = app.world().spawn(Armor{1});
  const Entity b = app.world().spawn(Armor{2});
  app.add_systems(Update, [](RemovedComponents<Armor> removed, ResMut<Log> log) {
    for (Entity e : removed.read()) log->values.push_back(static_cast<int>(e.index));
  });
  // This update comes before the removals, so the reader has already run once when they happen.
  // The next one must deliver both, and the last one must add nothing.
  app.update();
  // One entity loses its component and the other is despawned. Both count as removals and are read
  // in the order they happened.
  app.world().remove<Armor>(a);
  app.world().despawn(b);
  app.update();
  app.update();
  EXPECT_EQ(app.world().resource<Log>()->values,
            (std::vector<int>{static_cast<int>(a.index), static_cast<int>(b.index)}));
}

TEST(SystemParams, ExclusiveSystemsSeeTheWholeWorld) {
  App app;
  // A World& parameter spawns directly, without Commands, and can stand beside a Local. Two runs
  // leave two Armor components.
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

// Initializes the system without running it and returns the conflict text found from its parameter
// types. The text is empty when the parameters can coexist, so the lambdas passed in need no body.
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
  // In the optional case an entity without Shell matches both queries, so Optional proves nothing.
  // A plain const Shell& or Changed<Shell> does require the component, so Without<Shell> on the
  // other side keeps the two apart. Two readers need no such proof, because neither of them
  // writes.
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
      // The report must name the component in conflict, not merely be non-empty.
      EXPECT_NE(row.conflict.find("Pose"), std::string::npos) << row.conflict;
    } else {
      EXPECT_EQ(row.conflict, "");
    }
  }
}
