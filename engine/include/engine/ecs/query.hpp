#pragma once
// Queries: typed views over the entities that have a set of components.
//   Query<Transform&, const TurretTop&>             Mut<Transform>, const TurretTop&
//   Query<Entity, const Enemy&, With<Boss>>         filters take no place in the item
//   Query<const Node&, Optional<const Text&>>       const Text* (null when absent)
//   Query<Tower&, Changed<Tower>, Without<Ghost>>
//   Query<Ref<Transform>>                           Ref<Transform>: the value and is_changed()
// Writing access (T&) hands out Mut<T>, which marks a change only when written through.
#include "engine/ecs/entity.hpp"
#include "engine/ecs/mut.hpp"
#include "engine/ecs/storage.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

// Tells the vectoriser that iterations of the loop that follows do not depend on each other.
// Not for clang: it warns wherever it cannot follow the hint, and warnings are errors.
#if defined(__GNUC__) && !defined(__clang__)
#define ENGINE_ECS_IVDEP _Pragma("GCC ivdep")
#else
#define ENGINE_ECS_IVDEP
#endif

namespace engine::ecs {

template <class T>
struct With {};
template <class T>
struct Without {};
template <class T>
struct Added {};
template <class T>
struct Changed {};
template <class T>
struct Optional {};

// A read of T that also says whether T changed since the system's last run, as Changed<T> would,
// without filtering on it: one scan both reads the values and tells the changed ones apart.
template <class T>
class Ref {
 public:
  Ref(const T& value, bool changed) : value_(&value), changed_(changed) {}
  const T& get() const { return *value_; }
  const T& operator*() const { return *value_; }
  const T* operator->() const { return value_; }
  bool is_changed() const { return changed_; }

 private:
  const T* value_;
  bool changed_;
};

namespace detail {

struct NoStorage {};

template <class Term>
struct QueryTerm {
  static_assert(dependent_false<Term>,
                "a query term is T&, const T&, Entity, Optional<T&>, Optional<const T&>, Ref<T>, "
                "With<T>, Without<T>, Added<T> or Changed<T>");
};

// Fields of every term: Component (or void), Storage, required (must be present; may drive
// the iteration), probe (looked up but may be absent), data (has an item).
template <>
struct QueryTerm<Entity> {
  using Storage = NoStorage;
  static constexpr bool required = false, probe = false, data = true;
  using Item = Entity;
  using Column = Storage*;
  static Column column(Storage* s) { return s; }
  static void declare(SystemMeta&) {}
  static bool test(const Column&, std::uint32_t, SystemTicks) { return true; }
  static Item fetch(const Column&, std::uint32_t, Entity e, SystemTicks) { return e; }
};

template <class T>
struct QueryTerm<const T&> {
  using Component = T;
  using Storage = ComponentStorage<T>;
  static constexpr bool required = true, probe = false, data = true;
  using Item = const T&;
  using Column = const T*;  // the dense values, read at the dense index
  static Column column(Storage* s) { return s->values(); }
  static void declare(SystemMeta& m) {
    m.read_component(type_id<T>(), type_name<T>());
    m.require_component(type_id<T>());
  }
  static bool test(const Column&, std::uint32_t i, SystemTicks) { return i != SparseSet::npos; }
  static Item fetch(const Column& c, std::size_t i, Entity, SystemTicks) {
    if constexpr (Storage::is_marker)
      return *c;
    else
      return c[i];
  }
};

template <class T>
struct QueryTerm<T&> {
  using Component = T;
  using Storage = ComponentStorage<T>;
  static constexpr bool required = true, probe = false, data = true;
  using Item = Mut<T>;
  struct Column {
    T* values;
    Storage* storage;
  };
  static Column column(Storage* s) { return {s->values(), s}; }
  static void declare(SystemMeta& m) {
    m.write_component(type_id<T>(), type_name<T>());
    m.require_component(type_id<T>());
  }
  static bool test(const Column&, std::uint32_t i, SystemTicks) { return i != SparseSet::npos; }
  static T* value(const Column& c, std::size_t i) {
    if constexpr (Storage::is_marker)
      return c.values;
    else
      return c.values + i;
  }
  static Item fetch(const Column& c, std::uint32_t i, Entity, SystemTicks t) {
    return Mut<T>(value(c, i), c.storage->changed_slot(i), t.this_run);
  }
  // In a dense scan the write lands in `mark`, which the scan gathers into its run's bits.
  static Item fetch_marked(const Column& c, std::size_t i, Tick* mark, SystemTicks t) {
    return Mut<T>(value(c, i), mark, t.this_run);
  }
};

template <class T>
struct QueryTerm<Optional<const T&>> {
  using Component = T;
  using Storage = ComponentStorage<T>;
  static constexpr bool required = false, probe = true, data = true;
  using Item = const T*;
  using Column = Storage*;
  static Column column(Storage* s) { return s; }
  static void declare(SystemMeta& m) { m.read_component(type_id<T>(), type_name<T>()); }
  static bool test(const Column&, std::uint32_t, SystemTicks) { return true; }
  static Item fetch(Storage* s, std::uint32_t i, Entity, SystemTicks) {
    return i == SparseSet::npos ? nullptr : &s->value(i);
  }
};

template <class T>
struct QueryTerm<Optional<T&>> {
  using Component = T;
  using Storage = ComponentStorage<T>;
  static constexpr bool required = false, probe = true, data = true;
  using Item = Mut<T>;
  using Column = Storage*;
  static Column column(Storage* s) { return s; }
  static void declare(SystemMeta& m) { m.write_component(type_id<T>(), type_name<T>()); }
  static bool test(const Column&, std::uint32_t, SystemTicks) { return true; }
  static Item fetch(Storage* s, std::uint32_t i, Entity, SystemTicks t) {
    if (i == SparseSet::npos) return {};
    return Mut<T>(&s->value(i), s->changed_slot(i), t.this_run);
  }
};

template <class T>
struct QueryTerm<Ref<T>> {
  using Component = T;
  using Storage = ComponentStorage<T>;
  static constexpr bool required = true, probe = false, data = true;
  using Item = Ref<T>;
  using Column = const Storage*;
  static Column column(Storage* s) { return s; }
  static void declare(SystemMeta& m) {
    m.read_component(type_id<T>(), type_name<T>());
    m.observe_component(type_id<T>());
    m.require_component(type_id<T>());
  }
  static bool test(const Column&, std::uint32_t i, SystemTicks) { return i != SparseSet::npos; }
  static Item fetch(const Column& c, std::size_t i, Entity, SystemTicks t) {
    const auto index = static_cast<std::uint32_t>(i);
    return Item(c->value(index), is_newer(c->changed_tick(index), t.last_run, t.this_run));
  }
};

template <class T>
struct QueryTerm<With<T>> {
  using Component = T;
  using Storage = ComponentStorage<T>;
  static constexpr bool required = true, probe = false, data = false;
  static void declare(SystemMeta& m) { m.require_component(type_id<T>()); }
  using Column = Storage*;
  static Column column(Storage* s) { return s; }
  static bool test(const Column&, std::uint32_t i, SystemTicks) { return i != SparseSet::npos; }
};

template <class T>
struct QueryTerm<Without<T>> {
  using Component = T;
  using Storage = ComponentStorage<T>;
  static constexpr bool required = false, probe = true, data = false;
  static void declare(SystemMeta& m) { m.exclude_component(type_id<T>()); }
  using Column = Storage*;
  static Column column(Storage* s) { return s; }
  static bool test(const Column&, std::uint32_t i, SystemTicks) { return i == SparseSet::npos; }
};

// Added<T> and Changed<T>: the component is there and its tick of that kind is newer than the
// system's last run.
enum class TickKind { added, changed };

template <class T, TickKind Kind>
struct TickTerm {
  using Component = T;
  using Storage = ComponentStorage<T>;
  static constexpr bool required = true, probe = false, data = false;
  static void declare(SystemMeta& m) {
    m.observe_component(type_id<T>());
    m.require_component(type_id<T>());
  }
  using Column = const Storage*;
  static Column column(Storage* s) { return s; }
  static bool test(const Column& c, std::uint32_t i, SystemTicks t) {
    if (i == SparseSet::npos) return false;
    if constexpr (Kind == TickKind::added)
      return is_newer(c->added_ticks()[i], t.last_run, t.this_run);
    else
      return is_newer(c->changed_tick(i), t.last_run, t.this_run);
  }
};

template <class T>
struct QueryTerm<Added<T>> : TickTerm<T, TickKind::added> {};

template <class T>
struct QueryTerm<Changed<T>> : TickTerm<T, TickKind::changed> {};

// Terms whose only test is "the component is there".
template <class Term>
constexpr bool presence_only = false;
template <class T>
constexpr bool presence_only<const T&> = true;
template <class T>
constexpr bool presence_only<T&> = true;
template <class T>
constexpr bool presence_only<With<T>> = true;
template <class T>
constexpr bool presence_only<Ref<T>> = true;

// Terms that hand out Mut<T>, whose writes a dense scan gathers per run.
template <class Term>
constexpr bool marks_changes = false;
template <class T>
constexpr bool marks_changes<T&> = !std::is_const_v<T>;

template <class Term>
typename QueryTerm<Term>::Storage* resolve_storage(World& w) {
  using S = typename QueryTerm<Term>::Storage;
  if constexpr (std::is_same_v<S, NoStorage>)
    return nullptr;
  else
    return &w.storage<typename QueryTerm<Term>::Component>();
}

template <class... Terms>
constexpr auto data_term_indices() {
  constexpr std::array<bool, sizeof...(Terms)> is_data{QueryTerm<Terms>::data...};
  constexpr std::size_t count = (std::size_t{QueryTerm<Terms>::data} + ... + 0);
  std::array<std::size_t, count> out{};
  std::size_t k = 0;
  for (std::size_t i = 0; i < is_data.size(); ++i)
    if (is_data[i]) out[k++] = i;
  return out;
}

template <class... Items>
struct ItemOf {
  using type = std::tuple<Items...>;
};
template <class One>
struct ItemOf<One> {
  using type = One;
};

// What get() gives: a pointer for a single const T&, a nullable Mut<T> for a single T&,
// otherwise an optional item.
template <class Item>
struct GetResultOf {
  using type = std::optional<Item>;
};
template <class T>
struct GetResultOf<const T&> {
  using type = const T*;
};
template <class T>
struct GetResultOf<Mut<T>> {
  using type = Mut<T>;
};

}  // namespace detail

// The matched-entity cache and the storages of one query; kept by the system between runs.
// Usable on its own outside systems: QueryState<const A&> state(world); state.query(world).
template <class... Terms>
class QueryState {
 public:
  static_assert(sizeof...(Terms) > 0, "a query needs at least one term");
  static_assert((detail::QueryTerm<Terms>::required || ...),
                "a query needs a component term (T&, const T&, With<T>, Added<T> or Changed<T>)"
                " to know which entities to visit");
  static constexpr std::size_t count = sizeof...(Terms);
  using Storages = std::tuple<typename detail::QueryTerm<Terms>::Storage*...>;

  explicit QueryState(World& w) : world_(&w), storages_{detail::resolve_storage<Terms>(w)...} {}

  static void declare(SystemMeta& m) {
    m.begin_query();
    (detail::QueryTerm<Terms>::declare(m), ...);
    m.end_query();
  }

  Storages& storages() { return storages_; }
  World& world() { return *world_; }

  // The smallest required storage drives iteration; "aligned" means every other required
  // storage starts with the same entities in the same order, so dense index i is valid in all.
  SparseSet* driver() {
    SparseSet* best = nullptr;
    for_required([&](SparseSet* s) {
      if (!best || s->size() < best->size()) best = s;
    });
    return best;
  }
  bool aligned(SparseSet* driver) {
    std::array<std::uint64_t, count> versions{};
    std::size_t k = 0;
    for_required([&](SparseSet* s) { versions[k++] = s->layout_version() * 2 + (s == driver); });
    if (cache_valid_ && versions == cached_versions_) return cached_aligned_;
    bool all = true;
    const auto ents = driver->entities();
    // An empty driver has nothing to compare (and memcmp must not see its null data).
    for_required([&](SparseSet* s) {
      if (s != driver && all && !ents.empty())
        all = std::memcmp(s->entities().data(), ents.data(), ents.size() * sizeof(Entity)) == 0;
    });
    cached_versions_ = versions;
    cached_aligned_ = all;
    cache_valid_ = true;
    return all;
  }

  auto query(World& w);

  SystemTicks next_ticks() {
    SystemTicks t{last_run_, world_->increment_change_tick()};
    last_run_ = t.this_run;
    return t;
  }

 private:
  template <class F>
  void for_required(F f) {
    for_required_impl(f, std::index_sequence_for<Terms...>{});
  }
  template <class F, std::size_t... I>
  void for_required_impl(F& f, std::index_sequence<I...>) {
    (visit_required<I>(f), ...);
  }
  template <std::size_t I, class F>
  void visit_required(F& f) {
    using Term = detail::QueryTerm<std::tuple_element_t<I, std::tuple<Terms...>>>;
    if constexpr (Term::required) f(static_cast<SparseSet*>(std::get<I>(storages_)));
  }

  World* world_;
  Storages storages_;
  std::array<std::uint64_t, count> cached_versions_{};
  bool cached_aligned_ = false;
  bool cache_valid_ = false;
  Tick last_run_ = 0;
};

enum class QuerySingleError { none, no_entities, multiple_entities };

template <class Result>
struct QuerySingle {
  Result value{};
  QuerySingleError error = QuerySingleError::none;

  explicit operator bool() const { return error == QuerySingleError::none; }
  decltype(auto) operator*() const { return *value; }
  auto operator->() const {
    if constexpr (std::is_pointer_v<Result>)
      return value;
    else if constexpr (requires { value.operator->(); })
      return value.operator->();
    else
      return &*value;
  }
  std::string_view message() const {
    switch (error) {
      case QuerySingleError::none: return {};
      case QuerySingleError::no_entities: return "no entity matches the query";
      case QuerySingleError::multiple_entities: return "more than one entity matches the query";
    }
    return {};
  }
};

template <class... Terms>
class Query {
  static constexpr auto data_index = detail::data_term_indices<Terms...>();
  static constexpr std::size_t N = sizeof...(Terms);
  using TermList = std::tuple<Terms...>;
  template <std::size_t I>
  using TermAt = detail::QueryTerm<std::tuple_element_t<I, TermList>>;
  using Indices = std::array<std::uint32_t, N>;
  // Base pointers of the dense arrays, taken once per iteration.
  using Columns = std::tuple<typename detail::QueryTerm<Terms>::Column...>;

  template <std::size_t... J>
  static auto item_type(std::index_sequence<J...>) ->
      typename detail::ItemOf<typename TermAt<data_index[J]>::Item...>::type;

 public:
  static_assert(data_index.size() > 0, "a query needs at least one term that yields data");
  using Item = decltype(item_type(std::make_index_sequence<data_index.size()>{}));
  using GetResult = typename detail::GetResultOf<Item>::type;

  Query(QueryState<Terms...>& state, SystemTicks ticks) : state_(&state), ticks_(ticks) {}

  class Iterator {
   public:
    using value_type = Item;
    using difference_type = std::ptrdiff_t;
    Iterator() = default;
    Iterator(const Query* q, std::uint32_t i, std::uint32_t n, const Entity* ents, bool aligned)
        : q_(q), i_(i), n_(n), ents_(ents), aligned_(aligned), cols_(q->columns()) {
      settle();
    }
    Item operator*() const { return q_->make_item(cols_, ents_[i_], idx_); }
    Iterator& operator++() {
      ++i_;
      settle();
      return *this;
    }
    void operator++(int) { ++*this; }
    bool operator==(const Iterator& o) const { return i_ == o.i_; }
    std::pair<Entity, Indices> current() const { return {ents_[i_], idx_}; }

   private:
    void settle() {
      for (; i_ < n_; ++i_)
        if (aligned_ ? q_->locate<true>(cols_, ents_[i_], i_, idx_)
                     : q_->locate<false>(cols_, ents_[i_], i_, idx_))
          return;
    }
    const Query* q_ = nullptr;
    std::uint32_t i_ = 0, n_ = 0;
    const Entity* ents_ = nullptr;
    bool aligned_ = false;
    Columns cols_{};
    Indices idx_{};
  };

  Iterator begin() const {
    SparseSet* d = state_->driver();
    const auto n = static_cast<std::uint32_t>(d->size());
    return Iterator(this, 0, n, d->entities().data(), state_->aligned(d));
  }
  Iterator end() const {
    SparseSet* d = state_->driver();
    return Iterator(this, static_cast<std::uint32_t>(d->size()), 0, nullptr, true);
  }

  // Calls f with the item's parts as separate arguments: f(Mut<A>, const B&). Fastest form.
  // The Mut items are valid only inside the call.
  template <class F>
  void for_each(F&& f) const {
    SparseSet* d = state_->driver();
    if (!state_->aligned(d))
      scan<false>(d, f);
    else if constexpr (marked_count > 0)
      scan_runs(d, f);
    else
      scan<true>(d, f);
  }

  GetResult get(Entity e) const {
    Indices idx;
    const Columns cols = columns();
    if (!locate<false>(cols, e, 0, idx)) return GetResult{};
    return to_result(make_item(cols, e, idx));
  }
  bool contains(Entity e) const {
    Indices idx;
    return locate<false>(columns(), e, 0, idx);
  }

  // The one matching entity; tells apart none and several.
  QuerySingle<GetResult> single() const {
    auto it = begin();
    const auto last = end();
    if (it == last) return {GetResult{}, QuerySingleError::no_entities};
    GetResult first = to_result(*it);
    if (++it != last) return {GetResult{}, QuerySingleError::multiple_entities};
    return {std::move(first), QuerySingleError::none};
  }

  std::size_t count() const {
    std::size_t n = 0;
    for (auto it = begin(), last = end(); it != last; ++it) ++n;
    return n;
  }
  bool is_empty() const { return begin() == end(); }

  // Both entities' items at once; none when they are the same entity or either does not match.
  std::optional<std::pair<Item, Item>> get_pair(Entity a, Entity b) const {
    if (a == b) return std::nullopt;
    Indices ia, ib;
    const Columns cols = columns();
    if (!locate<false>(cols, a, 0, ia) || !locate<false>(cols, b, 0, ib)) return std::nullopt;
    return std::pair<Item, Item>(make_item(cols, a, ia), make_item(cols, b, ib));
  }

  // Calls f(item_a, item_b) once for every unordered pair of distinct matching entities.
  template <class F>
  void for_each_pair(F&& f) const {
    std::vector<std::pair<Entity, Indices>> matched;
    for (auto it = begin(), last = end(); it != last; ++it) matched.push_back(it.current());
    const Columns cols = columns();
    for (std::size_t i = 0; i < matched.size(); ++i)
      for (std::size_t j = i + 1; j < matched.size(); ++j)
        f(make_item(cols, matched[i].first, matched[i].second),
          make_item(cols, matched[j].first, matched[j].second));
  }

  SystemTicks ticks() const { return ticks_; }

 private:
  Columns columns() const { return columns_impl(std::make_index_sequence<N>{}); }
  template <std::size_t... I>
  Columns columns_impl(std::index_sequence<I...>) const {
    auto& s = state_->storages();
    return Columns(TermAt<I>::column(std::get<I>(s))...);
  }

  template <bool Aligned>
  bool locate(const Columns& cols, Entity e, std::uint32_t i, Indices& idx) const {
    return locate_impl<Aligned>(cols, e, i, idx, std::make_index_sequence<N>{});
  }
  template <bool Aligned, std::size_t... I>
  bool locate_impl(const Columns& cols, Entity e, std::uint32_t i, Indices& idx,
                   std::index_sequence<I...>) const {
    auto& s = state_->storages();
    return ((locate_one<Aligned, I>(std::get<I>(s), e, i, idx[I]) && test_one<Aligned, I>(cols, idx[I])) &&
            ...);
  }
  // In an aligned scan a required term is present by construction; only tick filters and
  // probes are left to test, which keeps the plain loop free of branches.
  template <bool Aligned, std::size_t I>
  bool test_one(const Columns& cols, std::uint32_t index) const {
    if constexpr (Aligned && TermAt<I>::required && detail::presence_only<std::tuple_element_t<I, TermList>>)
      return true;
    else
      return TermAt<I>::test(std::get<I>(cols), index, ticks_);
  }
  template <bool Aligned, std::size_t I, class S>
  static bool locate_one(S* s, Entity e, std::uint32_t i, std::uint32_t& out) {
    if constexpr (TermAt<I>::required)
      out = Aligned ? i : s->index_of(e);
    else if constexpr (TermAt<I>::probe)
      out = s->index_of(e);
    else
      out = 0;
    return true;
  }

  static GetResult to_result(Item item) {
    if constexpr (std::is_pointer_v<GetResult>)
      return &item;
    else
      return GetResult(std::move(item));
  }

  Item make_item(const Columns& cols, Entity e, const Indices& idx) const {
    return make_item_impl(cols, e, idx, std::make_index_sequence<data_index.size()>{});
  }
  template <std::size_t... J>
  Item make_item_impl(const Columns& cols, Entity e, const Indices& idx, std::index_sequence<J...>) const {
    return Item(
        TermAt<data_index[J]>::fetch(std::get<data_index[J]>(cols), idx[data_index[J]], e, ticks_)...);
  }

  template <bool Aligned, class F>
  void scan(SparseSet* d, F& f) const {
    const Entity* ents = d->entities().data();
    const auto n = static_cast<std::uint32_t>(d->size());
    const Columns cols = columns();
    const SystemTicks ticks = ticks_;
    Indices idx;
    for (std::uint32_t i = 0; i < n; ++i) {
      if (!locate<Aligned>(cols, ents[i], i, idx)) continue;
      call(f, cols, ticks, ents[i], idx, std::make_index_sequence<data_index.size()>{});
    }
  }
  template <class F, std::size_t... J>
  static void call(F& f, const Columns& cols, SystemTicks ticks, Entity e, const Indices& idx,
                   std::index_sequence<J...>) {
    f(TermAt<data_index[J]>::fetch(std::get<data_index[J]>(cols), idx[data_index[J]], e, ticks)...);
  }

  // The terms that hand out Mut<T>, by term index.
  static constexpr std::size_t marked_count =
      (std::size_t{detail::marks_changes<Terms>} + ... + 0);
  static constexpr auto marked_index = [] {
    constexpr std::array<bool, N> marks{detail::marks_changes<Terms>...};
    std::array<std::size_t, marked_count> out{};
    std::size_t k = 0;
    for (std::size_t i = 0; i < N; ++i)
      if (marks[i]) out[k++] = i;
    return out;
  }();
  static constexpr std::size_t marked_slot(std::size_t term) {
    for (std::size_t k = 0; k < marked_count; ++k)
      if (marked_index[k] == term) return k;
    return marked_count;
  }
  using Marks = std::array<Tick, marked_count>;

  // An aligned scan that writes: each write goes to a local mark, and the marks of a run of
  // slots become one bit mask and one tick in the storage, instead of a tick store per slot.
  template <class F>
  void scan_runs(SparseSet* d, F& f) const {
    const Entity* ents = d->entities().data();
    const auto n = static_cast<std::uint32_t>(d->size());
    const Columns cols = columns();
    const SystemTicks ticks = ticks_;
    constexpr std::uint32_t run = SparseSet::run_size;
    for (std::uint32_t first = 0; first < n; first += run) {
      Flags flags{};
      if (n - first >= run)
        scan_run<run>(f, cols, ticks, ents + first, first, flags);
      else
        scan_run<0>(f, cols, ticks, ents + first, first, flags, n - first);
      std::array<std::uint64_t, marked_count> written{};
      for (std::size_t k = 0; k < marked_count; ++k) written[k] = pack_bits(flags[k]);
      commit_runs(first / run, written, ticks.this_run, std::make_index_sequence<marked_count>{});
    }
  }
  using Flags = std::array<std::array<std::uint8_t, SparseSet::run_size>, marked_count>;
  // Byte j (0 or 1) becomes bit j.
  static std::uint64_t pack_bits(const std::array<std::uint8_t, SparseSet::run_size>& bytes) {
    std::uint64_t bits = 0;
    for (std::size_t g = 0; g < SparseSet::run_size / 8; ++g) {
      std::uint64_t eight;
      std::memcpy(&eight, bytes.data() + g * 8, 8);
      bits |= ((eight * 0x0102040810204080ull) >> 56) << (g * 8);
    }
    return bits;
  }
  // `Length` slots, or `length` when it is 0. A full run has a fixed length, so the compiler may
  // vectorise it; the items of one entity never depend on another's, which ivdep promises.
  template <std::uint32_t Length, class F>
  void scan_run(F& f, const Columns& cols, SystemTicks ticks, const Entity* ents, std::uint32_t first,
                Flags& flags, std::uint32_t length = Length) const {
    if constexpr (Length != 0) length = Length;
    Indices idx;
    ENGINE_ECS_IVDEP
    for (std::uint32_t j = 0; j < length; ++j) {
      // A wide index, so the addresses of a run are affine.
      const std::size_t i = std::size_t{first} + j;
      Marks marks;
      marks.fill(ticks.this_run + 1);
      const bool found = locate<true>(cols, ents[j], static_cast<std::uint32_t>(i), idx);
      if (found)
        call_marked(f, cols, ticks, ents[j], i, idx, marks, std::make_index_sequence<data_index.size()>{});
      for (std::size_t k = 0; k < marked_count; ++k) flags[k][j] = found && marks[k] == ticks.this_run;
    }
  }
  template <class F, std::size_t... J>
  static void call_marked(F& f, const Columns& cols, SystemTicks ticks, Entity e, std::size_t i,
                          const Indices& idx, Marks& marks, std::index_sequence<J...>) {
    f(fetch_marked<data_index[J]>(cols, ticks, e, i, idx, marks)...);
  }
  // Required terms sit at the scan's own index; probes where `locate` found them.
  template <std::size_t I>
  static auto fetch_marked(const Columns& cols, SystemTicks ticks, Entity e, std::size_t i,
                           const Indices& idx, Marks& marks) {
    if constexpr (detail::marks_changes<std::tuple_element_t<I, TermList>>)
      return TermAt<I>::fetch_marked(std::get<I>(cols), i, &marks[marked_slot(I)], ticks);
    else if constexpr (TermAt<I>::required)
      return TermAt<I>::fetch(std::get<I>(cols), i, e, ticks);
    else
      return TermAt<I>::fetch(std::get<I>(cols), idx[I], e, ticks);
  }
  template <std::size_t... K>
  void commit_runs(std::uint32_t run, const std::array<std::uint64_t, marked_count>& written, Tick tick,
                   std::index_sequence<K...>) const {
    (std::get<marked_index[K]>(state_->storages())->commit_run(run, written[K], tick), ...);
  }

  QueryState<Terms...>* state_;
  SystemTicks ticks_;
};

template <class... Terms>
auto QueryState<Terms...>::query(World&) {
  return Query<Terms...>(*this, next_ticks());
}

template <class... Terms>
struct SystemParam<Query<Terms...>> {
  using State = QueryState<Terms...>;
  static State init(World& w, SystemMeta& m) {
    State::declare(m);
    return State(w);
  }
  static Query<Terms...> fetch(State& s, World&, SystemTicks t) { return Query<Terms...>(s, t); }
};

}  // namespace engine::ecs
