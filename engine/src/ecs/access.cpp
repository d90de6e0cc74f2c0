/*
 * Records which types are read and written, and finds uses that cannot go together. Access
 * compares whole systems, with components and resources kept apart. ParamAccess works at a finer
 * grain, where required and excluded types can prove that two uses never meet on one entity.
 */
#include "engine/ecs/access.hpp"

#include <algorithm>

namespace engine::ecs {
namespace {

bool has(const std::vector<TypeId>& v, TypeId t) { return std::find(v.begin(), v.end(), t) != v.end(); }

bool overlaps(const std::vector<TypeId>& a, const std::vector<TypeId>& b) {
  return std::any_of(a.begin(), a.end(), [&](TypeId t) { return has(b, t); });
}

void add_once(std::vector<TypeId>& v, TypeId t) {
  if (!has(v, t)) v.push_back(t);
}

}  // namespace

void Access::add(std::vector<TypeId>& v, TypeId t) { add_once(v, t); }

void Access::read_component(TypeId t) { add(component_reads_, t); }
void Access::write_component(TypeId t) { add(component_writes_, t); }
// False if the same resource is already written here. The read is recorded either way, and
// repeated reads are fine.
bool Access::read_resource(TypeId t) {
  add(resource_reads_, t);
  return !has(resource_writes_, t);
}
bool Access::write_resource(TypeId t) {
  // Checked before adding, or the new write would clash with itself. A second write counts as a
  // clash too.
  const bool clash = has(resource_writes_, t) || has(resource_reads_, t);
  add(resource_writes_, t);
  return !clash;
}

// Two reads of one type never conflict; at least one side must write it. An exclusive access
// conflicts with everything, even an empty one.
bool Access::conflicts_with(const Access& o) const {
  if (exclusive_ || o.exclusive_) return true;
  return overlaps(component_writes_, o.component_writes_) ||
         overlaps(component_writes_, o.component_reads_) || overlaps(component_reads_, o.component_writes_) ||
         overlaps(resource_writes_, o.resource_writes_) || overlaps(resource_writes_, o.resource_reads_) ||
         overlaps(resource_reads_, o.resource_writes_);
}

// Merges repeated uses of a type into one entry. The name is kept as a view, so its text must
// outlive this object.
void ParamAccess::note(TypeId t, std::string_view name, bool write) {
  for (Use& u : uses_) {
    if (u.type != t) continue;
    ++u.terms;
    u.written = u.written || write;
    return;
  }
  uses_.push_back({t, name, 1, write});
}

void ParamAccess::require(TypeId t) { add_once(required_, t); }
void ParamAccess::exclude(TypeId t) { add_once(excluded_, t); }

// Names a type used by two or more terms of which at least one writes, or gives an empty view.
std::string_view ParamAccess::self_clash() const {
  for (const Use& u : uses_)
    if (u.written && u.terms > 1) return u.name;
  return {};
}

// Sound because no entity gains or loses a component while a system runs: its commands wait.
bool ParamAccess::disjoint_from(const ParamAccess& o) const {
  // If one side requires A and the other excludes A, no entity can match both.
  return overlaps(required_, o.excluded_) || overlaps(o.required_, excluded_);
}

// Returns the first type that both use and at least one writes, unless the filters keep them
// apart.
std::string_view ParamAccess::clash_with(const ParamAccess& o) const {
  if (disjoint_from(o)) return {};
  for (const Use& u : uses_) {
    for (const Use& v : o.uses_)
      if (u.type == v.type && (u.written || v.written)) return u.name;
  }
  return {};
}

}  // namespace engine::ecs
