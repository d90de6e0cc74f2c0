#include "engine/ecs/access.hpp"

#include <algorithm>

namespace engine::ecs {
namespace {

bool has(const std::vector<TypeId>& v, TypeId t) { return std::find(v.begin(), v.end(), t) != v.end(); }

bool overlaps(const std::vector<TypeId>& a, const std::vector<TypeId>& b) {
  return std::any_of(a.begin(), a.end(), [&](TypeId t) { return has(b, t); });
}

}  // namespace

void Access::add(std::vector<TypeId>& v, TypeId t) {
  if (!has(v, t)) v.push_back(t);
}

bool Access::read_component(TypeId t) {
  add(component_reads_, t);
  return !has(component_writes_, t);
}
bool Access::write_component(TypeId t) {
  const bool clash = has(component_writes_, t) || has(component_reads_, t);
  add(component_writes_, t);
  return !clash;
}
bool Access::read_resource(TypeId t) {
  add(resource_reads_, t);
  return !has(resource_writes_, t);
}
bool Access::write_resource(TypeId t) {
  const bool clash = has(resource_writes_, t) || has(resource_reads_, t);
  add(resource_writes_, t);
  return !clash;
}

bool Access::conflicts_with(const Access& o) const {
  if (exclusive_ || o.exclusive_) return true;
  return overlaps(component_writes_, o.component_writes_) ||
         overlaps(component_writes_, o.component_reads_) || overlaps(component_reads_, o.component_writes_) ||
         overlaps(resource_writes_, o.resource_writes_) || overlaps(resource_writes_, o.resource_reads_) ||
         overlaps(resource_reads_, o.resource_writes_);
}

}  // namespace engine::ecs
