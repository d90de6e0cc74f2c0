// The hierarchy's deferred forms on EntityCommands.
#include "engine/ecs/commands.hpp"
#include "engine/hierarchy/hierarchy.hpp"

namespace engine::ecs {

// The lambda copies the entity id, so the queued call does not depend on this object still
// existing when it runs.
void EntityCommands::despawn_recursive() {
  commands_->queue([e = id_](World& w) { hierarchy::despawn_recursive(w, e); });
}

void EntityCommands::despawn_descendants() {
  commands_->queue([e = id_](World& w) { hierarchy::despawn_descendants(w, e); });
}

// Existence and cycles are checked when the command runs, not when it is queued.
EntityCommands& EntityCommands::set_parent(Entity parent) {
  commands_->queue([e = id_, parent](World& w) { hierarchy::set_parent(w, e, parent); });
  return *this;
}

EntityCommands& EntityCommands::remove_parent() {
  commands_->queue([e = id_](World& w) { hierarchy::remove_parent(w, e); });
  return *this;
}

EntityCommands& EntityCommands::add_child(Entity child) {
  // The roles swap here: this entity becomes the parent.
  commands_->queue([e = id_, child](World& w) { hierarchy::set_parent(w, child, e); });
  return *this;
}

}  // namespace engine::ecs
