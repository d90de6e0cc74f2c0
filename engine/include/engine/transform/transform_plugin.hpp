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

// Places anew, with their subtrees, the entities whose Transform or Parent changed since the
// last pass, and those that lost a parent, a parent's Transform or their GlobalTransform (the
// first pass places all); writes (and marks) only the GlobalTransforms that differ. Children
// without a Transform end their branch. GlobalTransform is written here only.
void propagate_transforms(ecs::World& world);
// Resolves Visibility into InheritedVisibility (inserting it where missing), in the same way:
// only what changed since the last pass, with its subtree.
void propagate_visibility(ecs::World& world);

}  // namespace engine::transform
