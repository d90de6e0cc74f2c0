#include "engine/ecs/commands.hpp"

#include <exception>

namespace engine::ecs {

void CommandQueue::apply_queued(World& world) {
  // A command may queue nothing here (it has the world), but swap first so re-entry is safe.
  std::vector<std::unique_ptr<Command>> pending;
  pending.swap(commands_);
  for (auto& command : pending) {
    try {
      command->run(world);
    } catch (const std::exception& e) {
      world.report_error({"command", e.what()});
    } catch (...) {
      world.report_error({"command", "unknown exception"});
    }
  }
}

void EntityCommands::despawn() {
  commands_->queue([e = id_](World& w) {
    if (!w.despawn(e)) w.report_error({"command despawn", fmt::format("entity {} does not exist", e)});
  });
}

}  // namespace engine::ecs
