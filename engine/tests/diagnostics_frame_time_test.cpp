/*
 * Checks the frame time record, first fed by hand and then by its plugin in an app whose clock
 * steps by a fixed amount.
 */
#include "engine/app/app.hpp"
#include "engine/app/headless.hpp"
#include "engine/diagnostics/frame_time.hpp"
#include "engine/time/time.hpp"

#include <gtest/gtest.h>

using namespace engine::diagnostics;

TEST(FrameTimeDiagnostics, HistoryIsCappedAndSmoothingFollowsTheFactor) {
  FrameTimeDiagnostics d(120, 2.0 / 121.0);
  EXPECT_EQ(d.fps(), 0.0);
  d.add_frame(1.0 / 50);
  EXPECT_NEAR(d.fps(), 50, 1e-9);
  d.add_frame(1.0 / 100);
  // The first frame sets the value outright; later ones move it by the factor's share of the
  // difference: 50 + 2/121 × (100 - 50), about 50.83.
  EXPECT_NEAR(d.fps(), 50 + (2.0 / 121.0) * 50, 1e-9);
  for (int i = 0; i < 300; ++i) d.add_frame(1.0 / 60);
  EXPECT_EQ(d.history_ms().size(), 120u);
  EXPECT_NEAR(d.fps_average(), 60, 1e-6);
  EXPECT_NEAR(d.fps(), 60, 0.1);
  // Frames of zero or negative length are ignored, so the count stays at 2 + 300 = 302.
  d.add_frame(0.0);
  d.add_frame(-1);
  EXPECT_EQ(d.frame_count(), 302u);
}

TEST(FrameTimeDiagnostics, PluginRecordsRealFrameTimes) {
  engine::app::App app;
  app.add_plugins(engine::app::HeadlessPlugins{}, FrameTimeDiagnosticsPlugin{});
  app.insert_resource(engine::time::TimeUpdateStrategy::manual_duration(engine::time::seconds(0.025)));
  for (int i = 0; i < 4; ++i) app.update();
  const auto* d = app.world().resource<FrameTimeDiagnostics>();
  // Steps of 0.025 s are 40 frames a second.
  EXPECT_NEAR(d->fps(), 40, 1e-6);
  EXPECT_EQ(d->frame_count(), 4u);
}
