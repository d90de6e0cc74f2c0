/*
 * Builds small apps, drives them by update or run, and checks what the systems left in resources.
 * The order of frames is read from Trace, a list that every system appends to, so one comparison
 * shows both order and repeats. The run tests look instead at the exit value and the number of
 * frames.
 */
#include "engine/app/app.hpp"
#include "engine/app/headless.hpp"
#include "engine/ecs/message_param.hpp"
#include "engine/ecs/schedule.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine::ecs;
using namespace engine::app;

namespace {
struct Trace {
  std::vector<std::string> lines;
};

class TracePlugin final : public Plugin {
 public:
  void build(App& app) override {
    app.init_resource<Trace>();
    app.add_systems(Startup, [](ResMut<Trace> t) { t->lines.push_back("startup"); });
    for (const auto& label : {First, PreUpdate, StateTransition, Update, PostUpdate, Last}) {
      // The label's kind is captured by value, so each schedule's system writes its own name after
      // the loop has ended.
      app.add_systems(label, system([kind = label.kind](ResMut<Trace> t) { t->lines.emplace_back(kind); }));
    }
  }
  void finish(App& app) override { app.world().resource_mut<Trace>()->lines.push_back("finish"); }
};
}  // namespace

TEST(App, FrameRunsTheSchedulesInOrderAndStartupOnce) {
  App app;
  app.add_plugins(TracePlugin{}, TracePlugin{});  // the second is refused
  app.update();
  app.update();
  const std::vector<std::string> expected = {
      "finish", "startup", "First",     "PreUpdate",       "StateTransition", "Update",     "PostUpdate",
      "Last",   "First",   "PreUpdate", "StateTransition", "Update",          "PostUpdate", "Last"};
  EXPECT_EQ(app.world().resource<Trace>()->lines, expected);
  EXPECT_TRUE(app.is_plugin_added<TracePlugin>());
}

TEST(App, RunStopsWhenASystemAsksToExit) {
  App app;
  app.add_plugins(HeadlessPlugins{});
  app.add_systems(Update, [](Res<FrameCount> frames, MessageWriter<AppExit> exit) {
    // The exit is asked for while the count reads 2, yet it ends at 3: the frame that asks is
    // still completed and counted.
    if (frames->value == 2) exit.write(AppExit::error(3));
  });
  const AppExit result = app.run();
  EXPECT_EQ(result.code, 3);
  EXPECT_EQ(app.world().resource<FrameCount>()->value, 3u);
}

TEST(App, RunnerCanBeReplaced) {
  App app;
  int frames = 0;
  app.add_plugins([&](App& a) {
    a.set_runner([&](App& self) {
      for (int i = 0; i < 5; ++i) {
        self.update();
        ++frames;
      }
      return AppExit::success();
    });
  });
  EXPECT_TRUE(app.run().is_success());
  EXPECT_EQ(frames, 5);
}

TEST(App, CustomScheduleJoinsTheFrame) {
  App app;
  app.init_resource<Trace>();
  constexpr ScheduleLabel Render{"Render"};
  app.add_schedule_after(Last, Render);
  // Added before the system in Last, so the expected order can only come from where the schedule
  // was placed, not from the order of these calls.
  app.add_systems(Render, [](ResMut<Trace> t) { t->lines.push_back("render"); });
  app.add_systems(Last, [](ResMut<Trace> t) { t->lines.push_back("last"); });
  app.update();
  EXPECT_EQ(app.world().resource<Trace>()->lines, (std::vector<std::string>{"last", "render"}));
}
