// Loading config.json: the shipped file, and 1, 10 and 100 MB made of specials (tagged values),
// of waves or of enemies. Counters: MB/s; the peak heap during the load (the read window
// included) and the heap the loaded configuration keeps, as multiples of the file size.
// Targets: linear in the file size; 200 MB of any content under 10 s and under 2 x the file size.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include <unistd.h>

#include "kr_sim/config/load.hpp"

namespace {

// Heap bytes in use and their peak, counted by the replaced operator new below.
std::atomic<std::size_t> heap_now{0};
std::atomic<std::size_t> heap_peak{0};

void count_alloc(std::size_t n) {
  const std::size_t now = heap_now.fetch_add(n) + n;
  std::size_t peak = heap_peak.load();
  while (now > peak && !heap_peak.compare_exchange_weak(peak, now)) {
  }
}

constexpr std::string_view difficulty = R"(["Normal","d",1,1,1,100,20])";
constexpr std::string_view tower_head =
    R"({"id":"arbalest","name":"Arbalest","description":"d","cost":100,"range":3,"fire_rate":1,)"
    R"("damage":10,"splash_radius":0,"slow_factor":0,"color_hex":"c08040","projectile_speed":20,"specials":[)";
constexpr std::string_view level_head =
    R"({"level_id":1,"name":"L","map":{"grid_width":8,"grid_depth":6,"cell_size":2,"theme":"verdant",)"
    R"("waypoints":[[0,1],[7,1]]},"waves":[)";

// A root whose towers, enemies and levels lists hold the given texts.
std::string root(std::string_view towers, std::string_view enemies, std::string_view levels) {
  std::string d(difficulty);
  return R"({"player":{"sell_refund_ratio":0.5},"difficulties":{"easy":)" + d + ",\"normal\":" + d +
         ",\"hard\":" + d + "},\"towers\":[" + std::string(towers) + "],\"enemies\":[" + std::string(enemies) +
         "],\"levels\":[" + std::string(levels) + "]}";
}

// `item` repeated, comma and line feed between, until the list holds about `bytes`.
std::string repeated(std::string_view item, std::size_t bytes) {
  std::string out;
  out.reserve(bytes + item.size() + 2);
  while (out.size() < bytes) {
    if (!out.empty()) out += ",\n";
    out += item;
  }
  return out;
}

enum Content : int { specials, waves, enemies };

std::string text_of(Content content, std::size_t bytes) {
  switch (content) {
    case specials: {
      const std::string list = repeated(R"({"type":"burn","dps_fraction":0.25,"duration":2})", bytes);
      return root(std::string(tower_head) + list + "]}", "", "");
    }
    case waves: {
      const std::string list =
          repeated(R"({"wave_number":1,"groups":[{"enemy_id":"grunt","count":5,"interval":1.0}]})", bytes);
      return root("", "", std::string(level_head) + list + "]}");
    }
    case enemies:
      return root("", repeated(R"({"id":"grunt","name":"Grunt","health":50,"speed":2,"gold_reward":5,)"
                               R"("damage_to_base":1,"color_hex":"aa0000","model":"models/grunt.glb",)"
                               R"("model_scale":1,"move_anim":0,"death_anim":1})",
                               bytes),
                  "");
  }
  return {};
}

struct Memory {
  std::size_t peak = 0;
  std::size_t kept = 0;
};

// One load from disk, as the game does it.
void load_once(benchmark::State& state, const std::filesystem::path& path, Memory& memory) {
  heap_peak = heap_now.load();
  const std::size_t base = heap_now.load();
  auto loaded = kr_sim::config::load_game_config(path);
  if (!loaded) state.SkipWithError(loaded.error().to_string().c_str());
  memory.peak = std::max(memory.peak, heap_peak.load() - base);
  memory.kept = heap_now.load() - base;
  benchmark::DoNotOptimize(loaded);
}

void report(benchmark::State& state, std::size_t bytes, const Memory& memory) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["peak_x_file"] = static_cast<double>(memory.peak) / static_cast<double>(bytes);
  state.counters["kept_x_file"] = static_cast<double>(memory.kept) / static_cast<double>(bytes);
}

// The file is written once; every iteration loads it from disk as the game does.
void BM_LoadGenerated(benchmark::State& state) {
  const auto content = static_cast<Content>(state.range(0));
  const auto bytes = static_cast<std::size_t>(state.range(1)) << 20;
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("ov_config_bench_" + std::to_string(::getpid()) + ".json");
  std::size_t size = 0;
  {
    const std::string text = text_of(content, bytes);
    size = text.size();
    std::ofstream(path, std::ios::binary) << text;
  }
  Memory memory;
  for (auto _ : state) load_once(state, path, memory);
  std::filesystem::remove(path);
  report(state, size, memory);
}

void BM_LoadShipped(benchmark::State& state) {
  const std::filesystem::path path = OV_SOURCE_DIR "/config.json";
  Memory memory;
  for (auto _ : state) load_once(state, path, memory);
  report(state, static_cast<std::size_t>(std::filesystem::file_size(path)), memory);
}

BENCHMARK(BM_LoadShipped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadGenerated)
    ->ArgNames({"content", "MiB"})
    ->ArgsProduct({{specials, waves, enemies}, {1, 10, 100}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

// Counting every allocation of the program: the load's peak is what the game would see.
// GCC takes the replaced pair for the library's and warns that malloc's block meets free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  void* p = std::malloc(n + sizeof(std::max_align_t));
  if (!p) throw std::bad_alloc();
  *static_cast<std::size_t*>(p) = n;
  count_alloc(n);
  return static_cast<char*>(p) + sizeof(std::max_align_t);
}
void operator delete(void* p) noexcept {
  if (!p) return;
  char* base = static_cast<char*>(p) - sizeof(std::max_align_t);
  heap_now -= *reinterpret_cast<std::size_t*>(base);
  std::free(base);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

BENCHMARK_MAIN();
