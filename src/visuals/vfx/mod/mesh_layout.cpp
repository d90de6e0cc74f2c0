#include "visuals/vfx/mod/mesh_layout.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

namespace kestrune::visuals::vfx {

namespace {

// Rough cost of one row in tens of nanoseconds, for cutting the work into even ranges: a ring's
// spoke pays four ground look-ups and four sines, a grid row one look-up a vertex.
std::uint32_t particle_row_cost(const QuadPlan& plan) {
  switch (plan.form) {
    case QuadForm::Ring: return 16;
    case QuadForm::Grid: return 3 * (plan.cells + 1);
    case QuadForm::Stretched: return 8;
    default: return 6;
  }
}
constexpr std::uint32_t beam_row_cost = 6;
std::uint32_t trail_row_cost(const Trail& trail) {
  return 6 * static_cast<std::uint32_t>(trail.points.size() - 1);
}

// Plans each particle and appends the pieces of one mesh's geometry to the layout, counting its
// vertices, indices and cost, and ties each ground grid to its positions of last frame, if it lay
// there, and to this frame's: all in one pass over the particles and pieces, which are cold by
// the time a later pass reads them.
struct MeshCount {
  MeshLayout& layout;
  bool blended;
  const terrain::HeightLookup* ground;
  std::uint32_t vertices = 0;
  std::uint32_t indices = 0;
  std::uint64_t cost = 0;

  void add(MeshPiece piece, QuadExtent extent, std::uint32_t row_cost) {
    if (extent.vertices == 0) return;
    piece.blended = blended;
    piece.first_vertex = vertices;
    piece.first_index = indices;
    piece.row_cost = row_cost;
    cost += std::uint64_t{piece.row_cost} * piece.rows;
    layout.pieces.push_back(piece);
    vertices += extent.vertices;
    indices += extent.indices;
  }
  // Plans and lays out every particle of pool `pool`, in pool order.
  void pool(std::uint8_t pool) {
    const std::uint32_t first = layout.pool_begin(pool);
    for (std::uint32_t k = 0; k < layout.pools[pool].size(); ++k) {
      const VfxParticle& particle = layout.pools[pool][k];
      const QuadPlan plan = plan_particle_quad(particle, ground);
      layout.plans[first + k] = plan;
      planned(pool, first + k, particle, plan);
    }
  }
  void planned(std::uint8_t pool, std::uint32_t item, const VfxParticle& particle, const QuadPlan& plan) {
    if (plan.form == QuadForm::Hidden) return;
    const std::uint32_t rows = row_count(plan);
    const QuadExtent extent = extent_before(plan, rows);
    MeshPiece piece{MeshPiece::Source::Particle, blended, pool, item, rows, 0, 0};
    if (plan.form == QuadForm::Grid) {
      const GridCache::Link link = layout.grids.link(grid_key(particle, plan), extent.vertices);
      piece.kept_from = link.from;
      piece.kept_at = link.at;
    }
    add(piece, extent, particle_row_cost(plan));
  }
  void trails(const TrailMap& all) {
    for (const auto& [id, trail] : all) {
      if (trail.blended != blended) continue;
      const auto item = static_cast<std::uint32_t>(layout.trails.size());
      layout.trails.push_back(&trail);
      const std::uint32_t n =
          trail.points.size() < 2 ? 0 : static_cast<std::uint32_t>(trail.points.size() - 1);
      if (n > 0) {
        add({MeshPiece::Source::Trail, blended, 0, item, 1, 0, 0}, {4 * n, 6 * n}, trail_row_cost(trail));
      }
    }
  }
};

// Sizes the lists for exactly `vertices` and `indices`; storage too small is dropped first, so
// nothing old is copied when it grows. The normals are written here, once per list: every list
// the buffers get back from a mesh holds nothing else.
void size_buffers(VfxMeshBuffers& b, std::uint32_t vertices, std::uint32_t indices) {
  if (b.positions.capacity() < vertices || b.indices.capacity() < indices) {
    b.clear();
    // With room to grow: a battle's effects grow for a while, and each list too small is
    // allocated and filled whole again.
    const std::size_t room_vertices = vertices + vertices / 2;
    const std::size_t room_indices = indices + indices / 2;
    b.positions.reserve(room_vertices);
    b.normals.reserve(room_vertices);
    b.uvs.reserve(room_vertices);
    b.colors.reserve(room_vertices);
    b.indices.reserve(room_indices);
  }
  b.positions.resize(vertices);
  b.normals.resize(vertices, effect_normal);
  b.uvs.resize(vertices);
  b.colors.resize(vertices);
  b.indices.resize(indices);
}

// `total` is the cost of all the pieces.
void cut_ranges(MeshLayout& layout, std::uint64_t total, std::size_t ranges) {
  layout.cuts.clear();
  layout.cuts.push_back({0, 0});
  // Below this a range costs more to hand out than it saves.
  constexpr std::uint64_t least_range_cost = 200;
  const std::uint64_t count =
      std::clamp<std::uint64_t>(total / least_range_cost, 1, std::max<std::size_t>(ranges, 1));
  std::uint64_t done = 0;
  std::uint64_t k = 1;
  for (std::uint32_t i = 0; i < layout.pieces.size() && k < count; ++i) {
    const MeshPiece& piece = layout.pieces[i];
    const std::uint64_t cost = piece.row_cost;
    const std::uint64_t span = cost * piece.rows;
    for (; k < count && total * k / count < done + span; ++k) {
      const std::uint64_t threshold = total * k / count;
      const std::uint64_t into = threshold > done ? threshold - done : 0;
      layout.cuts.push_back({i, static_cast<std::uint32_t>((into + cost - 1) / cost)});
    }
    done += span;
  }
  const auto end = static_cast<std::uint32_t>(layout.pieces.size());
  while (layout.cuts.size() < count + 1) layout.cuts.push_back({end, 0});
}

}  // namespace

void sort_back_to_front(const std::vector<VfxParticle>& pool, glm::vec3 camera,
                        std::vector<std::pair<float, std::uint32_t>>& order,
                        std::vector<std::pair<float, std::uint32_t>>& spare) {
  order.clear();
  order.reserve(pool.size());
  for (std::uint32_t i = 0; i < pool.size(); ++i) {
    const glm::vec3 d = pool[i].position - camera;
    float key = glm::dot(d, d);
    if (std::isnan(key)) key = std::numeric_limits<float>::infinity();
    order.emplace_back(key, i);
  }
  constexpr std::size_t few = 64;
  if (order.size() < few) {
    std::sort(order.begin(), order.end(), back_to_front);
    return;
  }
  // Keys are sums of squares or infinity, never negative: their bits order as they do. Least
  // significant byte first, each pass stable, so equal keys keep the pool's order; a pass where
  // every key shares the byte is skipped.
  const auto digit = [](const std::pair<float, std::uint32_t>& e, int shift) {
    return 255u - ((std::bit_cast<std::uint32_t>(e.first) >> shift) & 255u);
  };
  spare.resize(order.size());
  // Every pass's counts from one read of the keys: a pass moves the keys but not their bytes.
  std::array<std::array<std::uint32_t, 257>, 4> counts{};
  for (const auto& e : order) {
    for (int pass = 0; pass < 4; ++pass) ++counts[pass][digit(e, 8 * pass) + 1];
  }
  for (int pass = 0; pass < 4; ++pass) {
    const int shift = 8 * pass;
    std::array<std::uint32_t, 257>& starts = counts[pass];
    if (starts[digit(order.front(), shift) + 1] == order.size()) continue;
    for (std::size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
    for (const auto& e : order) spare[starts[digit(e, shift)]++] = e;
    order.swap(spare);
  }
}

void list_particles(const Vfx& vfx, MeshLayout& layout) {
  std::uint32_t end = 0;
  std::size_t k = 0;
  for (const auto* pool :
       {&vfx.additive_particles, &vfx.additive_sprites, &vfx.blended_sprites, &vfx.blended_particles}) {
    layout.pools[k] = *pool;
    end += static_cast<std::uint32_t>(pool->size());
    layout.pool_ends[k++] = end;
  }
  layout.plans.resize(end);
}

void lay_out_pieces(const Vfx& vfx, MeshLayout& layout, const terrain::HeightLookup* ground,
                    VfxMeshBuffers& additive, VfxMeshBuffers& blended, std::size_t ranges) {
  layout.pieces.clear();
  layout.trails.clear();
  // The pools in list_particles' order.
  constexpr std::uint8_t additive_particles = 0, additive_sprites = 1, blended_sprites = 2,
                         blended_particles = 3;

  layout.grids.begin_frame();
  MeshCount a{layout, false, ground};
  a.pool(additive_particles);
  a.pool(additive_sprites);
  for (std::uint32_t beam = 0; beam < vfx.beams.size(); ++beam) {
    a.add({MeshPiece::Source::Beam, false, 0, beam, 1, 0, 0}, {4, 6}, beam_row_cost);
  }
  a.trails(vfx.trails);

  MeshCount b{layout, true, ground};
  b.pool(blended_sprites);
  // Planned in pool order, which reads the particles one after another, then laid out back to front.
  const std::uint32_t first = layout.pool_begin(blended_particles);
  const std::span<const VfxParticle> blended_pool = layout.pools[blended_particles];
  for (std::uint32_t k = 0; k < blended_pool.size(); ++k) {
    layout.plans[first + k] = plan_particle_quad(blended_pool[k], ground);
  }
  for (const auto& [distance, index] : layout.order) {
    b.planned(blended_particles, first + index, blended_pool[index], layout.plans[first + index]);
  }
  b.trails(vfx.trails);

  layout.grids.end_layout();
  size_buffers(additive, a.vertices, a.indices);
  size_buffers(blended, b.vertices, b.indices);
  cut_ranges(layout, a.cost + b.cost, ranges);
}

void write_range(const Vfx& vfx, const MeshLayout& layout, std::size_t range, glm::vec3 right, glm::vec3 up,
                 glm::vec3 camera, const terrain::HeightLookup* ground, VfxMeshBuffers& additive,
                 VfxMeshBuffers& blended) {
  const RowCursor from = layout.cuts[range];
  const RowCursor to = layout.cuts[range + 1];
  const std::uint32_t last = std::min<std::uint32_t>(to.row > 0 ? to.piece + 1 : to.piece,
                                                     static_cast<std::uint32_t>(layout.pieces.size()));
  const QuadView view{right, up, camera};
  // One slice a mesh for the whole range; a piece only moves its cursors.
  VfxMeshSlice slices[2] = {VfxMeshSlice::at(additive, 0, 0), VfxMeshSlice::at(blended, 0, 0)};
  const auto start = [&](const MeshPiece& piece, QuadExtent before) -> VfxMeshSlice& {
    VfxMeshSlice& slice = slices[piece.blended ? 1 : 0];
    slice.next_vertex = piece.first_vertex + before.vertices;
    slice.next_index = piece.first_index + before.indices;
    return slice;
  };
  for (std::uint32_t i = from.piece; i < last; ++i) {
    const MeshPiece& piece = layout.pieces[i];
    const std::uint32_t begin = i == from.piece ? from.row : 0;
    const std::uint32_t end = i == to.piece ? to.row : piece.rows;
    if (begin >= end) continue;
    switch (piece.source) {
      case MeshPiece::Source::Particle: {
        const QuadPlan& plan = layout.plans[piece.item];
        if (plan.form == QuadForm::Billboard) {
          write_billboard(start(piece, {}), layout.particle(piece.pool, piece.item), plan, view);
          break;
        }
        if (plan.form == QuadForm::Stretched) {
          write_stretched(start(piece, {}), layout.particle(piece.pool, piece.item), plan, view);
          break;
        }
        VfxMeshSlice& slice = start(piece, extent_before(plan, begin));
        GridPositions kept;
        if (piece.kept_at != GridCache::none) {
          kept.to = layout.grids.current() + piece.kept_at;
          if (piece.kept_from != GridCache::none) kept.from = layout.grids.previous() + piece.kept_from;
        }
        write_particle_rows(slice, layout.particle(piece.pool, piece.item), plan, view, ground, begin, end,
                            kept);
        break;
      }
      case MeshPiece::Source::Beam: push_beam_quad(start(piece, {}), vfx.beams[piece.item], camera); break;
      case MeshPiece::Source::Trail:
        push_trail_ribbon(start(piece, {}), *layout.trails[piece.item], camera);
        break;
    }
  }
}

}  // namespace kestrune::visuals::vfx
