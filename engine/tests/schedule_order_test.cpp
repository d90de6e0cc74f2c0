/*
 * Runs small systems through an App's Update schedule and checks the order they ran in, which ones
 * a condition held back, and what was reported. Many of the systems append a name to the Trace
 * resource, so its vector after app.update() is the order of execution, while gate_open reads Gate
 * and counts its own calls. Failures reach the tests through an error handler that is set before
 * the first frame. Later tests read declared access from a bare Schedule, try to re-enter a
 * running one, and swap the SystemTimes resource in and out between frames and in the middle of
 * one.
 */
#include "engine/app/app.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_times.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace engine::ecs;
using engine::app::App;
using engine::app::Update;

namespace {
// A system that takes this through ResMut is skipped with an error while the resource is absent,
// so tests insert it before updating unless the skip is what they check.
struct Trace {
  std::vector<std::string> order;
};
// Initialised by position in places, as in Gate{false, 0}, so open has to stay the first member.
struct Gate {
  bool open = true;
  // Counts evaluations of the condition, not systems let through.
  int checks = 0;
};
// An empty tag: the type alone identifies the set, so each VisualsSet{} written below names the
// same one.
struct VisualsSet {};
enum class Phase { input, simulate };

void a(ResMut<Trace> t) { t->order.push_back("a"); }
void b(ResMut<Trace> t) { t->order.push_back("b"); }
void c(ResMut<Trace> t) { t->order.push_back("c"); }
void d(ResMut<Trace> t) { t->order.push_back("d"); }
void e(ResMut<Trace> t) { t->order.push_back("e"); }
bool gate_open(ResMut<Gate> g) {
  // Counted before the answer is returned, so a closed gate leaves a mark too.
  ++g->checks;
  return g->open;
}

// Each call builds its own App, so no system, set or trace leaks from one row into the next. The
// order is returned by value because the App dies with the call.
std::vector<std::string> run_once(const std::function<void(App&)>& setup) {
  App app;
  app.insert_resource(Trace{});
  app.insert_resource(Gate{});
  setup(app);
  app.update();
  return app.world().resource<Trace>()->order;
}
using V = std::vector<std::string>;
}  // namespace

TEST(Schedule, OrderConstraints) {
  struct Row {
    const char* name;
    std::function<void(App&)> setup;
    V expected;
  };
  // Where constraints leave a choice, the expected order falls back to registration. In "after", a
  // must wait for c, so b, the first free system, runs, then c, then a.
  const std::vector<Row> rows = {
      {"registration order", [](App& app) { app.add_systems(Update, group(a, b, c)); }, V{"a", "b", "c"}},
      {"after", [](App& app) { app.add_systems(Update, group(system(a).after(c), b, c)); }, V{"b", "c", "a"}},
      {"before", [](App& app) { app.add_systems(Update, group(a, b, system(c).before(a))); },
       V{"b", "c", "a"}},
      {"chain", [](App& app) { app.add_systems(Update, chain(c, b, a)); }, V{"c", "b", "a"}},
      {"chain of groups", [](App& app) { app.add_systems(Update, chain(group(d, c), group(b, a), e)); },
       V{"d", "c", "b", "a", "e"}},
      {"set ordered after a system",
       [](App& app) {
         // Names c before c is registered and orders a set that has no members yet; the constraint
         // must still hold once both exist.
         app.configure_sets(Update, set(VisualsSet{}).after(c));
         app.add_systems(Update, group(a, b).in_set(VisualsSet{}));
         app.add_systems(Update, c);
       },
       V{"c", "a", "b"}},
      {"system before a set",
       [](App& app) {
         app.add_systems(Update, group(a, b).in_set(VisualsSet{}));
         // Ordering against a set covers all its members: c is registered last, yet runs ahead of
         // both a and b.
         app.add_systems(Update, system(c).before(VisualsSet{}));
       },
       V{"c", "a", "b"}},
      {"enum sets ordered",
       [](App& app) {
         // Enum sets are told apart by value, so two values of one enum can be ordered against
         // each other.
         app.configure_sets(Update, set(Phase::simulate).after(Phase::input));
         app.add_systems(Update, system(a).in_set(Phase::simulate));
         app.add_systems(Update, system(b).in_set(Phase::input));
       },
       V{"b", "a"}},
      {"nested set inherits ordering",
       [](App& app) {
         // a joins only Phase::input, and the constraint against c sits on the enclosing set. If
         // it were not passed down, registration order would give a, c.
         app.configure_sets(Update, set(Phase::input).in_set(VisualsSet{}));
         app.configure_sets(Update, set(VisualsSet{}).after(c));
         app.add_systems(Update, system(a).in_set(Phase::input));
         app.add_systems(Update, c);
       },
       V{"c", "a"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(run_once(row.setup), row.expected);
  }
}

TEST(Schedule, RunConditions) {
  App app;
  app.insert_resource(Trace{});
  app.insert_resource(Gate{});
  app.configure_sets(Update, set(VisualsSet{}).run_if(gate_open));
  app.add_systems(Update, group(a, b, c).in_set(VisualsSet{}));
  app.add_systems(Update, system(d).run_if(gate_open));
  app.update();
  EXPECT_EQ(app.world().resource<Trace>()->order, (V{"a", "b", "c", "d"}));
  // The set's condition ran once for its three systems; d has its own.
  EXPECT_EQ(app.world().resource<Gate>()->checks, 2);
  app.world().resource_mut<Gate>()->open = false;
  app.update();
  // The trace is not cleared between the frames, so these four entries are the first frame's; any
  // system slipping past the closed gate would raise the count.
  EXPECT_EQ(app.world().resource<Trace>()->order.size(), 4u);
}

// A closed gate stops exactly the systems below it, wherever the condition sits, including a
// condition given to a set after the schedule has run.
TEST(Schedule, AClosedGateStopsOnlyWhatItCovers) {
  struct Row {
    const char* name;
    std::function<void(App&)> before_first_frame;
    // A separate step, so that a row can change a schedule that has already been built and run.
    std::function<void(App&)> before_second_frame;
  };
  const Row rows[] = {
      {"on the system", [](App& app) { app.add_systems(Update, chain(a, system(b).run_if(gate_open), c)); },
       [](App&) {}},
      {"on its set",
       [](App& app) {
         app.configure_sets(Update, set(VisualsSet{}).run_if(gate_open));
         app.add_systems(Update, chain(a, system(b).in_set(VisualsSet{}), c));
       },
       [](App&) {}},
      {"on the set its set is in",
       [](App& app) {
         app.configure_sets(Update, set(Phase::input).in_set(VisualsSet{}));
         app.configure_sets(Update, set(VisualsSet{}).run_if(gate_open));
         app.add_systems(Update, chain(a, system(b).in_set(Phase::input), c));
       },
       [](App&) {}},
      {"on its set, after a frame",
       [](App& app) { app.add_systems(Update, chain(a, system(b).in_set(Phase::input), c)); },
       [](App& app) { app.configure_sets(Update, set(Phase::input).run_if(gate_open)); }},
      {"on a system added last that runs between the others",
       [](App& app) {
         app.add_systems(Update, chain(a, c));
         // b is registered third but runs second, so the condition must follow the system itself
         // and not a position in either order; otherwise a or c would be stopped instead.
         app.add_systems(Update, system(b).run_if(gate_open).after(a).before(c));
       },
       [](App&) {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    App app;
    app.insert_resource(Trace{});
    app.insert_resource(Gate{false, 0});
    row.before_first_frame(app);
    app.update();
    // In the row that adds its condition after a frame, b legitimately runs in the first frame, so
    // only the second frame is compared.
    app.world().resource_mut<Trace>()->order.clear();
    row.before_second_frame(app);
    app.update();
    EXPECT_EQ(app.world().resource<Trace>()->order, (V{"a", "c"}));
    // Shows that b is missing because the condition was asked, not because b was never scheduled.
    EXPECT_GT(app.world().resource<Gate>()->checks, 0);
  }
}

TEST(Schedule, CycleIsReportedAndEverySystemStillRuns) {
  App app;
  std::vector<std::string> errors;
  app.set_error_handler([&](const ErrorReport& r) { errors.emplace_back(r.message); });
  app.insert_resource(Trace{});
  // Each waits for the other, so no valid order exists. The schedule falls back to registration
  // order and still runs both.
  app.add_systems(Update, group(system(a).after(b), system(b).after(a)));
  app.update();
  EXPECT_EQ(app.world().resource<Trace>()->order, (V{"a", "b"}));
  // One report for the whole cycle, not one per system. The assertion ends the test here, since
  // errors[0] below needs an element.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("cycle"), std::string::npos);
}

TEST(Schedule, SystemErrorsAreLoggedAndTheFrameGoesOn) {
  App app;
  std::vector<std::string> errors;
  app.set_error_handler([&](const ErrorReport& r) {
    errors.emplace_back(std::string(r.source) + ": " + std::string(r.message));
  });
  app.insert_resource(Trace{});
  // Covers both ways to fail, a returned SystemError and a thrown exception. The chain puts both
  // ahead of a, so a in the trace proves that neither ended the frame.
  app.add_systems(Update,
                  chain(system([]() -> SystemResult { return SystemError{"no save folder"}; }, "write_save"),
                        system([]() { throw std::runtime_error("bad config"); }, "load"), a));
  app.update();
  EXPECT_EQ(app.world().resource<Trace>()->order, (V{"a"}));
  EXPECT_EQ(errors, (V{"write_save: no save folder", "load: bad config"}));
}

TEST(Schedule, MissingResourceSkipsTheSystem) {
  App app;
  std::vector<std::string> errors;
  app.set_error_handler([&](const ErrorReport& r) { errors.emplace_back(r.message); });
  app.add_systems(Update, system(a, "needs_trace"));
  app.update();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("needs_trace did not run"), std::string::npos);
  // The same registered system runs once its resource exists, so a skip lasts for that run only
  // and does not disable the system.
  app.insert_resource(Trace{});
  app.update();
  EXPECT_EQ(app.world().resource<Trace>()->order, (V{"a"}));
}

TEST(Schedule, DeclaredAccessComesFromParameters) {
  Schedule s(Update);
  // Holds neither Trace nor Gate: access is worked out from parameter types when the schedule is
  // built, without running anything.
  World w;
  s.add_systems(group(
      a, [](Res<Gate>, Commands) {}, [](World&) {}));
  s.build(w);
  const auto systems = s.systems_in_order();
  ASSERT_EQ(systems.size(), 3u);
  EXPECT_EQ(systems[0]->meta().access.resource_writes(), std::vector<TypeId>{type_id<Trace>()});
  EXPECT_EQ(systems[1]->meta().access.resource_reads(), std::vector<TypeId>{type_id<Gate>()});
  EXPECT_TRUE(systems[1]->meta().access.deferred());
  EXPECT_TRUE(systems[2]->meta().access.exclusive());
  // Writing Trace and reading Gate touch different resources, and deferred Commands add no
  // conflict. The World& system conflicts with a although it names no resource.
  EXPECT_FALSE(systems[0]->meta().access.conflicts_with(systems[1]->meta().access));
  EXPECT_TRUE(systems[0]->meta().access.conflicts_with(systems[2]->meta().access));
}

TEST(Schedule, RunningScheduleIsNotEnteredAgain) {
  App app;
  std::vector<std::string> errors;
  app.set_error_handler([&](const ErrorReport& r) { errors.emplace_back(r.message); });
  // Starts as true so that the test also fails if the system never runs.
  bool reentered = true;
  app.add_systems(Update, [&](World& w) { reentered = w.run_schedule(Update); });
  app.update();
  EXPECT_FALSE(reentered);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("already running"), std::string::npos);
}

TEST(Schedule, SystemTimesCountEachSystemThatRanWhileTheResourceWasThere) {
  App app;
  app.insert_resource(Trace{});
  app.insert_resource(Gate{false});
  app.add_systems(Update, chain(system(a, "a"), system(b, "b").run_if(gate_open), system(c, "c")));
  app.update();  // not timed
  app.insert_resource(SystemTimes{});
  app.update();
  app.update();
  const auto& by = app.world().resource<SystemTimes>()->by_system;
  EXPECT_EQ(by.at("a").runs, 2u);
  EXPECT_EQ(by.at("c").runs, 2u);
  // A system this small may measure as zero, so only the lower bound is checked.
  EXPECT_GE(by.at("a").ms, 0.0);
  EXPECT_FALSE(by.contains("b"));  // its condition kept it from running
}

// The way a benchmark reads the times: take them out, put fresh ones in, run on.
TEST(Schedule, TimesTakenBetweenFramesStartAgainFromNothing) {
  App app;
  app.insert_resource(Trace{});
  app.add_systems(Update, chain(system(a, "a"), system(b, "b")));
  app.insert_resource(SystemTimes{});
  app.update();
  app.update();
  const auto first = app.world().remove_resource<SystemTimes>();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->by_system.at("a").runs, 2u);
  // The next run must be counted here from zero: one more frame gives 1, where carrying the old
  // count on would give 3.
  app.insert_resource(SystemTimes{});
  app.update();
  const auto& by = app.world().resource<SystemTimes>()->by_system;
  ASSERT_TRUE(by.contains("a") && by.contains("b"));
  EXPECT_EQ(by.at("a").runs, 1u);
  EXPECT_EQ(by.at("b").runs, 1u);
}

TEST(Schedule, ASystemThatTakesTheTimesAwayEndsTheTiming) {
  App app;
  app.insert_resource(Trace{});
  // a is counted in the first resource and that count goes away with it; b runs while there is
  // none; c is counted in the new one. Neither "stop" nor "start" may appear, although each runs
  // with the resource present on one side of it.
  app.add_systems(Update, chain(system(a, "a"), system([](World& w) { w.remove_resource<SystemTimes>(); }, "stop"),
                                system(b, "b"), system([](World& w) { w.insert_resource(SystemTimes{}); }, "start"),
                                system(c, "c")));
  app.insert_resource(SystemTimes{});
  app.update();
  const auto& by = app.world().resource<SystemTimes>()->by_system;
  EXPECT_EQ(app.world().resource<Trace>()->order, (V{"a", "b", "c"}));
  EXPECT_EQ(by.size(), 1u);  // only what ran after the fresh one came
  EXPECT_EQ(by.at("c").runs, 1u);
}
