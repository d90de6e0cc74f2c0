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

// Copies the live run [run, end) down to `kept` and returns where the next run goes.
std::size_t move_run(std::vector<VfxParticle>& pool, std::size_t run, std::size_t end, std::size_t kept) {
  if (kept != run) std::copy(pool.begin() + run, pool.begin() + end, pool.begin() + kept);
  return kept + (end - run);
}

}  // namespace

void integrate_particles(std::vector<VfxParticle>& pool, float dt) {
  // The live particles move down over the expired ones a run at a time: once one has expired
  // near the front, record by record would copy nearly the whole pool every frame.
  std::size_t kept = 0;
  std::size_t run = 0;
  for (std::size_t i = 0; i < pool.size(); ++i) {
    if (step(pool[i], dt)) continue;
    kept = move_run(pool, run, i, kept);
    run = i + 1;
  }
  kept = move_run(pool, run, pool.size(), kept);
  pool.resize(kept);
}

}  // namespace kestrune::visuals::vfx
