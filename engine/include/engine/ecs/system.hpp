#pragma once
// Systems: plain functions (or lambdas) whose parameter types say what they fetch.
// A system may return void, bool (run conditions) or SystemResult (an error to report).
#include "engine/ecs/commands.hpp"
#include "engine/ecs/message_param.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace engine::ecs {

struct SystemError {
  std::string message;
};
// Return std::nullopt for success or a SystemError; errors go to the world's error handler.
using SystemResult = std::optional<SystemError>;

class System {
 public:
  struct Outcome {
    bool ran = false;    // false when a parameter could not be fetched
    bool value = false;  // the bool a run condition returned
  };

  virtual ~System() = default;
  virtual void initialize(World& world) = 0;
  // Runs the function; exceptions and returned errors are reported, never thrown.
  virtual Outcome run(World& world) = 0;
  // Applies queued commands.
  virtual void apply_deferred(World& world) = 0;

  const SystemMeta& meta() const { return *meta_; }
  SystemMeta& meta() { return *meta_; }
  bool initialized() const { return initialized_; }
  // The function's address for before/after; 0 for lambdas.
  std::uintptr_t key() const { return key_; }
  Tick last_run() const { return last_run_; }
  void clamp_last_run(Tick now) { clamp_tick(last_run_, now); }

 protected:
  // What a run reads comes first, next to the derived system's function and parameter states, so
  // a run touches few cache lines; the description, read when setting up and reporting, is kept
  // apart.
  Tick last_run_ = 0;
  bool initialized_ = false;
  bool reported_missing_ = false;
  std::uintptr_t key_ = 0;
  std::unique_ptr<SystemMeta> meta_ = std::make_unique<SystemMeta>();
};

namespace detail {

template <class... A>
struct TypeList {};

template <class F>
struct FnTraits : FnTraits<decltype(&F::operator())> {};
template <class R, class... A>
struct FnTraits<R (*)(A...)> {
  using Ret = R;
  using Args = TypeList<A...>;
};
template <class R, class... A>
struct FnTraits<R (*)(A...) noexcept> : FnTraits<R (*)(A...)> {};
template <class C, class R, class... A>
struct FnTraits<R (C::*)(A...) const> : FnTraits<R (*)(A...)> {};
template <class C, class R, class... A>
struct FnTraits<R (C::*)(A...)> : FnTraits<R (*)(A...)> {};

template <class A>
using ParamOf = std::remove_cvref_t<A>;

template <class A>
constexpr bool param_passing_ok() {
  if constexpr (std::is_same_v<ParamOf<A>, World>)
    return std::is_same_v<A, World&>;
  else
    return !std::is_lvalue_reference_v<A> || std::is_const_v<std::remove_reference_t<A>>;
}

template <class A>
constexpr bool is_local = false;
template <class T>
constexpr bool is_local<Local<T>> = true;

std::string describe_missing(std::string_view system, std::string_view what);

template <class F, class R, class... Args>
class FunctionSystem final : public System {
  static_assert((param_passing_ok<Args>() && ...),
                "take system parameters by value (Res<T>, Query<...>, Commands ...); World& is the "
                "only parameter taken by reference");
  static constexpr bool exclusive = (std::is_same_v<ParamOf<Args>, World> || ...);
  static_assert(!exclusive || ((std::is_same_v<ParamOf<Args>, World> || is_local<ParamOf<Args>>)&&...),
                "a system that takes World& may take only Local<T> beside it");
  static_assert(std::is_void_v<R> || std::is_same_v<R, bool> || std::is_same_v<R, SystemResult>,
                "a system returns void, bool (a run condition) or SystemResult");
  using States = std::tuple<typename SystemParam<ParamOf<Args>>::State...>;

 public:
  FunctionSystem(F f, std::string name, std::uintptr_t key) : f_(std::move(f)) {
    meta_->name = std::move(name);
    key_ = key;
  }

  void initialize(World& world) override {
    if (initialized_) return;
    states_.emplace(States{SystemParam<ParamOf<Args>>::init(world, *meta_)...});
    initialized_ = true;
    if (!meta_->conflict.empty()) world.report_error({meta_->name, meta_->conflict});
  }

  Outcome run(World& world) override {
    const SystemTicks ticks{last_run_, world.increment_change_tick()};
    return run_with(world, ticks, std::index_sequence_for<Args...>{});
  }

  void apply_deferred(World& world) override { apply_with(world, std::index_sequence_for<Args...>{}); }

 private:
  template <std::size_t I>
  std::string_view missing_at(World& world) {
    using P = SystemParam<ParamOf<std::tuple_element_t<I, std::tuple<Args...>>>>;
    if constexpr (requires(typename P::State & s) { P::missing(s, world); })
      return P::missing(std::get<I>(*states_), world);
    else
      return {};
  }

  template <std::size_t... I>
  Outcome run_with(World& world, SystemTicks ticks, std::index_sequence<I...>) {
    std::string_view missing;
    ((missing.empty() ? void(missing = missing_at<I>(world)) : void()), ...);
    if (!missing.empty()) {
      if (!reported_missing_) world.report_error({meta_->name, describe_missing(meta_->name, missing)});
      reported_missing_ = true;
      return {};
    }
    reported_missing_ = false;
    Outcome out{true, false};
    try {
      if constexpr (std::is_void_v<R>) {
        f_(SystemParam<ParamOf<Args>>::fetch(std::get<I>(*states_), world, ticks)...);
      } else if constexpr (std::is_same_v<R, bool>) {
        out.value = f_(SystemParam<ParamOf<Args>>::fetch(std::get<I>(*states_), world, ticks)...);
      } else {
        SystemResult r = f_(SystemParam<ParamOf<Args>>::fetch(std::get<I>(*states_), world, ticks)...);
        if (r) world.report_error({meta_->name, r->message});
      }
    } catch (const std::exception& e) {
      world.report_error({meta_->name, e.what()});
    } catch (...) {
      world.report_error({meta_->name, "unknown exception"});
    }
    last_run_ = ticks.this_run;
    return out;
  }

  template <std::size_t... I>
  void apply_with(World& world, std::index_sequence<I...>) {
    (apply_one<I>(world), ...);
  }
  template <std::size_t I>
  void apply_one(World& world) {
    using P = SystemParam<ParamOf<std::tuple_element_t<I, std::tuple<Args...>>>>;
    if constexpr (requires(typename P::State & s) { P::apply(s, world); })
      P::apply(std::get<I>(*states_), world);
  }

  F f_;
  std::optional<States> states_;
};

template <class F, class R, class... Args>
std::unique_ptr<System> make_function_system(F f, std::string name, std::uintptr_t key, TypeList<Args...>*) {
  return std::make_unique<FunctionSystem<F, R, Args...>>(std::move(f), std::move(name), key);
}

std::string default_system_name(std::string_view signature);

}  // namespace detail

// Wraps a function or lambda as a system. Function pointers are remembered by address so
// before/after can name them.
template <class F>
std::unique_ptr<System> make_system(F f, std::string name = {}) {
  using Traits = detail::FnTraits<std::decay_t<F>>;
  std::uintptr_t key = 0;
  if constexpr (std::is_pointer_v<std::decay_t<F>>) key = reinterpret_cast<std::uintptr_t>(f);
  if (name.empty()) name = detail::default_system_name(type_name<std::decay_t<F>>());
  return detail::make_function_system<std::decay_t<F>, typename Traits::Ret>(
      std::move(f), std::move(name), key, static_cast<typename Traits::Args*>(nullptr));
}

// Runs a function as a system once, outside any schedule, and applies its commands: for set-up
// code, tools and tests that need one system's parameters without an app.
template <class F>
void run_system_once(World& world, F f) {
  auto system = make_system(std::move(f));
  system->initialize(world);
  system->run(world);
  system->apply_deferred(world);
}

template <class F>
std::uintptr_t system_key(F f) {
  static_assert(
      std::is_pointer_v<std::decay_t<F>> && std::is_function_v<std::remove_pointer_t<std::decay_t<F>>>,
      "before/after name a system by its function (or a system set value)");
  return reinterpret_cast<std::uintptr_t>(f);
}

}  // namespace engine::ecs
