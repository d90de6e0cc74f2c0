/*
 * Inserts a ComputeTaskPool built with threads_ unless the world already holds one.
 */
#include "engine/tasks/task_pool_plugin.hpp"

#include "engine/tasks/task_pool.hpp"

namespace engine::tasks {

void TaskPoolPlugin::build(app::App& app) {
  if (!app.world().contains_resource<ComputeTaskPool>()) app.insert_resource(ComputeTaskPool(threads_));
}

}  // namespace engine::tasks
