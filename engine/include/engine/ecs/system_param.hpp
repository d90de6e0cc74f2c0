#pragma once
// System parameters: what a system's function takes, and how the app fetches it.
// Each parameter type P has a SystemParam<P> with
//   State init(World&, SystemMeta&)           once, declares access
//   std::string_view missing(State&, World&)  optional: why it cannot be fetched now
//   P fetch(State&, World&, SystemTicks)       before every run
//   void apply(State&, World&)                 optional: deferred work after the run
#include "engine/ecs/access.hpp"
#include "engine/ecs/tick.hpp"
#include "engine/ecs/type_id.hpp"
#include "engine/ecs/world.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::ecs {

struct SystemMeta {
  std::string name;
  Access access;
  std::string conflict;  // first access clash found, reported when the system is set up

  void read_component(TypeId t, std::string_view type) {
    access.read_component(t);
    current().read(t, type);
    if (!query_open_) check_last();
  }
  void write_component(TypeId t, std::string_view type) {
    access.write_component(t);
    current().write(t, type);
    if (!query_open_) check_last();
  }
  // Reads only what is known about a component (its change ticks, its removals), never a value,
  // so it orders the system but aliases nothing.
  void observe_component(TypeId t) { access.read_component(t); }
  void read_resource(TypeId t, std::string_view type) { note(access.read_resource(t), type); }
  void write_resource(TypeId t, std::string_view type) { note(access.write_resource(t), type); }

  // A query declares its terms between these: its filters are known only once all are seen, and
  // two queries no entity can match both (one needs a component the other excludes) never alias.
  void begin_query() {
    params_.emplace_back();
    query_open_ = true;
  }
  void require_component(TypeId t) { params_.back().require(t); }
  void exclude_component(TypeId t) { params_.back().exclude(t); }
  void end_query() {
    query_open_ = false;
    check_last();
  }

 private:
  ParamAccess& current() {
    if (!query_open_) params_.emplace_back();
    return params_.back();
  }
  // The newest parameter against itself and every earlier one.
  void check_last() {
    const ParamAccess& last = params_.back();
    if (const std::string_view own = last.self_clash(); !own.empty() && conflict.empty())
      conflict = std::string(own) + " is both written and used by two terms of one query";
    for (std::size_t i = 0; i + 1 < params_.size(); ++i) {
      const std::string_view clash = last.clash_with(params_[i]);
      note(clash.empty(), clash);
    }
  }
  void note(bool ok, std::string_view type) {
    if (!ok && conflict.empty()) conflict = std::string(type) + " is both read and written by two parameters";
  }

  std::vector<ParamAccess> params_;
  bool query_open_ = false;
};

template <class P>
struct SystemParam {
  static_assert(dependent_false<P>,
                "not a system parameter: a system takes, by value, Res<T>, ResMut<T>, "
                "std::optional<Res<T>>, std::optional<ResMut<T>>, Query<...>, Commands, "
                "MessageReader<T>, MessageWriter<T>, Local<T>, RemovedComponents<T>; "
                "or World& (with Local<T> only)");
};

// A read-only resource. The system is skipped (and it is reported once) when it is missing.
template <class T>
class Res {
 public:
  Res(const T* value, const Tick* added, const Tick* changed, SystemTicks ticks)
      : value_(value), added_(added), changed_(changed), ticks_(ticks) {}
  const T& operator*() const { return *value_; }
  const T* operator->() const { return value_; }
  const T& get() const { return *value_; }
  bool is_added() const { return is_newer(*added_, ticks_.last_run, ticks_.this_run); }
  bool is_changed() const { return is_newer(*changed_, ticks_.last_run, ticks_.this_run); }

 private:
  const T* value_;
  const Tick* added_;
  const Tick* changed_;
  SystemTicks ticks_;
};

// A writable resource: a change is marked on writing dereference (->, *), by set_changed, or
// by set_if_neq with a different value; get() reads without marking.
template <class T>
class ResMut {
 public:
  ResMut(T* value, const Tick* added, Tick* changed, SystemTicks ticks)
      : value_(value), added_(added), changed_(changed), ticks_(ticks) {}
  T& operator*() const {
    set_changed();
    return *value_;
  }
  T* operator->() const {
    set_changed();
    return value_;
  }
  const T& get() const { return *value_; }
  T& bypass_change_detection() const { return *value_; }
  void set_changed() const { *changed_ = ticks_.this_run; }
  bool set_if_neq(T next) const {
    if (*value_ == next) return false;
    *value_ = std::move(next);
    set_changed();
    return true;
  }
  bool is_added() const { return is_newer(*added_, ticks_.last_run, ticks_.this_run); }
  bool is_changed() const { return is_newer(*changed_, ticks_.last_run, ticks_.this_run); }

 private:
  T* value_;
  const Tick* added_;
  Tick* changed_;
  SystemTicks ticks_;
};

namespace detail {
// A resource's slot and value kept by a parameter between runs, found again only after
// resources came or went: most frames a fetch is one compare, and reads neither the world's
// slot nor the resource's box.
struct KeptSlot {
  const World* world = nullptr;
  std::uint64_t revision = 0;
  ResourceSlot* slot = nullptr;  // null while the resource is missing
  void* value = nullptr;
};
template <class T>
ResourceSlot* kept_slot(KeptSlot& k, World& w) {
  if (k.world != &w || k.revision != w.resource_revision()) {
    k.world = &w;
    k.revision = w.resource_revision();
    k.slot = w.find_resource_slot(type_id<T>());
    k.value = k.slot ? k.slot->box->ptr : nullptr;
  }
  return k.slot;
}
// The kept value; call after kept_slot found the resource.
template <class T>
T* kept_value(const KeptSlot& k) {
  return static_cast<T*>(k.value);
}
}  // namespace detail

template <class T>
struct SystemParam<Res<T>> {
  using State = detail::KeptSlot;
  static State init(World&, SystemMeta& m) {
    m.read_resource(type_id<T>(), type_name<T>());
    return {};
  }
  static std::string_view missing(State& s, World& w) {
    return detail::kept_slot<T>(s, w) ? std::string_view{} : type_name<T>();
  }
  static Res<T> fetch(State& k, World& w, SystemTicks t) {
    ResourceSlot* s = detail::kept_slot<T>(k, w);
    return Res<T>(detail::kept_value<const T>(k), &s->added, &s->changed, t);
  }
};

template <class T>
struct SystemParam<ResMut<T>> {
  using State = detail::KeptSlot;
  static State init(World&, SystemMeta& m) {
    m.write_resource(type_id<T>(), type_name<T>());
    return {};
  }
  static std::string_view missing(State& s, World& w) {
    return detail::kept_slot<T>(s, w) ? std::string_view{} : type_name<T>();
  }
  static ResMut<T> fetch(State& k, World& w, SystemTicks t) {
    ResourceSlot* s = detail::kept_slot<T>(k, w);
    return ResMut<T>(detail::kept_value<T>(k), &s->added, &s->changed, t);
  }
};

// A resource parameter that may be missing: none instead of skipping the system.
template <class Param, class T>
struct OptionalResourceParam {
  using State = detail::KeptSlot;
  static State init(World& w, SystemMeta& m) {
    SystemParam<Param>::init(w, m);
    return {};
  }
  static std::optional<Param> fetch(State& s, World& w, SystemTicks t) {
    if (!detail::kept_slot<T>(s, w)) return std::nullopt;
    return SystemParam<Param>::fetch(s, w, t);
  }
};

template <class T>
struct SystemParam<std::optional<Res<T>>> : OptionalResourceParam<Res<T>, T> {};

template <class T>
struct SystemParam<std::optional<ResMut<T>>> : OptionalResourceParam<ResMut<T>, T> {};

// Per-system state, default-constructed when the system is set up, kept between runs.
template <class T>
class Local {
 public:
  explicit Local(T* value) : value_(value) {}
  T& operator*() const { return *value_; }
  T* operator->() const { return value_; }

 private:
  T* value_;
};

template <class T>
struct SystemParam<Local<T>> {
  static_assert(std::is_default_constructible_v<T>, "Local<T> needs a default-constructible T");
  using State = T;
  static State init(World&, SystemMeta&) { return T{}; }
  static Local<T> fetch(State& s, World&, SystemTicks) { return Local<T>(&s); }
};

// The exclusive form: the system gets the whole world and nothing else runs beside it.
template <>
struct SystemParam<World> {
  struct State {};
  static State init(World&, SystemMeta& m) {
    m.access.set_exclusive();
    return {};
  }
  static World& fetch(State&, World& w, SystemTicks) { return w; }
};

}  // namespace engine::ecs
