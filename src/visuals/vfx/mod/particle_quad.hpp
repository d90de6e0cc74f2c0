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
#include <cstdint>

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

// What push_particle_quad draws for a particle, decided before anything is written, so that a
// build split over threads knows the size of every piece first.
enum class QuadForm : std::uint8_t { Hidden, Billboard, Stretched, FlatGround, Ring, Grid };
struct QuadPlan {
  glm::vec4 color{0.0f};
  // Quad edge length at the particle's age.
  float current = 0.0f;
  // Ring segments, or grid cells along a side.
  std::uint32_t cells = 0;
  QuadForm form = QuadForm::Hidden;
};
QuadPlan plan_particle_quad(const VfxParticle& particle, const terrain::HeightLookup* terrain);

// Vertices and indices of a plan up to row `row` (a ring's spokes and a grid's rows are rows; a
// quad is one row), and all of them at row_count.
struct QuadExtent {
  std::uint32_t vertices = 0;
  std::uint32_t indices = 0;
};
// Inline: the layout and every range ask them for each piece.
inline std::uint32_t row_count(const QuadPlan& plan) {
  switch (plan.form) {
    case QuadForm::Hidden: return 0;
    case QuadForm::Ring:
    case QuadForm::Grid: return plan.cells + 1;
    default: return 1;
  }
}
inline QuadExtent extent_before(const QuadPlan& plan, std::uint32_t row) {
  const std::uint32_t n = plan.cells;
  switch (plan.form) {
    case QuadForm::Hidden: return {};
    case QuadForm::Ring: return {4 * row, 18 * std::min(row, n)};
    case QuadForm::Grid: return {(n + 1) * row, 6 * n * std::min(row, n)};
    default: return row == 0 ? QuadExtent{} : QuadExtent{4, 6};
  }
}

// A grid's vertex positions from its first vertex on: `from`, when given, holds them as an
// earlier build over the same ground wrote them (so the ground is not looked up); `to`, when
// given, receives them.
struct GridPositions {
  const glm::vec3* from = nullptr;
  glm::vec3* to = nullptr;
};

// The camera's unit axes and its position, made once for all of a frame's quads.
struct QuadView {
  glm::vec3 right;
  glm::vec3 up;
  glm::vec3 camera;
};

// Writes rows [begin, end) of the plan's geometry, as push_particle_quad writes them, into a
// slice whose cursors stand at extent_before(plan, begin) past the piece's first vertex and index.
void write_particle_rows(VfxMeshSlice& slice, const VfxParticle& particle, const QuadPlan& plan,
                         const QuadView& view, const terrain::HeightLookup* terrain, std::uint32_t begin,
                         std::uint32_t end, GridPositions kept = {});

// The quad of a Billboard or a Stretched plan, as write_particle_rows writes it, at the slice's
// cursors: the frames' most common pieces, each written in a function of its own, so that only
// the particle's rotation or motion lives across the calls to sine, cosine and square root.
void write_billboard(VfxMeshSlice& slice, const VfxParticle& particle, const QuadPlan& plan,
                     const QuadView& view);
void write_stretched(VfxMeshSlice& slice, const VfxParticle& particle, const QuadPlan& plan,
                     const QuadView& view);

// One camera-facing quad from the beam's start to its end.
void push_beam_quad(VfxMeshBuffers& buffers, const VfxBeam& beam, glm::vec3 camera);
void push_beam_quad(VfxMeshSlice& slice, const VfxBeam& beam, glm::vec3 camera);

// The camera-facing ribbon of a trail: nothing below two points, else 4 vertices and 6 indices
// for each point after the first.
void push_trail_ribbon(VfxMeshBuffers& buffers, const Trail& trail, glm::vec3 camera);
void push_trail_ribbon(VfxMeshSlice& slice, const Trail& trail, glm::vec3 camera);

}  // namespace kestrune::visuals::vfx
