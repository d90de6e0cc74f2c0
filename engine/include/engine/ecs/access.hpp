#pragma once
// What a system reads and writes, derived from its parameters; the basis for running
// systems side by side later and for catching parameters that alias each other.
#include "engine/ecs/type_id.hpp"

#include <vector>

namespace engine::ecs {

class Access {
 public:
  // Each returns false when the new access clashes with one already declared (a value both
  // read and written through two parameters of one system).
  bool read_component(TypeId t);
  bool write_component(TypeId t);
  bool read_resource(TypeId t);
  bool write_resource(TypeId t);
  void set_exclusive() { exclusive_ = true; }
  void set_deferred() { deferred_ = true; }

  bool exclusive() const { return exclusive_; }
  // Queues commands that must be applied after the system.
  bool deferred() const { return deferred_; }
  const std::vector<TypeId>& component_reads() const { return component_reads_; }
  const std::vector<TypeId>& component_writes() const { return component_writes_; }
  const std::vector<TypeId>& resource_reads() const { return resource_reads_; }
  const std::vector<TypeId>& resource_writes() const { return resource_writes_; }

  // True when the two may not run at the same time.
  bool conflicts_with(const Access& other) const;

 private:
  static void add(std::vector<TypeId>& v, TypeId t);

  std::vector<TypeId> component_reads_;
  std::vector<TypeId> component_writes_;
  std::vector<TypeId> resource_reads_;
  std::vector<TypeId> resource_writes_;
  bool exclusive_ = false;
  bool deferred_ = false;
};

}  // namespace engine::ecs
