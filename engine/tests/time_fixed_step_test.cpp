/*
 * Checks how frame time becomes fixed steps. Each frame's manual duration goes to the real clock
 * in full, then to the virtual clock after pause, speed and cap, and the virtual delta pays for
 * runs of FixedUpdate. A counting system in that schedule records the steps, and the tests compare
 * counts before and after a number of frames. One frame has to run first wherever exact counts
 * matter, as it only starts the clocks.
 */
#include "engine/app/app.hpp"
#include "engine/app/headless.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/time/time.hpp"
#include "engine/time/time_plugin.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace engine::ecs;
using namespace engine::app;
using namespace engine::time;

namespace {
struct Steps {
  int count = 0;
  std::vector<double> fixed_deltas;
};

// A headless app stepping frames of 1/60 s with a 1/60 s fixed step.
struct Fixture {
  App app;
  Fixture() {
    app.add_plugins(HeadlessPlugins{});
    // A set duration per frame keeps the counts independent of how fast the machine runs.
    app.insert_resource(TimeUpdateStrategy::manual_duration(seconds(1.0 / 60)));
    app.world().resource_mut<FixedTime>()->set_timestep_hz(60);
    app.insert_resource(Steps{});
    app.add_systems(FixedUpdate, [](ResMut<Steps> s, Res<Time> t) {
      ++s->count;
      s->fixed_deltas.push_back(t->delta_secs_f64());
    });
  }
  // Returns only the steps added by these frames, so earlier updates do not disturb the count.
  int steps_in(int frames) {
    const int before = app.world().resource<Steps>()->count;
    for (int i = 0; i < frames; ++i) app.update();
    return app.world().resource<Steps>()->count - before;
  }
  Mut<VirtualTime> clock() { return app.world().resource_mut<VirtualTime>(); }
};
}  // namespace

TEST(FixedStep, StepsPerFrameFollowTheGameSpeed) {
  struct Row {
    double speed;
    bool paused;
    int steps_in_ten_frames;
  };
  // At speed 4, ten frames bring 40/60 s and so 40 steps; at 0.5 a step is due every second frame,
  // giving 5.
  for (const Row row :
       {Row{1, false, 10}, Row{2, false, 20}, Row{4, false, 40}, Row{1, true, 0}, Row{0.5, false, 5}}) {
    SCOPED_TRACE(row.speed);
    Fixture f;
    f.app.update();  // the first frame has no delta yet
    f.clock()->set_relative_speed(row.speed);
    if (row.paused) f.clock()->pause();
    EXPECT_EQ(f.steps_in(10), row.steps_in_ten_frames);
  }
}

TEST(FixedStep, InsideFixedUpdateTimeIsTheFixedClock) {
  Fixture f;
  f.steps_in(3);
  for (double d : f.app.world().resource<Steps>()->fixed_deltas) EXPECT_NEAR(d, 1.0 / 60, 1e-9);
  // Back in the frame, Time is the virtual clock again.
  EXPECT_EQ(f.app.world().resource<Time>()->delta(), f.app.world().resource<VirtualTime>()->delta());
}

TEST(FixedStep, LongFrameIsCapped) {
  Fixture f;
  f.app.update();
  f.app.world().resource_mut<TimeUpdateStrategy>()->manual = seconds(5.0);
  const auto step = f.app.world().resource<FixedTime>()->timestep();
  // Divided from the stored timestep instead of written as 15: 250 ms is almost exactly fifteen
  // steps of 1/60 s, so the step's rounding can tip the whole number.
  EXPECT_EQ(f.steps_in(1), VirtualTime::default_max_delta / step);  // 250 ms' worth, not 5 s
  EXPECT_EQ(f.app.world().resource<RealTime>()->delta(), seconds(5.0));
  EXPECT_EQ(f.app.world().resource<VirtualTime>()->delta(), VirtualTime::default_max_delta);
}

TEST(FixedStep, PauseStopsVirtualTimeButNotRealTime) {
  Fixture f;
  f.app.update();
  f.clock()->pause();
  f.steps_in(5);
  EXPECT_EQ(f.app.world().resource<VirtualTime>()->delta().count(), 0);
  EXPECT_EQ(f.app.world().resource<RealTime>()->delta(), seconds(1.0 / 60));
  f.clock()->unpause();
  // One step and not six: the five paused frames are not made up for later.
  EXPECT_EQ(f.steps_in(1), 1);
}

TEST(FixedStep, BadSpeedsAndStepsAreIgnored) {
  VirtualTime v;
  v.set_relative_speed(-1);
  // NaN needs its own case, because every ordered comparison with it is false and a plain test for
  // negative values would let it in.
  v.set_relative_speed(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(v.relative_speed(), 1.0);
  FixedTime fixed;
  // No number of zero-length steps could use up a frame's time, so the setter keeps the old value.
  fixed.set_timestep(Duration{0});
  EXPECT_EQ(fixed.timestep(), FixedTime::default_timestep);
}
