#include "visuals/vfx/mod/grid_cache.hpp"

#include "engine/hash.hpp"

#include <bit>

namespace kestrune::visuals::vfx {

namespace {

std::size_t hash_of(const GridKey& key) {
  engine::Hasher h;
  for (std::uint32_t b : key.bits) h.add(b);
  return static_cast<std::size_t>(h.value());
}

}  // namespace

GridKey grid_key(const VfxParticle& particle, const QuadPlan& plan) {
  return {{std::bit_cast<std::uint32_t>(particle.position.x), std::bit_cast<std::uint32_t>(particle.position.y),
           std::bit_cast<std::uint32_t>(particle.position.z), std::bit_cast<std::uint32_t>(particle.rotation),
           std::bit_cast<std::uint32_t>(plan.current)}};
}

void GridCache::forget() {
  for (Table& table : tables_) {
    table.slots.clear();
    table.positions.clear();
    table.used = 0;
  }
  current_ = nullptr;
}

void GridCache::begin_frame(std::size_t grids) {
  now_ = 1 - now_;
  Table& table = tables_[now_];
  std::size_t size = 16;
  while (size < 2 * grids) size *= 2;
  table.slots.assign(size, Slot{});
  table.used = 0;
  current_ = nullptr;
}

// Open addressing, as a frame's finds and keeps cost about 200 instructions a grid here and 500
// in a reserved std::unordered_map, which allocates a node per grid every frame (vfx_bench's
// ground quads: 4 % of the whole build).
std::size_t GridCache::slot_of(const Table& table, const GridKey& key) {
  // Never full: begin_frame makes twice the slots of the grids kept.
  const std::size_t mask = table.slots.size() - 1;
  std::size_t i = hash_of(key) & mask;
  while (table.slots[i].offset != none && !(table.slots[i].key == key)) i = (i + 1) & mask;
  return i;
}

std::uint32_t GridCache::find(const GridKey& key, std::uint32_t vertices) const {
  const Table& table = tables_[1 - now_];
  if (table.slots.empty()) return none;
  const Slot& slot = table.slots[slot_of(table, key)];
  return slot.offset != none && slot.vertices == vertices ? slot.offset : none;
}

std::uint32_t GridCache::keep(const GridKey& key, std::uint32_t vertices) {
  Table& table = tables_[now_];
  const std::uint32_t offset = table.used;
  table.used += vertices;
  // A second grid of the same key this frame writes its own copy, which the table does not name.
  Slot& slot = table.slots[slot_of(table, key)];
  if (slot.offset == none) slot = {key, offset, vertices};
  return offset;
}

void GridCache::end_layout() {
  tables_[now_].positions.resize(tables_[now_].used);
  current_ = tables_[now_].positions.data();
}

}  // namespace kestrune::visuals::vfx
