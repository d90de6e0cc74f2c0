#pragma once
// The geometry of particles, sprites, beams and trails in the effect meshes.
#include "visuals/terrain/height_lookup.hpp"
#include "visuals/vfx/mod/mesh_buffers.hpp"
#include "visuals/vfx/mod/particle.hpp"
#include "visuals/vfx/mod/records.hpp"
#include "visuals/vfx/mod/trail.hpp"

#include <glm/common.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <algorithm>

namespace kestrune::visuals::vfx {

// The ramp's colour at normalised age t (0 to 1).
inline glm::vec4 ramp_color(const ColorRamp& ramp, float t) {
  if (ramp.middle_at > t) return glm::mix(ramp.start, ramp.middle, t / std::max(ramp.middle_at, 1e-4f));
  return glm::mix(ramp.middle, ramp.end, (t - ramp.middle_at) / std::max(1.0f - ramp.middle_at, 1e-4f));
}
// The quad edge length at normalised age t: growing quads ease out, shrinking ones are linear.
inline float particle_size(float size, float end_size, float t) {
  const float f = size < end_size ? 1.0f - (1.0f - t) * (1.0f - t) : t;
  return size + f * (end_size - size);
}

// The atlas cell drawn as a terrain-following ring.
inline constexpr std::uint8_t ring_cell = 17;

// Appends one particle or sprite, oriented by its kind; `right` and `up` are the camera's unit
// axes, `camera` its position. A nearly transparent particle adds nothing. Ground quads follow
// the terrain when `terrain` is given.
void push_particle_quad(VfxMeshBuffers& buffers, const VfxParticle& particle, glm::vec3 right, glm::vec3 up,
                        glm::vec3 camera, const terrain::HeightLookup* terrain);

// One camera-facing quad from the beam's start to its end.
void push_beam_quad(VfxMeshBuffers& buffers, const VfxBeam& beam, glm::vec3 camera);

// The camera-facing ribbon of a trail: nothing below two points.
void push_trail_ribbon(VfxMeshBuffers& buffers, const Trail& trail, glm::vec3 camera);

}  // namespace kestrune::visuals::vfx
