#pragma once
// The app's schedules, in frame order. Startup runs once before the first frame.
#include "engine/ecs/schedule_label.hpp"

namespace engine::app {

using ecs::ScheduleLabel;

inline constexpr ScheduleLabel Startup{"Startup"};
inline constexpr ScheduleLabel First{"First"};          // engine bookkeeping: clocks, message buffers
inline constexpr ScheduleLabel PreUpdate{"PreUpdate"};  // input
inline constexpr ScheduleLabel StateTransition{"StateTransition"};
inline constexpr ScheduleLabel RunFixedMainLoop{"RunFixedMainLoop"};  // runs FixedUpdate 0..n times
inline constexpr ScheduleLabel FixedUpdate{"FixedUpdate"};
inline constexpr ScheduleLabel Update{"Update"};
inline constexpr ScheduleLabel PostUpdate{"PostUpdate"};  // transform and visibility propagation
inline constexpr ScheduleLabel Last{"Last"};

}  // namespace engine::app
