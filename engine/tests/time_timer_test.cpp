/*
 * Checks Timer by ticking it with chosen durations, so no clock or app is involved. The table
 * covers what one tick or a series leaves behind in both modes; the second test follows a single
 * timer through pause, resume and reset.
 */
#include "engine/time/time.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace engine::time;

TEST(Timer, TicksTable) {
  struct Row {
    const char* name;
    TimerMode mode;
    double duration;
    std::vector<double> ticks;
    bool finished, just_finished;
    unsigned times;
    double elapsed;
  };
  // The flags and the count describe the last tick alone. A once timer stops at its duration,
  // while a repeating one keeps the remainder: 1.75 s over 0.5 s finishes three times and leaves
  // 0.25.
  const std::vector<Row> rows = {
      {"once, not yet", TimerMode::once, 1.0, {0.5}, false, false, 0, 0.5},
      {"once, exactly", TimerMode::once, 1.0, {0.5, 0.5}, true, true, 1, 1.0},
      {"once, stays finished", TimerMode::once, 1.0, {1.5, 0.5}, true, false, 0, 1.0},
      {"repeating wraps", TimerMode::repeating, 1.0, {1.25}, true, true, 1, 0.25},
      {"repeating counts several", TimerMode::repeating, 0.5, {1.75}, true, true, 3, 0.25},
      {"repeating not finished after wrap", TimerMode::repeating, 1.0, {1.25, 0.25}, false, false, 0, 0.5},
      {"zero repeating finishes once per tick", TimerMode::repeating, 0.0, {0.1}, true, true, 1, 0.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Timer t = Timer::from_seconds(row.duration, row.mode);
    for (double d : row.ticks) t.tick(seconds(d));
    EXPECT_EQ(t.finished(), row.finished);
    EXPECT_EQ(t.just_finished(), row.just_finished);
    EXPECT_EQ(t.times_finished_this_tick(), row.times);
    EXPECT_NEAR(t.elapsed_secs(), row.elapsed, 1e-6);
  }
}

TEST(Timer, PauseResetAndFraction) {
  Timer t = Timer::from_seconds(2.0, TimerMode::once);
  t.tick(seconds(0.5));
  EXPECT_FLOAT_EQ(t.fraction(), 0.25f);
  EXPECT_FLOAT_EQ(t.remaining_secs(), 1.5f);
  t.pause();
  // This tick must be dropped whole, so that the later 1.5 s adds to 0.5 and finishes at exactly
  // 2.0.
  t.tick(seconds(5));
  EXPECT_FALSE(t.finished());
  t.unpause();
  t.tick(seconds(1.5));
  EXPECT_TRUE(t.just_finished());
  t.reset();
  EXPECT_FALSE(t.finished());
  EXPECT_EQ(t.elapsed().count(), 0);
  // A Timer built without a duration reads as fully elapsed before any tick.
  EXPECT_FLOAT_EQ(Timer().fraction(), 1.0f);
}
