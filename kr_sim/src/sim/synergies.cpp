// Towers standing near their partner kinds are linked and gain the synergy's bonuses.
#include <algorithm>

#include "config_access.hpp"
#include "kr_sim/sim/sim.hpp"

namespace kr_sim::sim {

// Lists the links a tower of this type would have at the given cell, changing nothing.
// exclude_self with self_id keeps a tower that already stands from pairing with itself. Results
// come by synergy, then tower type, then tower list order, and refresh_synergies takes the first
// match.
std::vector<SynergyPreview> Sim::synergy_preview(std::size_t tower_type, std::size_t x, std::size_t z,
                                                 bool exclude_self, std::uint32_t self_id) const {
  const auto& types = config->towers;
  const std::string empty;
  const std::string& kind = tower_type < types.size() ? types[tower_type].id : empty;
  std::vector<SynergyPreview> out;
  const auto& synergies = config->synergies;
  for (std::size_t i = 0; i < synergies.size(); ++i) {
    const config::SynergyConfig& s = synergies[i];
    bool side = false;
    const std::string* other = nullptr;
    if (s.tower == kind) {
      // True when the asked-for type is the synergy's tower, the side that gains the bonuses. A
      // kind paired with itself also lands here.
      side = true;
      other = &s.partner;
    } else if (s.partner == kind) {
      other = &s.tower;
    } else {
      continue;
    }
    for (std::size_t type = 0; type < types.size(); ++type) {
      if (types[type].id != *other) continue;
      for (const SimTower& t : towers) {
        if (t.tower_type != type || (exclude_self && t.id == self_id)) continue;
        // Coordinates are unsigned, so the smaller is taken from the larger. The range is a
        // square: with cells at 2, a tower two columns and two rows away is still linked.
        const std::size_t dx = x > t.cell.x ? x - t.cell.x : t.cell.x - x;
        const std::size_t dz = z > t.cell.z ? z - t.cell.z : t.cell.z - z;
        if (dx <= s.cells && dz <= s.cells) out.push_back({i, t.id, side});
      }
    }
  }
  return out;
}

// Works out all fresh links while the old ones are still in place, then rebuilds each tower's
// bonuses from neutral values, so repeated calls do not stack them.
void Sim::refresh_synergies() {
  std::vector<std::vector<SynergyLink>> fresh(towers.size());
  for (std::size_t ti = 0; ti < towers.size(); ++ti) {
    const SimTower& t = towers[ti];
    auto& links = fresh[ti];
    for (const SynergyPreview& entry : synergy_preview(t.tower_type, t.cell.x, t.cell.z, true, t.id)) {
      if (!entry.tower_side) continue;
      const auto held = [&](const SynergyLink& l) { return l.synergy == entry.synergy; };
      // One link per synergy: a second partner nearby adds no further bonus.
      if (std::any_of(links.begin(), links.end(), held)) continue;
      std::uint32_t partner = entry.partner;
      for (const SynergyLink& old : t.synergy_links) {
        // The old partner is kept while its tower still exists, so the link does not hop when
        // another match comes earlier in the list.
        if (old.synergy == entry.synergy && tower(old.partner)) {
          partner = old.partner;
          break;
        }
      }
      links.push_back({entry.synergy, partner});
    }
  }
  std::vector<SimEvent> formed;
  const auto& synergies = config->synergies;
  for (std::size_t ti = 0; ti < towers.size(); ++ti) {
    SimTower& t = towers[ti];
    auto& links = fresh[ti];
    t.synergy_specials.clear();
    t.anti_air = false;
    t.synergy_damage_mult = 1.0f;
    t.synergy_range_mult = 1.0f;
    t.synergy_fire_rate_mult = 1.0f;
    for (const SynergyLink& link : links) {
      // Compares with the old links, so it has to run before they are replaced below. Only a
      // synergy the tower lacked raises an event; a mere change of partner does not.
      const bool was = std::any_of(t.synergy_links.begin(), t.synergy_links.end(),
                                   [&](const SynergyLink& l) { return l.synergy == link.synergy; });
      if (!was)
        formed.push_back(
            event::SynergyFormed{.tower = t.id, .partner = link.partner, .synergy = link.synergy});
      const config::SynergyConfig& s = synergies[link.synergy];
      t.synergy_specials.insert(t.synergy_specials.end(), s.specials.begin(), s.specials.end());
      t.anti_air = t.anti_air || s.anti_air;
      // Factors of several synergies multiply: 1.2 and 1.5 give 1.8.
      t.synergy_damage_mult *= s.damage_mult;
      t.synergy_range_mult *= s.range_mult;
      t.synergy_fire_rate_mult *= s.fire_rate_mult;
    }
    t.synergy_links = std::move(links);
  }
  events.insert(events.end(), formed.begin(), formed.end());
}

}  // namespace kr_sim::sim
