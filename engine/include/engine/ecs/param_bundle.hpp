#pragma once
// Several system parameters fetched as one value. A game type T that is constructible from the
// parameters P... (in that order) becomes a system parameter with
//   template <> struct engine::ecs::SystemParam<T> : engine::ecs::ParamBundle<T, P...> {};
// Access, missing resources and deferred work are those of the parts.
#include "engine/ecs/system_param.hpp"

#include <string_view>
#include <tuple>
#include <utility>

namespace engine::ecs {

template <class T, class... P>
struct ParamBundle {
  using State = std::tuple<typename SystemParam<P>::State...>;

  static State init(World& w, SystemMeta& m) {
    // Braced initialisation runs the parts in order, so their access is declared in order.
    return State{SystemParam<P>::init(w, m)...};
  }

  static std::string_view missing(State& s, World& w) {
    return missing_with(s, w, std::index_sequence_for<P...>{});
  }

  static T fetch(State& s, World& w, SystemTicks t) {
    return fetch_with(s, w, t, std::index_sequence_for<P...>{});
  }

  static void apply(State& s, World& w) { apply_with(s, w, std::index_sequence_for<P...>{}); }

 private:
  template <std::size_t I>
  using Part = SystemParam<std::tuple_element_t<I, std::tuple<P...>>>;

  template <std::size_t... I>
  static std::string_view missing_with(State& s, World& w, std::index_sequence<I...>) {
    std::string_view why;
    ((why.empty() ? void(why = missing_one<I>(s, w)) : void()), ...);
    return why;
  }
  template <std::size_t I>
  static std::string_view missing_one(State& s, World& w) {
    if constexpr (requires { Part<I>::missing(std::get<I>(s), w); })
      return Part<I>::missing(std::get<I>(s), w);
    else
      return {};
  }

  template <std::size_t... I>
  static T fetch_with(State& s, World& w, SystemTicks t, std::index_sequence<I...>) {
    return T{Part<I>::fetch(std::get<I>(s), w, t)...};
  }

  template <std::size_t... I>
  static void apply_with(State& s, World& w, std::index_sequence<I...>) {
    (apply_one<I>(s, w), ...);
  }
  template <std::size_t I>
  static void apply_one(State& s, World& w) {
    if constexpr (requires { Part<I>::apply(std::get<I>(s), w); }) Part<I>::apply(std::get<I>(s), w);
  }
};

}  // namespace engine::ecs
