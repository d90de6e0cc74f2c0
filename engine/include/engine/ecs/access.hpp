#pragma once
// What a system reads and writes, derived from its parameters; the basis for running
// systems side by side later and for catching parameters that alias each other.
#include "engine/ecs/type_id.hpp"

#include <string_view>
#include <vector>

namespace engine::ecs {

class Access {
 public:
  // Components are checked for aliasing per parameter (ParamAccess). Each resource call returns
  // false when the new access clashes with one already declared (a value both read and written
  // through two parameters of one system).
  void read_component(TypeId t);
  void write_component(TypeId t);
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

// The components one parameter touches and, for a query, what an entity must have and must lack
// to be reached by it. Two parameters alias only if some entity can be reached by both.
class ParamAccess {
 public:
  void read(TypeId t, std::string_view name) { note(t, name, false); }
  void write(TypeId t, std::string_view name) { note(t, name, true); }
  void require(TypeId t);
  void exclude(TypeId t);

  // A component written through one term and touched through another of this parameter; empty when none.
  std::string_view self_clash() const;
  // A component that this and `other` can both reach on one entity, one of them writing it; empty when none.
  std::string_view clash_with(const ParamAccess& other) const;

 private:
  struct Use {
    TypeId type;
    std::string_view name;
    int terms;
    bool written;
  };
  void note(TypeId t, std::string_view name, bool write);
  bool disjoint_from(const ParamAccess& other) const;

  std::vector<Use> uses_;
  std::vector<TypeId> required_;
  std::vector<TypeId> excluded_;
};

}  // namespace engine::ecs
