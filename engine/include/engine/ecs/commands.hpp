#pragma once
// Deferred world changes. A system queues them; they are applied in order right after that
// system, so later systems (and the rest of a chain) see them.
#include "engine/ecs/entity.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"

#include <memory>
#include <utility>
#include <vector>

namespace engine::ecs {

class CommandQueue {
 public:
  template <class F>
  void push(F command) {
    commands_.push_back(std::make_unique<Holder<F>>(std::move(command)));
  }
  // Runs and clears the queue in order; a command that throws is reported and the rest go on.
  void apply(World& world) {
    if (!commands_.empty()) apply_queued(world);  // most runs queue nothing
  }
  bool empty() const { return commands_.empty(); }
  std::size_t size() const { return commands_.size(); }

 private:
  struct Command {
    virtual ~Command() = default;
    virtual void run(World& world) = 0;
  };
  template <class F>
  struct Holder final : Command {
    explicit Holder(F f) : fn(std::move(f)) {}
    void run(World& world) override { fn(world); }
    F fn;
  };
  void apply_queued(World& world);

  std::vector<std::unique_ptr<Command>> commands_;
};

class Commands;

class EntityCommands {
 public:
  EntityCommands(Commands& commands, Entity id) : commands_(&commands), id_(id) {}

  Entity id() const { return id_; }

  template <class... C>
  EntityCommands& insert(C... components);
  template <class... T>
  EntityCommands& remove();
  // Removes the entity only; its children lose their parent.
  void despawn();
  // Removes the entity and all its descendants.
  void despawn_recursive();
  // Removes the descendants and keeps the entity.
  void despawn_descendants();

  EntityCommands& set_parent(Entity parent);
  EntityCommands& remove_parent();
  EntityCommands& add_child(Entity child);
  // f(ChildBuilder&): children spawned through the builder get this entity as parent.
  template <class F>
  EntityCommands& with_children(F&& f);

  Commands& commands() const { return *commands_; }

 private:
  Commands* commands_;
  Entity id_;
};

class Commands {
 public:
  Commands(World& world, CommandQueue& queue) : world_(&world), queue_(&queue) {}

  // The id is reserved at once; the components arrive when the queue is applied.
  template <class... C>
  EntityCommands spawn(C... components) {
    EntityCommands e = spawn_empty();
    if constexpr (sizeof...(C) > 0) e.insert(std::move(components)...);
    return e;
  }
  EntityCommands spawn_empty() { return EntityCommands(*this, world_->reserve()); }
  EntityCommands entity(Entity e) { return EntityCommands(*this, e); }

  template <class T>
  void insert_resource(T value) {
    queue([v = std::move(value)](World& w) mutable { w.insert_resource(std::move(v)); });
  }
  template <class T>
  void init_resource() {
    queue([](World& w) { w.init_resource<T>(); });
  }
  template <class T>
  void remove_resource() {
    queue([](World& w) { w.remove_resource<T>(); });
  }
  template <class T>
  void write_message(T message) {
    queue([m = std::move(message)](World& w) mutable { w.write_message(std::move(m)); });
  }

  // A custom command: f(World&) runs when the queue is applied.
  template <class F>
  void queue(F f) {
    queue_->push(std::move(f));
  }

 private:
  World* world_;
  CommandQueue* queue_;
};

template <class... C>
EntityCommands& EntityCommands::insert(C... components) {
  commands_->queue(
      [e = id_, ... c = std::move(components)](World& w) mutable { (w.insert(e, std::move(c)), ...); });
  return *this;
}

template <class... T>
EntityCommands& EntityCommands::remove() {
  commands_->queue([e = id_](World& w) { (w.remove<T>(e), ...); });
  return *this;
}

class ChildBuilder {
 public:
  ChildBuilder(Commands& commands, Entity parent) : commands_(&commands), parent_(parent) {}
  template <class... C>
  EntityCommands spawn(C... components) {
    EntityCommands child = commands_->spawn(std::move(components)...);
    child.set_parent(parent_);
    return child;
  }
  Entity parent() const { return parent_; }
  Commands& commands() const { return *commands_; }

 private:
  Commands* commands_;
  Entity parent_;
};

template <class F>
EntityCommands& EntityCommands::with_children(F&& f) {
  ChildBuilder builder(*commands_, id_);
  f(builder);
  return *this;
}

template <>
struct SystemParam<Commands> {
  using State = CommandQueue;
  static State init(World&, SystemMeta& m) {
    m.access.set_deferred();
    return {};
  }
  static Commands fetch(State& s, World& w, SystemTicks) { return Commands(w, s); }
  static void apply(State& s, World& w) { s.apply(w); }
};

}  // namespace engine::ecs
