#pragma once
// Everything a game system or plugin usually needs: `using namespace engine::prelude;`.
#include "engine/app/app.hpp"
#include "engine/app/headless.hpp"
#include "engine/diagnostics/frame_time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/system.hpp"
#include "engine/ecs/world.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/log.hpp"
#include "engine/tasks/scope.hpp"
#include "engine/tasks/task_pool.hpp"
#include "engine/time/time.hpp"
#include "engine/time/time_plugin.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/transform_plugin.hpp"

namespace engine::prelude {
using namespace engine::app;
using namespace engine::ecs;
using namespace engine::diagnostics;
using namespace engine::hierarchy;
using namespace engine::tasks;
using namespace engine::time;
using namespace engine::transform;
}  // namespace engine::prelude
