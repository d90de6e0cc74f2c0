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
  // Starts a frame of at most `grids` grids; what the last frame kept stays readable.
  void begin_frame(std::size_t grids);
  // The offset in previous() of last frame's `vertices` positions for `key`, or none.
  std::uint32_t find(const GridKey& key, std::uint32_t vertices) const;
  // Reserves `vertices` positions in current() for `key` and returns their offset.
  std::uint32_t keep(const GridKey& key, std::uint32_t vertices);
  // Sizes current() for every keep of the frame; call before writing into it.
  void end_layout();

  const glm::vec3* previous() const { return tables_[1 - now_].positions.data(); }
  // Written by the frame's builders, each grid at its own offset, until the next begin_frame.
  glm::vec3* current() const { return current_; }

 private:
  struct Slot {
    GridKey key;
    std::uint32_t offset = none;
    std::uint32_t vertices = 0;
  };
  struct Table {
    // Open addressing; an empty slot has offset none. Size a power of two, or empty.
    std::vector<Slot> slots;
    std::vector<glm::vec3> positions;
    std::uint32_t used = 0;
  };
  // The slot of `key` in a table with slots, or the empty slot where it would go.
  static std::size_t slot_of(const Table& table, const GridKey& key);
  Table tables_[2];
  int now_ = 0;
  glm::vec3* current_ = nullptr;
};

}  // namespace kestrune::visuals::vfx
