#pragma once
// The pose of a target under a lone playing clip, inline so the posing loop keeps the pose in
// registers instead of passing it through memory to and from a call.
#include "engine/animation/evaluate.hpp"

namespace engine::animation::detail {

// As the blend weighs a sum of one term (0 + v * w over 0 + w, which is w when it counts),
// without the blend's bookkeeping: the same operations, so the same bits.
inline Pose one_clip(const TargetCurves& c, float w, float at, KeyHints& hints, const Pose& base) {
  Pose out = base;
  if (!(w > 0.0f)) return out;
  if (c.translation) out.translation = (glm::vec3(0.0f) + c.translation->sample(at, hints.translation) * w) / w;
  if (c.scale) out.scale = (glm::vec3(0.0f) + c.scale->sample(at, hints.scale) * w) / w;
  if (c.rotation) {
    // The blend's turn to the first sample's hemisphere never flips the first sample itself.
    const glm::quat q = sample_rotation(*c.rotation, at, hints.rotation, hints.rotation_span, hints.rotation_spans);
    out.rotation = glm::normalize(glm::quat(0.0f, 0.0f, 0.0f, 0.0f) + q * w);
  }
  return out;
}

}  // namespace engine::animation::detail
