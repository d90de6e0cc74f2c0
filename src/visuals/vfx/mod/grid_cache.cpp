#include "visuals/vfx/mod/grid_cache.hpp"

#include "engine/hash.hpp"

#include <bit>

namespace kestrune::visuals::vfx {

namespace {

std::uint64_t hash_of(const GridKey& key) {
  engine::Hasher h;
  for (std::uint32_t b : key.bits) h.add(b);
  return h.value();
}

}  // namespace

GridKey grid_key(const VfxParticle& particle, const QuadPlan& plan) {
  return {{std::bit_cast<std::uint32_t>(particle.position.x), std::bit_cast<std::uint32_t>(particle.position.y),
           std::bit_cast<std::uint32_t>(particle.position.z), std::bit_cast<std::uint32_t>(particle.rotation),
           std::bit_cast<std::uint32_t>(plan.current)}};
}

void GridCache::forget() {
  for (Table& table : tables_) {
    table.entries.clear();
    table.slots.clear();
    table.hashed = false;
    table.positions.clear();
    table.used = 0;
  }
  current_ = nullptr;
}

void GridCache::begin_frame() {
  now_ = 1 - now_;
  Table& table = tables_[now_];
  table.entries.clear();
  table.hashed = false;
  table.used = 0;
  guess_ = 0;
  current_ = nullptr;
}

// Open addressing, as a frame's look-ups cost about 200 instructions a grid here and 500
// in a reserved std::unordered_map, which allocates a node per grid every frame (vfx_bench's
// ground quads: 4 % of the whole build).
void GridCache::hash_entries(Table& table) {
  table.hashed = true;
  // Never full: twice the slots of the entries.
  std::size_t size = 16;
  while (size < 2 * table.entries.size()) size *= 2;
  table.slots.assign(size, none);
  const std::size_t mask = size - 1;
  for (std::uint32_t e = 0; e < table.entries.size(); ++e) {
    const GridKey& key = table.entries[e].key;
    std::size_t i = table.entries[e].hash & mask;
    while (table.slots[i] != none && !(table.entries[table.slots[i]].key == key)) i = (i + 1) & mask;
    if (table.slots[i] == none) table.slots[i] = e;
  }
}

std::uint32_t GridCache::entry_of(const Table& table, const GridKey& key, std::uint64_t hash) {
  const std::size_t mask = table.slots.size() - 1;
  std::size_t i = hash & mask;
  while (table.slots[i] != none && !(table.entries[table.slots[i]].key == key)) i = (i + 1) & mask;
  return table.slots[i];
}

GridCache::Link GridCache::link(const GridKey& key, std::uint32_t vertices) {
  Table& last = tables_[1 - now_];
  Table& now = tables_[now_];
  Link link;
  std::uint64_t hash = 0;
  std::uint32_t e = none;
  if (guess_ < last.entries.size() && last.entries[guess_].key == key) {
    e = static_cast<std::uint32_t>(guess_);
    hash = last.entries[e].hash;
  } else {
    hash = hash_of(key);
    if (!last.entries.empty()) {
      if (!last.hashed) hash_entries(last);
      e = entry_of(last, key, hash);
    }
  }
  if (e != none) {
    // A grid that came or went shifts the order: go on from where this one was found.
    guess_ = e + 1;
    if (last.entries[e].vertices == vertices) link.from = last.entries[e].offset;
  }
  link.at = now.used;
  now.used += vertices;
  now.entries.push_back({key, link.at, vertices, hash});
  return link;
}

void GridCache::end_layout() {
  tables_[now_].positions.resize(tables_[now_].used);
  current_ = tables_[now_].positions.data();
}

}  // namespace kestrune::visuals::vfx
