// Sim::tick in the battle the frame bench plays: the shipped configuration's largest level, 40
// towers of every kind and level beside the road, 200 enemies kept up (one in eight flying, one
// boss) and two abilities cast every two seconds. One core; it is what step_simulation costs a
// frame there.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "big_battle.hpp"
#include "shipped_game.hpp"

namespace {

using namespace kr_sim;

using bench::keep_the_battle_up;
using bench::place_towers;

sim::Sim battle() {
  const auto config = bench::shipped_config();
  sim::Sim s = sim::Sim::create(config, config->levels.size() - 1, 1);
  place_towers(s, 40);
  return s;
}

// FNV-1a over the bits of what the battle's state is made of, so a change of speed can show it
// changed no result.
struct Digest {
  std::uint64_t value = 0xcbf29ce484222325ull;
  void add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) value = (value ^ bytes[i]) * 0x100000001b3ull;
  }
  template <typename T>
  void add(const T& v) {
    add(&v, sizeof v);
  }
};

std::uint64_t digest(const sim::Sim& s, std::uint64_t events) {
  Digest d;
  d.add(events);
  d.add(s.gold);
  d.add(s.score);
  for (const auto& e : s.enemies) {
    d.add(e.id);
    d.add(e.position);
    d.add(e.distance);
    d.add(e.health);
    d.add(e.shield);
    d.add(e.speed);
    d.add(e.burn_timer);
    d.add(e.slow_timer);
    d.add(e.shred_amount);
    d.add(e.haste_mult);
  }
  for (const auto& t : s.towers) {
    d.add(t.id);
    d.add(t.cooldown);
    d.add(t.target.value_or(0));
    d.add(t.damage_mult);
  }
  for (const auto& p : s.projectiles) {
    d.add(p.id);
    d.add(p.target_position);
  }
  for (const auto& p : s.pools) {
    d.add(p.id);
    d.add(p.remaining);
  }
  return d.value;
}

// The state after 3,000 steps, as a label: it must read the same before and after a change.
void BM_BattleDigest(benchmark::State& state) {
  std::uint64_t value = 0;
  for (auto _ : state) {
    sim::Sim s = battle();
    std::uint64_t events = 0;
    for (std::size_t frame = 0; frame < 3000; ++frame) {
      keep_the_battle_up(s, frame);
      s.tick(1.0f / 60.0f);
      events += s.events.size();
      s.events.clear();
    }
    value = digest(s, events);
  }
  char label[32];
  std::snprintf(label, sizeof label, "digest %016llx", static_cast<unsigned long long>(value));
  state.SetLabel(label);
}
BENCHMARK(BM_BattleDigest)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BattleTick(benchmark::State& state) {
  sim::Sim s = battle();
  std::size_t frame = 0;
  for (; frame < 300; ++frame) {
    keep_the_battle_up(s, frame);
    s.tick(1.0f / 60.0f);
    s.events.clear();
  }
  for (auto _ : state) {
    state.PauseTiming();
    keep_the_battle_up(s, frame++);
    s.events.clear();
    state.ResumeTiming();
    s.tick(1.0f / 60.0f);
  }
  state.counters["towers"] = static_cast<double>(s.towers.size());
  state.counters["projectiles"] = static_cast<double>(s.projectiles.size());
  state.counters["pools"] = static_cast<double>(s.pools.size());
}
BENCHMARK(BM_BattleTick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
