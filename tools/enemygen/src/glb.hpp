#pragma once
// Writes a model as a binary glTF: one skinned mesh under an "Armature" top node, its joint
// tree beside it, and one animation per clip. The bytes depend only on the model.
#include "model.hpp"

#include <string>

namespace enemygen {

std::string to_glb(const Model& model);

}  // namespace enemygen
