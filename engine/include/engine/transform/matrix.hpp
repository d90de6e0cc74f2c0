#pragma once
// 4x4 matrix helpers for the hot loops of propagation and skinning.
#include <glm/glm.hpp>

#include <cstring>

namespace engine::transform {

namespace detail {
using Lanes = float __attribute__((vector_size(16)));
[[gnu::always_inline]] inline Lanes load(const glm::vec4& v) {
  Lanes l;
  std::memcpy(&l, &v, sizeof l);
  return l;
}
}  // namespace detail

// a * b with glm's operations in glm's order (each column a0*b.x + a1*b.y + a2*b.z + a3*b.w,
// summed left to right), so the bits are glm's; four lanes a column and always inline, as glm's
// own product is a call that sends both operands and the result through memory.
[[gnu::always_inline]] inline glm::mat4 mul(const glm::mat4& a, const glm::mat4& b) {
  using detail::Lanes;
  const Lanes a0 = detail::load(a[0]), a1 = detail::load(a[1]), a2 = detail::load(a[2]), a3 = detail::load(a[3]);
  glm::mat4 r;
  for (int i = 0; i < 4; ++i) {
    const Lanes c = a0 * b[i][0] + a1 * b[i][1] + a2 * b[i][2] + a3 * b[i][3];
    std::memcpy(&r[i], &c, sizeof c);
  }
  return r;
}

// a == b as glm compares them (so -0 equals 0 and NaN nothing): four lanes a column and no
// branch per float.
[[gnu::always_inline]] inline bool same_values(const glm::mat4& a, const glm::mat4& b) {
  using detail::load;
  const auto equal = (load(a[0]) == load(b[0])) & (load(a[1]) == load(b[1])) & (load(a[2]) == load(b[2])) &
                     (load(a[3]) == load(b[3]));
  return (equal[0] & equal[1] & equal[2] & equal[3]) != 0;  // a lane is all ones where equal
}

}  // namespace engine::transform
