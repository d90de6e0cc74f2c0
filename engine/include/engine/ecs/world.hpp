#pragma once
// The world: entities, their components in sparse sets, resources keyed by type, the change
// tick, the schedules and the error handler.
#include "engine/ecs/entity.hpp"
#include "engine/ecs/message.hpp"
#include "engine/ecs/mut.hpp"
#include "engine/ecs/schedule_label.hpp"
#include "engine/ecs/storage.hpp"
#include "engine/ecs/tick.hpp"
#include "engine/ecs/type_id.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace engine::ecs {

class Schedules;

namespace detail {
struct AnyBox {
  virtual ~AnyBox() = default;
  void* ptr = nullptr;
};
template <class T>
struct Box final : AnyBox {
  template <class... A>
  explicit Box(A&&... args) : value(std::forward<A>(args)...) {
    ptr = &value;
  }
  T value;
};

template <class T>
concept HasInsertHook = requires(World& w, Entity e) {
  T::on_insert(w, e);
};
template <class T>
concept HasRemoveHook = requires(World& w, Entity e) {
  T::on_remove(w, e);
};
template <class T>
concept HasRequired = requires {
  typename T::required_components;
};
}  // namespace detail

struct ResourceSlot {
  std::unique_ptr<detail::AnyBox> box;
  std::string_view name;
  Tick added = 0;
  Tick changed = 0;
};

// Where a failure happened ("system aim_turrets", "command insert") and what it was.
struct ErrorReport {
  std::string_view source;
  std::string_view message;
};
using ErrorHandler = std::function<void(const ErrorReport&)>;

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // --- entities ---
  // A fresh id, alive at once and without components; usable before anything is inserted.
  Entity reserve();
  Entity spawn_empty() { return reserve(); }
  template <class... C>
  Entity spawn(C... components) {
    const Entity e = reserve();
    (insert(e, std::move(components)), ...);
    return e;
  }
  // Removes the entity and its components (not its children). False for a stale id.
  bool despawn(Entity e);
  bool contains(Entity e) const;
  std::size_t entity_count() const { return alive_count_; }

  // --- components ---
  // Inserts or replaces; false (and a report) when the entity does not exist.
  template <class T>
  bool insert(Entity e, T value) {
    if (!contains(e)) {
      report_missing_entity("insert", type_name<T>(), e);
      return false;
    }
    auto& s = storage<T>();
    if (s.on_remove && s.contains(e)) s.on_remove(*this, e);
    s.insert(e, std::move(value), change_tick_);
    if (s.on_insert) s.on_insert(*this, e);
    if constexpr (detail::HasRequired<T>)
      insert_required(e, static_cast<typename T::required_components*>(nullptr));
    return true;
  }
  template <class... C>
  bool insert_all(Entity e, C... components) {
    return (insert(e, std::move(components)) && ...);
  }
  // False when there was nothing to remove.
  template <class T>
  bool remove(Entity e) {
    return remove_component(type_id<T>(), e);
  }
  bool remove_component(TypeId type, Entity e);

  template <class T>
  bool has(Entity e) const {
    const SparseSet* s = find_set(type_id<T>());
    return s && s->contains(e);
  }
  // Read access; null when absent.
  template <class T>
  const T* get(Entity e) const {
    auto* s = find_storage<T>();
    return s ? s->get(e) : nullptr;
  }
  // Write access marked at the world's current tick on dereference; null when absent.
  template <class T>
  Mut<T> get_mut(Entity e) {
    auto* s = find_storage<T>();
    if (!s) return {};
    const std::uint32_t i = s->index_of(e);
    if (i == SparseSet::npos) return {};
    return Mut<T>(&s->value(i), s->changed_slot(i), change_tick_);
  }

  template <class T>
  ComponentStorage<T>& storage() {
    const TypeId id = type_id<T>();
    if (id < storages_.size() && storages_[id]) return static_cast<ComponentStorage<T>&>(*storages_[id]);
    auto created = std::make_unique<ComponentStorage<T>>();
    if constexpr (detail::HasInsertHook<T>) created->on_insert = &T::on_insert;
    if constexpr (detail::HasRemoveHook<T>) created->on_remove = &T::on_remove;
    return static_cast<ComponentStorage<T>&>(install_storage(std::move(created)));
  }
  template <class T>
  ComponentStorage<T>* find_storage() const {
    return static_cast<ComponentStorage<T>*>(find_set(type_id<T>()));
  }
  SparseSet* find_set(TypeId type) const { return type < storages_.size() ? storages_[type].get() : nullptr; }

  // --- resources ---
  // Inserts or replaces; either way the resource counts as added and changed.
  template <class T>
  T& insert_resource(T value) {
    ResourceSlot& slot = resource_slot(type_id<T>());
    slot.box = std::make_unique<detail::Box<T>>(std::move(value));
    ++resource_revision_;
    slot.name = type_name<T>();
    slot.added = slot.changed = change_tick_;
    return static_cast<detail::Box<T>&>(*slot.box).value;
  }
  // Inserts a default value unless the resource exists.
  template <class T>
  T& init_resource() {
    if (T* existing = find_resource<T>()) return *existing;
    return insert_resource(T{});
  }
  template <class T>
  std::optional<T> remove_resource() {
    T* existing = find_resource<T>();
    if (!existing) return std::nullopt;
    std::optional<T> out(std::move(*existing));
    resources_[type_id<T>()].box.reset();
    ++resource_revision_;
    return out;
  }
  template <class T>
  bool contains_resource() const {
    return find_resource<T>() != nullptr;
  }
  // Read access; null when absent.
  template <class T>
  const T* resource() const {
    return find_resource<T>();
  }
  // Write access marked on dereference; null when absent.
  template <class T>
  Mut<T> resource_mut() {
    T* value = find_resource<T>();
    if (!value) return {};
    return Mut<T>(value, &resources_[type_id<T>()].changed, change_tick_);
  }
  template <class T>
  T* find_resource() const {
    const TypeId id = type_id<T>();
    if (id >= resources_.size() || !resources_[id].box) return nullptr;
    return static_cast<T*>(resources_[id].box->ptr);
  }
  ResourceSlot* find_resource_slot(TypeId type) {
    return type < resources_.size() && resources_[type].box ? &resources_[type] : nullptr;
  }
  ResourceSlot& resource_slot(TypeId type);
  // Moves whenever a resource comes or goes or a slot moves: a slot found at one revision is
  // still the resource's slot while the revision stays.
  std::uint64_t resource_revision() const { return resource_revision_; }

  // --- messages ---
  // Writes to Messages<T>; false (and a report) when that message type was never added.
  template <class T>
  bool write_message(T message) {
    if (auto m = resource_mut<Messages<T>>()) {
      m->write(std::move(message));
      return true;
    }
    report_error({"write_message", "message type is not registered (add_message)"});
    return false;
  }

  // --- removed components ---
  // Starts recording removals of a component type; readers call this once.
  Messages<Entity>& removals(TypeId type);

  // --- ticks ---
  Tick change_tick() const { return change_tick_; }
  // Returns the tick a system runs at and advances the counter past it.
  Tick increment_change_tick() { return change_tick_++; }
  // Once per frame: ages the removed-component logs, and every check_tick_interval ticks brings
  // the stored ticks older than max_change_age up to that age (clamp_ticks).
  void clear_trackers();
  // Brings every tick of components, resources and scheduled systems older than max_change_age
  // up to that age.
  void clamp_ticks();
  // How many times clamp_ticks ran. A tick kept outside the world is no older than
  // max_change_age while at most one clamp ran since it was taken.
  std::uint64_t clamp_count() const { return clamp_count_; }
  // Advances the counter as if `count` systems had run: for tests of very long sessions.
  void skip_change_ticks(Tick count) { change_tick_ += count; }

  // --- schedules ---
  Schedules& schedules() { return *schedules_; }
  // Runs a schedule by label; false when there is none (or it is already running).
  bool run_schedule(const ScheduleLabel& label);

  // --- errors ---
  void set_error_handler(ErrorHandler handler) { error_handler_ = std::move(handler); }
  void report_error(const ErrorReport& report) const;

 private:
  SparseSet& install_storage(std::unique_ptr<SparseSet> storage);
  void report_missing_entity(std::string_view action, std::string_view type, Entity e) const;

  template <class... R>
  void insert_required(Entity e, std::tuple<R...>*) {
    ((has<R>(e) ? void() : void(insert(e, R{}))), ...);
  }

  std::vector<std::uint32_t> generations_;
  std::vector<std::uint8_t> alive_;
  std::vector<std::uint32_t> free_;
  std::size_t alive_count_ = 0;

  std::vector<std::unique_ptr<SparseSet>> storages_;
  std::vector<ResourceSlot> resources_;
  std::uint64_t resource_revision_ = 0;
  std::vector<std::unique_ptr<Messages<Entity>>> removals_;
  std::unique_ptr<Schedules> schedules_;
  ErrorHandler error_handler_;
  Tick change_tick_ = 1;
  Tick last_clamp_ = 1;
  std::uint64_t clamp_count_ = 0;
};

}  // namespace engine::ecs
