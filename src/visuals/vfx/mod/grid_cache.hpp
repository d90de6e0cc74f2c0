#pragma once
// Last frame's vertex positions of the terrain-following grids, by what places them: a decal
// drawn where it was drawn last frame copies its positions instead of looking the ground up again.
#include "visuals/vfx/mod/particle.hpp"
#include "visuals/vfx/mod/particle_quad.hpp"

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <vector>

namespace kestrune::visuals::vfx {

// The bits of everything a grid's positions depend on besides the ground.
struct GridKey {
  std::array<std::uint32_t, 5> bits{};
  bool operator==(const GridKey&) const = default;
};
GridKey grid_key(const VfxParticle& particle, const QuadPlan& plan);

class GridCache {
 public:
  static constexpr std::uint32_t none = 0xffffffffu;

  // Forgets every kept grid: the ground they were laid on has changed.
  void forget();
  // Starts a frame; what the last frame kept stays readable.
  void begin_frame();
  struct Link {
    // Offset in previous() of last frame's positions for the key, or none.
    std::uint32_t from = none;
    // Offset in current() of this frame's.
    std::uint32_t at = none;
  };
  // Finds last frame's `vertices` positions for `key` and reserves this frame's. Grids linked in
  // last frame's order are found without hashing, and a key is hashed at most once a frame.
  Link link(const GridKey& key, std::uint32_t vertices);
  // Sizes current() for every keep of the frame; call before writing into it.
  void end_layout();

  const glm::vec3* previous() const { return tables_[1 - now_].positions.data(); }
  // Written by the frame's builders, each grid at its own offset, until the next begin_frame.
  glm::vec3* current() const { return current_; }

 private:
  struct Entry {
    GridKey key;
    std::uint32_t offset = none;
    std::uint32_t vertices = 0;
    // Of the key, made once and carried from frame to frame while the grid lies still.
    std::uint64_t hash = 0;
  };
  struct Table {
    // In the order kept.
    std::vector<Entry> entries;
    // Open addressing over entries, first of equal keys only; an empty slot holds none. Made on
    // the first find that the order misses, so a frame laid out as the last hashes nothing.
    std::vector<std::uint32_t> slots;
    bool hashed = false;
    std::vector<glm::vec3> positions;
    std::uint32_t used = 0;
  };
  static void hash_entries(Table& table);
  // The entry of `key` in a hashed table, or none.
  static std::uint32_t entry_of(const Table& table, const GridKey& key, std::uint64_t hash);
  Table tables_[2];
  int now_ = 0;
  // The entry of the previous table the next link tries first.
  std::size_t guess_ = 0;
  glm::vec3* current_ = nullptr;
};

}  // namespace kestrune::visuals::vfx
