#pragma once
// Propagates GlobalTransform and InheritedVisibility down the hierarchy in PostUpdate.
#include "engine/app/app.hpp"

namespace engine::transform {

// Ordering point for systems that must run before or after propagation.
enum class TransformSystems { propagate };
enum class VisibilitySystems { propagate };

class TransformPlugin final : public app::Plugin {
 public:
  void build(app::App& app) override;
};

// Recomputes every GlobalTransform from the roots down; writes (and marks) only those that
// differ. Children without a Transform end their branch.
void propagate_transforms(ecs::World& world);
// Resolves Visibility into InheritedVisibility (inserting it where missing).
void propagate_visibility(ecs::World& world);

}  // namespace engine::transform
