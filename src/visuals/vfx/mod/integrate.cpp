#include "visuals/vfx/mod/integrate.hpp"

#include <algorithm>

namespace kestrune::visuals::vfx {

namespace {

// Returns false once the particle has expired.
bool step(VfxParticle& p, float dt) {
  p.age += dt;
  if (p.age >= p.lifetime) return false;
  const float damping = std::max(1.0f - p.drag * dt, 0.0f);
  p.velocity = (p.velocity + p.acceleration * dt) * damping;
  p.position += p.velocity * dt;
  p.rotation += p.spin * dt;
  if (p.floor && p.velocity.y < 0.0f && p.position.y < *p.floor) {
    p.position.y = *p.floor;
    p.velocity.y = -p.velocity.y * p.bounce;
    p.velocity.x *= 0.6f;
    p.velocity.z *= 0.6f;
  }
  return true;
}

}  // namespace

void integrate_particles(std::vector<VfxParticle>& pool, float dt) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < pool.size(); ++i) {
    if (!step(pool[i], dt)) continue;
    if (kept != i) pool[kept] = pool[i];
    ++kept;
  }
  pool.resize(kept);
}

}  // namespace kestrune::visuals::vfx
