/*
 * Drives a World through its schedules. The constructor creates the schedules and fixes the
 * frame's order, systems and sets are then added by label, and update() runs the frame from front
 * to back. run() repeats update() until an AppExit message turns up, unless a runner is set, which
 * then has the loop to itself. Plugins get their finish() call once, ahead of Startup in the first
 * update().
 */
#include "engine/app/app.hpp"

#include "app/heap_policy.hpp"

#include "engine/log.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace engine::app {
namespace {

struct MessageUpdaters {
  std::vector<void (*)(World&)> updates;
};

// Calls the stored updaters in the order they were registered. The constructor puts this in First,
// the first schedule of the default frame order.
void update_messages(World& world) {
  const auto* updaters = world.resource<MessageUpdaters>();
  if (!updaters) return;
  for (auto update : updaters->updates) update(world);
}

}  // namespace

App::App() : world_(std::make_unique<World>()) {
  detail::keep_freed_heap();
  frame_order_ = {First, PreUpdate, StateTransition, RunFixedMainLoop, Update, PostUpdate, Last};
  world_->schedules().get_or_create(Startup);
  for (const auto& label : frame_order_) world_->schedules().get_or_create(label);
  world_->schedules().get_or_create(FixedUpdate);
  set_error_handler({});
  // Has to be in the world before a message type is added: add_message_updater() drops its
  // function without a report when this resource is absent.
  world_->insert_resource(MessageUpdaters{});
  add_systems(First, ecs::system(&update_messages, "update_messages"));
  add_message<AppExit>();
}

App::~App() = default;

App& App::add_systems(const ScheduleLabel& schedule, ecs::SystemConfigs systems) {
  world_->schedules().get_or_create(schedule).add_systems(std::move(systems));
  return *this;
}

App& App::configure_sets(const ScheduleLabel& schedule, ecs::SetConfigs set) {
  world_->schedules().get_or_create(schedule).configure_set(std::move(set));
  return *this;
}

// Places the new schedule directly after the existing one, so adding A and then B after Update
// gives Update, B, A, PostUpdate. An unknown existing label is reported and leaves the frame as it
// was.
App& App::add_schedule_after(const ScheduleLabel& existing, const ScheduleLabel& added) {
  auto at = std::find(frame_order_.begin(), frame_order_.end(), existing);
  if (at == frame_order_.end()) {
    world_->report_error(
        {"app", fmt::format("cannot add schedule {} after {}: not in the frame", added.kind, existing.kind)});
    return *this;
  }
  world_->schedules().get_or_create(added);
  frame_order_.insert(at + 1, added);
  return *this;
}

void App::set_error_handler(ecs::ErrorHandler handler) {
  if (!handler) {
    // Log and continue: a failing system never stops the frame loop.
    handler = [](const ecs::ErrorReport& report) {
      static const auto logger = engine::log::get("engine::app");
      logger->warn("{}: {}", report.source, report.message);
    };
  }
  world_->set_error_handler(std::move(handler));
}

App& App::set_runner(Runner runner) {
  runner_ = std::move(runner);
  return *this;
}

void App::finish() {
  if (finished_) return;
  // Set before the loop, so a plugin whose finish() leads back here returns at once instead of
  // starting a second pass.
  finished_ = true;
  // finish() may add plugins; index loop.
  for (std::size_t i = 0; i < plugins_.size(); ++i) plugins_[i].second->finish(*this);
}

void App::update() {
  finish();
  if (!started_) {
    started_ = true;
    world_->run_schedule(Startup);
  }
  for (std::size_t i = 0; i < frame_order_.size(); ++i) world_->run_schedule(frame_order_[i]);
  world_->clear_trackers();
}

// Picks one exit from the messages read: the first one, except that the first failure replaces a
// success. Success, failure A, failure B gives failure A.
std::optional<AppExit> App::should_exit() {
  const auto* exits = world_->resource<ecs::Messages<AppExit>>();
  if (!exits) return std::nullopt;
  std::optional<AppExit> out;
  for (const AppExit& e : ecs::read_messages(*exits, exit_cursor_))
    if (!out || (out->is_success() && !e.is_success())) out = e;
  return out;
}

AppExit App::run() {
  if (runner_) return runner_(*this);
  for (;;) {
    update();
    if (auto exit = should_exit()) return *exit;
  }
}

bool App::has_plugin_type(ecs::TypeId type) const {
  return std::any_of(plugins_.begin(), plugins_.end(), [&](const auto& p) { return p.first == type; });
}

void App::keep_plugin(ecs::TypeId type, std::unique_ptr<Plugin> plugin) {
  plugins_.emplace_back(type, std::move(plugin));
}

// Only reports; keeping the second plugin out of plugins_ is up to the caller, which can ask
// has_plugin_type() first.
void App::report_duplicate(std::string_view name) {
  world_->report_error({"app", fmt::format("plugin {} was already added; the second one is ignored", name)});
}

void App::add_message_updater(void (*update)(World&)) {
  if (auto updaters = world_->resource_mut<MessageUpdaters>())
    updaters.bypass_change_detection().updates.push_back(update);
}

}  // namespace engine::app
