/*
 * Drives a Screen state through whole frames and checks when its enter and exit schedules run
 * relative to PreUpdate, Update and the fixed step. A request is written to NextState and takes
 * effect during the next app.update(), after PreUpdate; State then holds the new value for run
 * conditions and readers. Fixture logs each schedule as a line, so a frame's log shows both what
 * ran and in which order.
 */
#include "engine/app/app.hpp"
#include "engine/app/headless.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/state.hpp"
#include "engine/time/time.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine::ecs;
using namespace engine::app;

namespace {
enum class Screen { menu, play, paused };
struct Trace {
  std::vector<std::string> lines;
};

struct Fixture {
  App app;
  // The initial state is entered during the first frame, so tests about later transitions call
  // frame() once to get that out of the way.
  Fixture() {
    app.insert_resource(Trace{});
    app.init_state(Screen::menu);
    app.add_systems(OnEnter(Screen::menu), [](ResMut<Trace> t) { t->lines.push_back("enter menu"); });
    app.add_systems(OnExit(Screen::menu), [](ResMut<Trace> t) { t->lines.push_back("exit menu"); });
    app.add_systems(OnEnter(Screen::play), [](ResMut<Trace> t) { t->lines.push_back("enter play"); });
    app.add_systems(OnExit(Screen::play), [](ResMut<Trace> t) { t->lines.push_back("exit play"); });
    app.add_systems(PreUpdate, [](ResMut<Trace> t) { t->lines.push_back("pre"); });
    app.add_systems(Update, system([](ResMut<Trace> t) {
                              t->lines.push_back("playing");
                            }).run_if(in_state(Screen::play)));
  }
  std::vector<std::string> frame() {
    // Cleared first, so the returned copy holds the lines of this frame alone.
    app.world().resource_mut<Trace>()->lines.clear();
    app.update();
    return app.world().resource<Trace>()->lines;
  }
  void request(Screen s) { app.world().resource_mut<NextState<Screen>>()->set(s); }
  Screen current() { return app.world().resource<State<Screen>>()->get(); }
};
using V = std::vector<std::string>;
}  // namespace

TEST(States, InitialStateIsEnteredInTheFirstFrameAfterPreUpdate) {
  Fixture f;
  EXPECT_EQ(f.frame(), (V{"pre", "enter menu"}));
  EXPECT_EQ(f.frame(), (V{"pre"}));
}

TEST(States, TransitionRunsExitThenEnterOnce) {
  Fixture f;
  f.frame();
  f.request(Screen::play);
  // "playing" already shows in the frame of the change, because Update's condition is evaluated
  // after the transition.
  EXPECT_EQ(f.frame(), (V{"pre", "exit menu", "enter play", "playing"}));
  EXPECT_EQ(f.current(), Screen::play);
  EXPECT_EQ(f.frame(), (V{"pre", "playing"}));
}

TEST(States, RequestForTheCurrentStateDoesNothing) {
  Fixture f;
  f.frame();
  f.request(Screen::menu);
  EXPECT_EQ(f.frame(), (V{"pre"}));
}

TEST(States, LastRequestOfAFrameWinsAndUnknownSchedulesAreFine) {
  Fixture f;
  f.frame();
  f.request(Screen::play);
  // Replaces the pending request: play is neither entered nor exited, while menu is still exited
  // although paused has no schedules.
  f.request(Screen::paused);  // no OnEnter(paused) registered
  EXPECT_EQ(f.frame(), (V{"pre", "exit menu"}));
  EXPECT_EQ(f.current(), Screen::paused);
}

TEST(States, AChangeCountsAsChangedForReaders) {
  Fixture f;
  int changes = 0;
  f.app.add_systems(Update, [&](Res<State<Screen>> s) { changes += s.is_changed() ? 1 : 0; });
  f.frame();  // first run sees the new resource
  f.frame();
  // Two frames, one change: the second run must not see the insertion again.
  EXPECT_EQ(changes, 1);
  f.request(Screen::play);
  f.frame();
  f.frame();
  EXPECT_EQ(changes, 2);
}

TEST(States, TransitionHappensBeforeTheFixedStep) {
  App app;
  app.add_plugins(HeadlessPlugins{});
  // Frame length and fixed timestep are both a sixtieth of a second, so a frame brings one step's
  // worth of time.
  app.insert_resource(engine::time::TimeUpdateStrategy::manual_duration(engine::time::seconds(1.0 / 60)));
  app.world().resource_mut<engine::time::FixedTime>()->set_timestep_hz(60);
  app.insert_resource(Trace{});
  app.init_state(Screen::menu);
  app.add_systems(OnEnter(Screen::play), [](ResMut<Trace> t) { t->lines.push_back("enter play"); });
  app.add_systems(FixedUpdate,
                  system([](ResMut<Trace> t) { t->lines.push_back("step"); }).run_if(in_state(Screen::play)));
  app.update();
  app.world().resource_mut<NextState<Screen>>()->set(Screen::play);
  app.update();
  // If the fixed step came before the transition, its condition would still see menu and "step"
  // would be missing.
  EXPECT_EQ(app.world().resource<Trace>()->lines, (V{"enter play", "step"}));
}
