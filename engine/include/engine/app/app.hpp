#pragma once
// The application: a world, its schedules, plugins and the frame loop.
#include "engine/app/schedules.hpp"
#include "engine/ecs/message.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/world.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine::app {

using ecs::World;

class App;

// A plugin adds its resources, messages and systems in build(). finish() runs once every
// plugin is built, before the first frame, for work that needs other plugins' resources.
class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual void build(App& app) = 0;
  virtual void finish(App&) {}
};

// Written to end the frame loop.
struct AppExit {
  int code = 0;
  static AppExit success() { return {0}; }
  static AppExit error(int code = 1) { return {code}; }
  bool is_success() const { return code == 0; }
};

// The frame loop. The default runs update() until an AppExit is written; the window layer
// replaces it with one that pumps its events.
using Runner = std::function<AppExit(App&)>;

class App {
 public:
  // A bare app: schedules, AppExit messages, the log-and-continue error handler.
  App();
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  World& world() { return *world_; }

  template <class... P>
  App& add_plugins(P... plugins) {
    (add_plugin(std::move(plugins)), ...);
    return *this;
  }
  template <class P>
  bool is_plugin_added() const {
    return has_plugin_type(ecs::type_id<P>());
  }

  // Adds systems to any schedule (created on first use).
  App& add_systems(const ScheduleLabel& schedule, ecs::SystemConfigs systems);
  template <class F>
  App& add_systems(const ScheduleLabel& schedule, F f) {
    return add_systems(schedule, ecs::into_configs(std::move(f)));
  }
  App& configure_sets(const ScheduleLabel& schedule, ecs::SetConfigs set);

  template <class T>
  App& insert_resource(T value) {
    world_->insert_resource(std::move(value));
    return *this;
  }
  template <class T>
  App& init_resource() {
    world_->init_resource<T>();
    return *this;
  }
  // Registers Messages<T> and swaps its buffers once per frame (in First).
  template <class T>
  App& add_message() {
    if (world_->contains_resource<ecs::Messages<T>>()) return *this;
    world_->insert_resource(ecs::Messages<T>{});
    add_message_updater([](World& w) {
      if (auto m = w.resource_mut<ecs::Messages<T>>()) m.bypass_change_detection().update();
    });
    return *this;
  }
  // Registers a state starting at `initial`; OnEnter(initial) runs in the first frame.
  template <class S>
  App& init_state(S initial = S{}) {
    static_assert(std::is_enum_v<S>, "a state is an enum");
    if (world_->contains_resource<ecs::State<S>>()) return *this;
    world_->insert_resource(ecs::State<S>(initial));
    world_->insert_resource(ecs::NextState<S>{});
    return add_systems(StateTransition,
                       ecs::system(&ecs::apply_state_transition<S>, "apply_state_transition"));
  }

  // Puts a schedule into the frame after an existing one.
  App& add_schedule_after(const ScheduleLabel& existing, const ScheduleLabel& added);
  const std::vector<ScheduleLabel>& frame_schedules() const { return frame_order_; }

  void set_error_handler(ecs::ErrorHandler handler);
  App& set_runner(Runner runner);

  // One frame: Startup the first time, then First, PreUpdate, StateTransition,
  // RunFixedMainLoop (FixedUpdate), Update, PostUpdate, Last.
  void update();
  // Runs the frame loop until an exit is requested; returns that exit.
  AppExit run();
  // The exit requested since the last call, if any.
  std::optional<AppExit> should_exit();
  // Calls every plugin's finish() once; update() does it when needed.
  void finish();

 private:
  template <class P>
  void add_plugin(P plugin) {
    if constexpr (std::is_invocable_v<P&, App&>) {
      plugin(*this);
    } else {
      static_assert(std::is_base_of_v<Plugin, P>,
                    "a plugin derives from engine::app::Plugin or is a function of App&");
      if (has_plugin_type(ecs::type_id<P>())) {
        report_duplicate(ecs::type_name<P>());
        return;
      }
      auto owned = std::make_unique<P>(std::move(plugin));
      P& ref = *owned;
      keep_plugin(ecs::type_id<P>(), std::move(owned));
      ref.build(*this);
    }
  }
  bool has_plugin_type(ecs::TypeId type) const;
  void keep_plugin(ecs::TypeId type, std::unique_ptr<Plugin> plugin);
  void report_duplicate(std::string_view name);
  void add_message_updater(void (*update)(World&));

  std::unique_ptr<World> world_;
  std::vector<std::pair<ecs::TypeId, std::unique_ptr<Plugin>>> plugins_;
  std::vector<ScheduleLabel> frame_order_;
  Runner runner_;
  std::size_t exit_cursor_ = 0;
  bool started_ = false;
  bool finished_ = false;
};

}  // namespace engine::app
