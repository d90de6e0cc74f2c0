// kr_sim_run: plays one level headless and reports its events and outcome.
//   kr_sim_run --config PATH [--level N] [--difficulty easy|normal|hard] [--script FILE]
//              [--strategy NAME] [--max-ticks N] [--events]
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "kr_sim/config/load.hpp"
#include "kr_sim/sim/sim.hpp"
#include "play.hpp"
#include "script.hpp"
#include "strategy.hpp"

namespace {

using kr_sim::sim::Sim;

// The defaults describe a run with only --config given: level 0, normal difficulty, no script and
// no strategy. An empty script or strategy string means the option was absent, and main tests for
// exactly that.
struct Options {
  std::string config;
  std::size_t level = 0;
  std::uint8_t difficulty = 1;
  std::string script;
  std::string strategy;
  std::uint64_t max_ticks = kr_sim_run::default_max_ticks;
  bool events = false;
};

int usage(const std::string& message) {
  std::fprintf(stderr, "kr_sim_run: %s\n", message.c_str());
  std::fprintf(stderr,
               "usage: kr_sim_run --config PATH [--level N] [--difficulty easy|normal|hard] "
               "[--script FILE] [--strategy greedy] [--max-ticks N] [--events]\n");
  return 2;
}

// Flattens a load error that spans several lines, so that stderr gets one line per failure.
std::string one_line(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

// Couples the sim with a tick count, so that each printed line can carry the time it belongs to.
// Commands and steps of the main loop go through here; a direct call on the sim would leave the
// count or the event output behind.
class Runner {
 public:
  Runner(Sim& sim, bool events) : sim_(sim), events_(events) {}

  // The result line is printed before the events the command caused. A refused command is only
  // reported, and the run goes on.
  void apply(const kr_sim::sim::PlayerCommand& command) {
    const auto result = sim_.apply(command);
    if (events_) {
      if (const auto error = result.error()) {
        std::printf("%llu result error=%s\n", ticks(), kr_sim::sim::command_error_name(*error));
      } else if (const auto id = result.id()) {
        std::printf("%llu result ok id=%u\n", ticks(), *id);
      } else {
        std::printf("%llu result ok\n", ticks());
      }
    }
    drain();
  }

  void tick() {
    sim_.tick(kr_sim_run::step_seconds);
    // Counted before draining, so the events of the first step print as tick 1, while those of
    // commands applied ahead of it print as tick 0.
    ++ticks_;
    drain();
  }

  unsigned long long ticks() const { return static_cast<unsigned long long>(ticks_); }

 private:
  void drain() {
    // The drain happens whether or not events are printed, so the flag changes the output and not
    // the calls the sim receives.
    for (const auto& e : sim_.drain_events()) {
      if (events_) std::printf("%llu %s\n", ticks(), kr_sim::sim::format_event(e).c_str());
    }
  }

  // Not owned: the sim must outlive the runner, and main reads the same object between calls.
  Sim& sim_;
  bool events_;
  std::uint64_t ticks_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Moves i onto the value, so the loop's own increment then passes over it. Gives none when the
    // option is the last argument.
    auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string_view(argv[++i]);
    };
    if (arg == "--events") {
      opt.events = true;
      continue;
    }
    // The value is fetched before the option name is checked, so an unknown option at the very end
    // is reported as missing its value. Flags without a value must be handled above this line.
    const auto v = value();
    if (!v) return usage("missing value after " + std::string(arg));
    if (arg == "--config") {
      opt.config = *v;
    } else if (arg == "--level") {
      const auto n = kr_sim_run::parse_uint<std::size_t>(*v);
      if (!n) return usage("bad level '" + std::string(*v) + "'");
      opt.level = *n;
    } else if (arg == "--difficulty") {
      if (*v == "easy")
        opt.difficulty = 0;
      else if (*v == "normal")
        opt.difficulty = 1;
      else if (*v == "hard")
        opt.difficulty = 2;
      else
        return usage("difficulty must be easy, normal or hard");
    } else if (arg == "--script") {
      opt.script = *v;
    } else if (arg == "--strategy") {
      if (*v != "greedy") return usage("unknown strategy '" + std::string(*v) + "' (known: greedy)");
      opt.strategy = *v;
    } else if (arg == "--max-ticks") {
      const auto n = kr_sim_run::parse_uint<std::uint64_t>(*v);
      if (!n) return usage("bad tick count '" + std::string(*v) + "'");
      opt.max_ticks = *n;
    } else {
      return usage("unknown option " + std::string(arg));
    }
  }
  if (opt.config.empty()) return usage("--config is required");

  auto loaded = kr_sim::config::load_game_config(opt.config);
  if (!loaded) {
    std::fprintf(stderr, "%s\n", one_line(loaded.error().to_string()).c_str());
    return 2;
  }
  const auto config = std::make_shared<const kr_sim::config::GameConfig>(std::move(loaded).value());
  // Must come before the range check, whose message computes size() - 1 and would wrap around on
  // an empty list.
  if (config->levels.empty()) {
    std::fprintf(stderr, "the configuration has no levels\n");
    return 2;
  }
  if (opt.level >= config->levels.size()) {
    std::fprintf(stderr, "level %zu does not exist: the configuration has levels 0 to %zu\n", opt.level,
                 config->levels.size() - 1);
    return 2;
  }

  std::vector<kr_sim_run::ScriptCommand> script;
  if (!opt.script.empty()) {
    std::error_code error;
    // Some platforms let a folder be opened as a stream, so it is ruled out first. The error_code
    // overload does not throw; if the query fails, the open check below decides.
    if (std::filesystem::is_directory(opt.script, error)) {
      std::fprintf(stderr, "%s: is a folder, not a script\n", opt.script.c_str());
      return 2;
    }
    std::ifstream in(opt.script, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "%s: cannot read the script\n", opt.script.c_str());
      return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = kr_sim_run::parse_script(text.str(), *config);
    if (const auto* error = std::get_if<kr_sim_run::ScriptError>(&parsed)) {
      std::fprintf(stderr, "%s:%zu: %s\n", opt.script.c_str(), error->line, error->message.c_str());
      return 2;
    }
    script = std::get<std::vector<kr_sim_run::ScriptCommand>>(std::move(parsed));
    // The main loop looks only at the next command, so the list must be in tick order. A stable
    // sort keeps the file order of commands that share a tick.
    std::stable_sort(script.begin(), script.end(),
                     [](const auto& a, const auto& b) { return a.tick < b.tick; });
  }

  Sim sim = Sim::create(config, opt.level, opt.difficulty);
  std::optional<kr_sim_run::GreedyStrategy> strategy;
  if (!opt.strategy.empty()) {
    kr_sim_run::equip_default_loadout(sim);
    strategy.emplace(sim);
  }
  Runner runner(sim, opt.events);
  std::size_t next = 0;
  // Each round applies the due script commands, then the strategy's, then tests for the end, then
  // steps. A command at tick 0 therefore acts before the first step, and with --max-ticks 0 such
  // commands still run although no step does.
  for (;;) {
    while (next < script.size() && script[next].tick <= runner.ticks()) runner.apply(script[next++].command);
    if (strategy && sim.state == kr_sim::sim::RunState::Running) {
      for (const auto& c : strategy->decide(sim)) runner.apply(c);
    }
    if (sim.state != kr_sim::sim::RunState::Running || runner.ticks() >= opt.max_ticks) break;
    runner.tick();
  }

  // Reached for a win, a loss or an exhausted tick limit alike, all with exit code 0; bad options,
  // configurations and scripts return 2 earlier. Callers must read the state from this line.
  std::printf("%s\n", kr_sim_run::summary_line(sim, runner.ticks()).c_str());
  return 0;
}
