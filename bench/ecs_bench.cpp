// ECS throughput: query iteration against a plain loop, filtered queries over mixed component
// sets, spawning and despawning, and the per-system cost of a frame.
#include "engine/app/app.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/world.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>
#include <vector>

using namespace engine::ecs;

namespace {

struct Position {
  float x = 0, y = 0, z = 0;
};
struct Velocity {
  float x = 1, y = 2, z = 3;
};
struct Frozen {};
struct Health {
  float value = 100;
};

constexpr std::size_t million = 1'000'000;
constexpr float dt = 1.0f / 60.0f;

inline void integrate(Position& p, const Velocity& v) {
  p.x += v.x * dt;
  p.y += v.y * dt;
  p.z += v.z * dt;
}

void hand_written_loop(benchmark::State& state) {
  std::vector<Position> p(million);
  std::vector<Velocity> v(million);
  for (auto _ : state) {
    for (std::size_t i = 0; i < million; ++i) integrate(p[i], v[i]);
    benchmark::DoNotOptimize(p.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * million));
}
BENCHMARK(hand_written_loop)->Unit(benchmark::kMillisecond);

void fill(World& w) {
  for (std::size_t i = 0; i < million; ++i) w.spawn(Position{}, Velocity{});
}

void query_for_each(benchmark::State& state) {
  World w;
  fill(w);
  QueryState<Position&, const Velocity&> qs(w);
  for (auto _ : state) {
    qs.query(w).for_each([](Mut<Position> p, const Velocity& v) { integrate(*p, v); });
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * million));
}
BENCHMARK(query_for_each)->Unit(benchmark::kMillisecond);

void query_for_each_bypass(benchmark::State& state) {
  World w;
  fill(w);
  QueryState<Position&, const Velocity&> qs(w);
  for (auto _ : state) {
    // The same loop without marking changes: what the change ticks cost.
    qs.query(w).for_each(
        [](Mut<Position> p, const Velocity& v) { integrate(p.bypass_change_detection(), v); });
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * million));
}
BENCHMARK(query_for_each_bypass)->Unit(benchmark::kMillisecond);

void query_range_for(benchmark::State& state) {
  World w;
  fill(w);
  QueryState<Position&, const Velocity&> qs(w);
  for (auto _ : state) {
    for (auto [p, v] : qs.query(w)) integrate(*p, v);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * million));
}
BENCHMARK(query_range_for)->Unit(benchmark::kMillisecond);

// Every entity has a Position; every second a Velocity; every third is Frozen; every fifth has
// Health. The query visits moving, unfrozen ones.
void query_filtered_mixed(benchmark::State& state) {
  World w;
  for (std::size_t i = 0; i < million; ++i) {
    const Entity e = w.spawn(Position{});
    if (i % 2 == 0) w.insert(e, Velocity{});
    if (i % 3 == 0) w.insert(e, Frozen{});
    if (i % 5 == 0) w.insert(e, Health{});
  }
  QueryState<Position&, const Velocity&, Without<Frozen>> qs(w);
  std::size_t visited = 0;
  for (auto _ : state) {
    visited = 0;
    qs.query(w).for_each([&](Mut<Position> p, const Velocity& v) {
      p->x += v.x * dt;
      ++visited;
    });
    benchmark::ClobberMemory();
  }
  state.counters["visited"] = static_cast<double>(visited);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * million));
}
BENCHMARK(query_filtered_mixed)->Unit(benchmark::kMillisecond);

void spawn_and_despawn_100k(benchmark::State& state) {
  constexpr std::size_t count = 100'000;
  World w;
  std::vector<Entity> es(count);
  for (auto _ : state) {
    for (std::size_t i = 0; i < count; ++i) es[i] = w.spawn(Position{}, Velocity{});
    for (Entity e : es) w.despawn(e);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}
BENCHMARK(spawn_and_despawn_100k)->Unit(benchmark::kMillisecond);

template <int N>
void empty_system() {}

template <int... N>
void add_empty_systems(engine::app::App& app, std::integer_sequence<int, N...>) {
  (app.add_systems(engine::app::Update, &empty_system<N>), ...);
}

// A bare frame of 200 systems that do nothing: the scheduler's own cost.
void frame_of_200_empty_systems(benchmark::State& state) {
  engine::app::App app;
  add_empty_systems(app, std::make_integer_sequence<int, 200>{});
  app.update();
  for (auto _ : state) app.update();
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 200));
}
BENCHMARK(frame_of_200_empty_systems)->Unit(benchmark::kMicrosecond);

template <int N>
void idle_system(Res<Health>, Query<const Position&, With<Frozen>>) {}

template <int... N>
void add_idle_systems(engine::app::App& app, std::integer_sequence<int, N...>) {
  (app.add_systems(engine::app::Update, &idle_system<N>), ...);
}

// The same with a resource and an empty query each, as most game systems have.
void frame_of_200_idle_systems_with_parameters(benchmark::State& state) {
  engine::app::App app;
  app.insert_resource(Health{});
  add_idle_systems(app, std::make_integer_sequence<int, 200>{});
  app.update();
  for (auto _ : state) app.update();
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 200));
}
BENCHMARK(frame_of_200_idle_systems_with_parameters)->Unit(benchmark::kMicrosecond);

struct Score {
  int value = 0;
};
struct Tally {
  int value = 0;
};
struct Hit {
  Entity target;
};

// The parameter kinds the game's systems take most: resources read and written, a query with a
// write, a read and a filter, a query on changes, commands and a message reader.
template <int N>
void game_shaped_system(Res<Health>, Res<Tally>, ResMut<Score>,
                        Query<Entity, Position&, const Velocity&, Without<Frozen>>,
                        Query<const Health&, Changed<Position>>, Commands, MessageReader<Hit>) {}

template <int... N>
void add_game_shaped_systems(engine::app::App& app, std::integer_sequence<int, N...>) {
  (app.add_systems(engine::app::Update, &game_shaped_system<N>), ...);
}

// The resources and message they take, and one frame run so later frames find everything made.
void add_200_game_shaped_systems(engine::app::App& app) {
  app.insert_resource(Health{});
  app.insert_resource(Score{});
  app.insert_resource(Tally{});
  app.add_message<Hit>();
  add_game_shaped_systems(app, std::make_integer_sequence<int, 200>{});
  app.update();
}

// 200 such systems with nothing to do: what a frame costs before any system's own work.
void frame_of_200_game_shaped_systems(benchmark::State& state) {
  engine::app::App app;
  add_200_game_shaped_systems(app);
  for (auto _ : state) app.update();
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 200));
}
BENCHMARK(frame_of_200_game_shaped_systems)->Unit(benchmark::kMicrosecond);

// Writes through more memory than the last cache level holds, as a drawn frame does in the game.
void flush_caches() {
  static std::vector<std::uint64_t> junk(std::size_t{64} << 17);  // 64 MiB
  for (std::size_t i = 0; i < junk.size(); i += 8) junk[i] += i;
  benchmark::DoNotOptimize(junk.data());
}

// The same frames with the caches emptied before each: what the systems' code and state cost
// when nothing of them is cached, as in the game. The flush is not timed.
void frame_of_200_game_shaped_systems_cold(benchmark::State& state) {
  engine::app::App app;
  add_200_game_shaped_systems(app);
  for (auto _ : state) {
    state.PauseTiming();
    flush_caches();
    state.ResumeTiming();
    app.update();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 200));
}
BENCHMARK(frame_of_200_game_shaped_systems_cold)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
