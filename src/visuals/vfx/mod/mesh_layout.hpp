#pragma once
// A frame's effect geometry laid out before it is written: every piece (particle, sprite, beam,
// trail) knows where its vertices and indices go, so ranges of pieces, or of one big piece's
// rows, can be written by several threads into the two preallocated meshes, each value where
// one thread appending in draw order would have put it.
#include "visuals/terrain/height_lookup.hpp"
#include "visuals/vfx/mod/grid_cache.hpp"
#include "visuals/vfx/mod/mesh_buffers.hpp"
#include "visuals/vfx/mod/particle_quad.hpp"
#include "visuals/vfx/mod/vfx.hpp"

#include <glm/vec3.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace kestrune::visuals::vfx {

// One thing drawn, in draw order.
struct MeshPiece {
  enum class Source : std::uint8_t { Particle, Beam, Trail };
  Source source = Source::Particle;
  bool blended = false;
  // A particle's pool in the layout's pools.
  std::uint8_t pool = 0;
  // Into the layout's particles and plans, the frame's beams, or the layout's trails.
  std::uint32_t item = 0;
  // Vertex rows (see extent_before); a range may start or end inside a piece between rows.
  std::uint32_t rows = 1;
  std::uint32_t first_vertex = 0;
  std::uint32_t first_index = 0;
  // A ground grid's positions in the layout's grid cache: last frame's (or none) and this frame's.
  std::uint32_t kept_from = GridCache::none;
  std::uint32_t kept_at = GridCache::none;
  // Rough cost of one row, for cutting the work into even ranges.
  std::uint32_t row_cost = 0;
};

// A place between rows: row `row` of piece `piece`.
struct RowCursor {
  std::uint32_t piece = 0;
  std::uint32_t row = 0;
};

struct MeshLayout {
  // Every particle and sprite of the frame, counted through the pools one after another:
  // additive particles, additive sprites, blended sprites, blended particles (in pool order);
  // and the plan of each.
  std::array<std::span<const VfxParticle>, 4> pools;
  std::array<std::uint32_t, 4> pool_ends{};
  std::vector<QuadPlan> plans;
  // Blended particles back to front as (squared camera distance, pool index).
  std::vector<std::pair<float, std::uint32_t>> order, spare_order;
  std::vector<const Trail*> trails;
  // Only pieces that draw something.
  std::vector<MeshPiece> pieces;
  // Range r runs from cuts[r] to cuts[r + 1].
  std::vector<RowCursor> cuts;
  // Forget it when the ground changes.
  GridCache grids;

  std::uint32_t particle_count() const { return pool_ends[3]; }
  std::uint32_t pool_begin(std::size_t pool) const { return pool == 0 ? 0 : pool_ends[pool - 1]; }
  const VfxParticle& particle(std::size_t pool, std::uint32_t item) const {
    return pools[pool][item - pool_begin(pool)];
  }
};

// Back to front: farther first, and of two at one distance the earlier in the pool first, so
// the order does not hang on how a sort treats equal keys.
inline bool back_to_front(const std::pair<float, std::uint32_t>& a,
                          const std::pair<float, std::uint32_t>& b) {
  return a.first > b.first || (a.first == b.first && a.second < b.second);
}

// The blended particles as (squared camera distance, pool index) in back_to_front order, keys
// that are not numbers as farthest. `spare` is scratch storage.
void sort_back_to_front(const std::vector<VfxParticle>& pool, glm::vec3 camera,
                        std::vector<std::pair<float, std::uint32_t>>& order,
                        std::vector<std::pair<float, std::uint32_t>>& spare);

// Lists the frame's particle pools and sizes the plans; lay_out_pieces fills them.
void list_particles(const Vfx& vfx, MeshLayout& layout);

// With the particles listed and the order made: plans every particle, lays the pieces out in
// draw order, sizes both buffers for exactly their geometry (keeping their storage) and cuts the
// work into at most `ranges` ranges of about equal cost, fewer for a light frame.
void lay_out_pieces(const Vfx& vfx, MeshLayout& layout, const terrain::HeightLookup* ground,
                    VfxMeshBuffers& additive, VfxMeshBuffers& blended, std::size_t ranges);

// Writes range `range` of the laid-out pieces into the buffers sized by lay_out_pieces. Ranges
// write disjoint parts, so they may run at once.
void write_range(const Vfx& vfx, const MeshLayout& layout, std::size_t range, glm::vec3 right, glm::vec3 up,
                 glm::vec3 camera, const terrain::HeightLookup* ground, VfxMeshBuffers& additive,
                 VfxMeshBuffers& blended);

}  // namespace kestrune::visuals::vfx
