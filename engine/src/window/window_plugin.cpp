/*
 * Ties the window to the app: the plugin creates it, stores it as a resource beside PrimaryWindow,
 * and installs the run loop. Each frame poll_window brings size, scale and focus in from the
 * window, and at the end apply_window_settings sends edited settings back out.
 */
#include "engine/window/window_plugin.hpp"

#include "engine/ecs/message_param.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/log.hpp"
#include "engine/window/window_runner.hpp"

namespace engine::window {

namespace {

using ecs::MessageWriter;
using ecs::ResMut;

void poll_window(ResMut<WindowHandle> handle, ResMut<PrimaryWindow> primary, ResMut<input::InputState> input,
                 MessageWriter<app::AppExit> exit) {
  // Comes before polling so that the events read below belong to the new frame.
  input->begin_frame();
  // Polling happens every frame, so the handle is reached without marking it changed.
  Window& window = *handle.bypass_change_detection().window;
  const WindowChanges changes = window.poll_events(*input);
  PrimaryWindow next = primary.get();
  next.physical_size = window.physical_size();
  next.scale_factor = window.scale_factor();
  next.focused = window.focused();
  primary.set_if_neq(next);  // marks the window changed only when something did
  if (changes.close_requested) exit.write(app::AppExit::success());
}

void apply_window_settings(ResMut<WindowHandle> handle, ecs::Res<PrimaryWindow> primary) {
  // A resize noticed by poll_window also gets through here, but Window::apply finds equal settings
  // and does nothing.
  if (!primary.is_changed()) return;
  Window& window = *handle.bypass_change_detection().window;
  window.apply(primary->settings);
}

}  // namespace

void WindowPlugin::build(app::App& app) {
  std::string error;
  auto window = Window::create(settings_, error);
  app.add_message<app::AppExit>();
  app.set_runner(&run_window_loop);
  if (!window) {
    log::get("engine::window")->error("no window: {}", error);
    // The loop checks for an exit after each update, so this message ends the app with an error
    // after its first one.
    if (auto exit = app.world().resource_mut<ecs::Messages<app::AppExit>>())
      exit->write(app::AppExit::error());
    return;
  }
  PrimaryWindow primary;
  primary.settings = settings_;
  // Read while the local pointer still owns the window, before it moves into WindowHandle.
  primary.physical_size = window->physical_size();
  primary.scale_factor = window->scale_factor();
  primary.focused = window->focused();
  app.insert_resource(WindowHandle{std::move(window)});
  app.insert_resource(std::move(primary));
  app.init_resource<input::InputState>();
  app.add_systems(app::PreUpdate, ecs::system(&poll_window, "poll_window"));
  app.add_systems(app::Last, ecs::system(&apply_window_settings, "apply_window_settings"));
}

}  // namespace engine::window
