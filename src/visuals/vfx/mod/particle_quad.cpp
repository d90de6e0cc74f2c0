/*
 * Turns one effect particle into geometry in two steps: a plan fixes its colour, size and form,
 * then a writer emits vertices and triangles from that plan. Billboards use the view's axes,
 * stretched quads follow the velocity, and ground quads lie flat or, given a height lookup, may
 * become a ring or grid draped over the terrain. The writers are templates over the output, so
 * whole buffers and slices share the same code. Rings and grids can be written a range of rows at
 * a time, so the plan must not change between sizing the output and writing it.
 */
#include "visuals/vfx/mod/particle_quad.hpp"

#include "visuals/meshgen/mesh_builder.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

namespace kestrune::visuals::vfx {

namespace {

using meshgen::normalize_or;

constexpr float min_visible_alpha = 0.002f;
// Ground quads closer than this to the ground follow it.
constexpr float ground_follow_distance = 0.3f;
// Terrain-following vertices never sink below this, and float this much above the ground.
constexpr float ground_floor = 0.16f;
constexpr float ground_lift = 0.04f;

// The unsigned ceiling of a non-negative float; 0 for anything not a positive number.
std::uint32_t ceil_count(float value, std::uint32_t largest) {
  // Both bounds are tested before the cast, because converting an out-of-range float to an integer
  // is undefined. NaN fails the first test and gives 0; infinity gives `largest`.
  const float c = std::ceil(value);
  if (!(c > 0.0f)) return 0;
  if (c >= static_cast<float>(largest)) return largest;
  return static_cast<std::uint32_t>(c);
}

// The floor applies before the lift, so the result is at least 0.2: terrain at 0.1 gives 0.2,
// terrain at 1.0 gives 1.04.
float ground_at(const terrain::HeightLookup& terrain, float x, float z) {
  return std::max(terrain.at(x, z), ground_floor) + ground_lift;
}

// The plan and the view are read after the sine and cosine, so nothing is kept across the call.
template <class Out>
void push_billboard(Out& b, const VfxParticle& p, const QuadPlan& plan, const QuadView& view) {
  const float c = std::cos(p.rotation);
  const float s = std::sin(p.rotation);
  // Half the edge, since the corners lie at plus and minus each axis from the centre. With
  // rotation 0, `a` runs along the view's right and `v` along its up.
  const float h = plan.current / 2.0f;
  const glm::vec3 a = (c * view.right + s * view.up) * h;
  const glm::vec3 v = (c * view.up - s * view.right) * h;
  const glm::vec3 P = p.position;
  push_atlas_quad(b, {P - a - v, P + a - v, P + a + v, P - a + v}, p.cell, plan.color);
}

template <class Out>
void push_stretched(Out& b, const VfxParticle& p, const QuadPlan& plan, const QuadView& view) {
  const float speed = glm::length(p.velocity);
  const float current = plan.current;
  // A nearly still particle has no usable direction, and dividing by its speed could divide by
  // zero, so it lies along the view's right instead.
  const glm::vec3 d = speed > 1e-4f ? p.velocity / speed : view.right;
  // Half the length here and a quarter of the size for `e` below: size 1, speed 4 and stretch 0.5
  // give a quad 3 long and 0.5 wide.
  const glm::vec3 w = d * (current + speed * p.stretch) / 2.0f;
  const glm::vec3 to_camera = normalize_or(view.camera - p.position, {0.0f, 1.0f, 0.0f});
  // Motion straight towards or away from the camera makes the cross product zero; the view's up is
  // the fallback side.
  const glm::vec3 e = normalize_or(glm::cross(d, to_camera), view.up) * (current / 4.0f);
  const glm::vec3 P = p.position;
  push_atlas_quad(b, {P - w - e, P + w - e, P + w + e, P - w + e}, p.cell, plan.color);
}

// One segment per 0.2 of circumference, held to 48 to 256. With h = 2 that is 12.57 / 0.2, rounded
// up to 63; a NaN size gets 48.
std::uint32_t ring_segments(float h) {
  return std::clamp<std::uint32_t>(ceil_count(glm::two_pi<float>() * h / 0.2f, 256), 48, 256);
}

// Cells at most 0.22 wide until the cap of 14: an edge of 1 gives 5. The cap keeps the n + 1
// columns within the 15-element arrays of push_ground_grid, and the minimum of 1 keeps its
// divisions by n valid.
std::uint32_t grid_cells(float h) {
  const std::uint32_t n = ceil_count(2.0f * h / 0.22f, 14);
  return n == 0 ? 1 : n;
}

// Spokes [begin, end) of the ring's `segments` + 1, four vertices each, then the triangles of
// the segments among them; the ring's first vertex lies 4 x begin before the writer's next.
template <class Out>
void push_ground_ring(Out& b, const VfxParticle& p, float h, glm::vec4 color, std::uint32_t segments,
                      const terrain::HeightLookup& terrain, std::uint32_t begin, std::uint32_t end) {
  constexpr float radius_factors[4] = {0.72f, 0.9f, 0.96f, 1.0f};
  // Read before the loop, because writing vertices moves the count on.
  const std::uint32_t first = b.vertex_count() - 4 * begin;
  for (std::uint32_t i = begin; i < end; ++i) {
    // Spoke `segments` lands on spoke 0 again but has vertices of its own, so the last segment
    // needs no wrap-around in its indices.
    const float theta = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
    const float cos_uv = std::cos(theta);
    const float sin_uv = std::sin(theta);
    // Only the positions take the rotation; the texture coordinates use the plain angle, so the
    // image turns with the ring.
    const float cos_at = std::cos(theta + p.rotation);
    const float sin_at = std::sin(theta + p.rotation);
    for (float c : radius_factors) {
      const float x = p.position.x + h * c * cos_at;
      const float z = p.position.z + h * c * sin_at;
      const glm::vec2 uv{0.40039063f + (c * cos_uv + 1.0f) * 0.19921875f * 0.5f,
                         0.6003907f + (c * sin_uv + 1.0f) * 0.19921875f * 0.5f};
      b.vertex({x, ground_at(terrain, x, z), z}, uv, color);
    }
  }
  // Segment i joins spokes i and i + 1, so the closing spoke starts none. A range ending at spoke
  // 24 still writes segment 23, whose indices point at spoke 24's vertices, which the next range
  // writes.
  for (std::uint32_t i = begin; i < std::min(end, segments); ++i) {
    for (std::uint32_t j = 0; j < 3; ++j) {
      const std::uint32_t k = first + i * 4 + j;
      b.triangle_pair(k, k + 4, k + 5, k + 1);
    }
  }
}

// Rows [begin, end) of the grid's n + 1, then the triangles of the cell rows among them; the
// grid's first vertex lies (n + 1) x begin before the writer's next.
template <class Out>
void push_ground_grid(Out& b, const VfxParticle& p, glm::vec3 U, glm::vec3 V, glm::vec4 color, std::uint32_t n,
                      const terrain::HeightLookup& terrain, std::uint32_t begin, std::uint32_t end,
                      GridPositions kept) {
  const CellRect r = atlas_cell_rect(p.cell);
  const auto point = [&](float F, float E) { return p.position + U * (2.0f * F - 1.0f) + V * (2.0f * E - 1.0f); };
  // Every point lies within its corners' box: over ground of one height, one look-up serves all.
  std::optional<float> flat;
  // Kept positions already hold their heights, so the flatness query is skipped. Otherwise it
  // covers the whole grid, not just these rows, so separate ranges of one grid reach the same
  // answer.
  if (!kept.from) {
    const glm::vec3 c[4] = {point(0.0f, 0.0f), point(1.0f, 0.0f), point(0.0f, 1.0f), point(1.0f, 1.0f)};
    const auto [x0, x1] = std::minmax({c[0].x, c[1].x, c[2].x, c[3].x});
    const auto [z0, z1] = std::minmax({c[0].z, c[1].z, c[2].z, c[3].z});
    flat = terrain.flat_over(x0, z0, x1, z1);
  }
  // Must match ground_at, or a flat grid would sit at another height than the per-vertex path
  // gives.
  const float flat_y = flat ? std::max(*flat, ground_floor) + ground_lift : 0.0f;
  // What depends on the column alone, made once: point(F, E) adds V's row term to P + U's
  // column term, in that order, so the sums are the same floats.
  glm::vec3 column_points[15];
  float column_us[15];
  for (std::uint32_t f = 0; f <= n; ++f) {
    const float F = static_cast<float>(f) / static_cast<float>(n);
    column_points[f] = p.position + U * (2.0f * F - 1.0f);
    column_us[f] = r.left + F * (r.right - r.left);
  }
  const std::uint32_t first = b.vertex_count() - (n + 1) * begin;
  for (std::uint32_t e = begin; e < end; ++e) {
    const float E = static_cast<float>(e) / static_cast<float>(n);
    const glm::vec3 row = V * (2.0f * E - 1.0f);
    const float v = r.top + E * (r.bottom - r.top);
    const std::uint32_t row_first = e * (n + 1);
    // Last frame's positions are reused and passed on to this frame's store, so the next frame can
    // reuse them in turn. Texture coordinates and colour are still written afresh.
    if (kept.from) {
      for (std::uint32_t f = 0; f <= n; ++f) {
        const glm::vec3 at = kept.from[row_first + f];
        if (kept.to) kept.to[row_first + f] = at;
        b.vertex(at, {column_us[f], v}, color);
      }
      continue;
    }
    for (std::uint32_t f = 0; f <= n; ++f) {
      glm::vec3 at = column_points[f] + row;
      // The terrain replaces the particle's own height, which served only to choose this form in
      // the plan.
      at.y = flat ? flat_y : ground_at(terrain, at.x, at.z);
      if (kept.to) kept.to[row_first + f] = at;
      b.vertex(at, {column_us[f], v}, color);
    }
  }
  for (std::uint32_t e = begin; e < std::min(end, n); ++e) {
    for (std::uint32_t f = 0; f < n; ++f) {
      const std::uint32_t a = first + e * (n + 1) + f;
      // The same column one row on. With n = 5, row 1 and column 2 give a = first + 8 and below =
      // first + 14.
      const std::uint32_t below = a + n + 1;
      b.triangle_pair(a, a + 1, below + 1, below);
    }
  }
}

template <class Out>
void push_ground(Out& b, const VfxParticle& p, const QuadPlan& plan, const terrain::HeightLookup* terrain,
                 std::uint32_t begin, std::uint32_t end, GridPositions kept) {
  const float h = plan.current / 2.0f;
  const float c = std::cos(p.rotation);
  const float s = std::sin(p.rotation);
  const glm::vec3 U = glm::vec3(c, 0.0f, s) * h;
  const glm::vec3 V = glm::vec3(-s, 0.0f, c) * h;
  // A grid is planned only when there is a terrain, so the pointer is dereferenced in this branch
  // alone; the flat quad keeps the particle's height and may have none.
  if (plan.form == QuadForm::Grid) {
    push_ground_grid(b, p, U, V, plan.color, plan.cells, *terrain, begin, end, kept);
    return;
  }
  const glm::vec3 P = p.position;
  push_atlas_quad(b, {P - U - V, P + U - V, P + U + V, P - U + V}, p.cell, plan.color);
}

template <class Out>
void write_rows(Out& b, const VfxParticle& p, const QuadPlan& plan, glm::vec3 right, glm::vec3 up,
                glm::vec3 camera, const terrain::HeightLookup* terrain, std::uint32_t begin, std::uint32_t end,
                GridPositions kept = {}) {
  // Forms made of a single quad look at the range only here: any non-empty range writes the whole
  // quad, so they must not be split.
  if (begin >= end) return;
  switch (plan.form) {
    case QuadForm::Hidden: return;
    case QuadForm::Billboard: push_billboard(b, p, plan, QuadView{right, up, camera}); return;
    case QuadForm::Stretched: push_stretched(b, p, plan, QuadView{right, up, camera}); return;
    case QuadForm::Ring:
      push_ground_ring(b, p, plan.current / 2.0f, plan.color, plan.cells, *terrain, begin, end);
      return;
    case QuadForm::FlatGround:
    case QuadForm::Grid: push_ground(b, p, plan, terrain, begin, end, kept); return;
  }
}

}  // namespace

QuadPlan plan_particle_quad(const VfxParticle& particle, const terrain::HeightLookup* terrain) {
  QuadPlan plan;
  // Clamping holds a particle past its lifetime at its final colour and size; age 0.5 of lifetime
  // 2 gives 0.25.
  const float t = std::clamp(particle.age / particle.lifetime, 0.0f, 1.0f);
  plan.color = ramp_color(particle.ramp, t);
  // Also skips colours that are not numbers.
  if (!(plan.color.a > min_visible_alpha)) return plan;
  plan.current = particle_size(particle.size, particle.end_size, t);
  const float h = plan.current / 2.0f;
  switch (particle.kind) {
    case ParticleKind::Billboard: plan.form = QuadForm::Billboard; return plan;
    case ParticleKind::Stretched: plan.form = QuadForm::Stretched; return plan;
    default: break;
  }
  plan.form = QuadForm::FlatGround;
  // Ring and Grid are chosen only past this point, which is what lets the writers dereference the
  // terrain. Writing such a plan therefore needs a non-null terrain too.
  if (!terrain) return plan;
  // Tested before the height, so a ring follows the terrain however high its particle is. Other
  // cells follow it only when near: at 1.25 over ground at 1.0 the gap of 0.25 gives a grid, while
  // 0.5 leaves a flat quad.
  if (particle.cell == ring_cell) {
    plan.form = QuadForm::Ring;
    plan.cells = ring_segments(h);
  } else if (std::abs(particle.position.y - terrain->at(particle.position.x, particle.position.z)) <
             ground_follow_distance) {
    plan.form = QuadForm::Grid;
    plan.cells = grid_cells(h);
  }
  return plan;
}

// Plans and writes in one call, over all rows and without kept positions, so a grid works out its
// heights each time.
void push_particle_quad(VfxMeshBuffers& buffers, const VfxParticle& particle, glm::vec3 right, glm::vec3 up,
                        glm::vec3 camera, const terrain::HeightLookup* terrain) {
  const QuadPlan plan = plan_particle_quad(particle, terrain);
  write_rows(buffers, particle, plan, right, up, camera, terrain, 0, row_count(plan));
}

// Skips the switch on the form, so the caller must already know that the plan is a billboard, as
// write_range does.
void write_billboard(VfxMeshSlice& slice, const VfxParticle& particle, const QuadPlan& plan,
                     const QuadView& view) {
  push_billboard(slice, particle, plan, view);
}

void write_stretched(VfxMeshSlice& slice, const VfxParticle& particle, const QuadPlan& plan,
                     const QuadView& view) {
  push_stretched(slice, particle, plan, view);
}

// The slice must already stand at row `begin`'s first vertex and index, since the ring and grid
// writers count back from there to the piece's first vertex.
void write_particle_rows(VfxMeshSlice& slice, const VfxParticle& particle, const QuadPlan& plan,
                         const QuadView& view, const terrain::HeightLookup* terrain, std::uint32_t begin,
                         std::uint32_t end, GridPositions kept) {
  write_rows(slice, particle, plan, view.right, view.up, view.camera, terrain, begin, end, kept);
}

}  // namespace kestrune::visuals::vfx
