/*
 * Adds the time, task pool and transform plugins, plus a frame counter raised by one in Last, so
 * earlier schedules see the count from before the current frame's increment.
 */
#include "engine/app/headless.hpp"

#include "engine/tasks/task_pool_plugin.hpp"
#include "engine/time/time_plugin.hpp"
#include "engine/transform/transform_plugin.hpp"

namespace engine::app {
namespace {
void count_frame(ecs::ResMut<FrameCount> count) { ++count->value; }
}  // namespace

void HeadlessPlugins::build(App& app) {
  app.add_plugins(time::TimePlugin{}, tasks::TaskPoolPlugin{}, transform::TransformPlugin{});
  app.init_resource<FrameCount>();
  app.add_systems(Last, ecs::system(&count_frame, "count_frame"));
}

}  // namespace engine::app
