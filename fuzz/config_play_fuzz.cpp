// Arbitrary bytes as config.json; when they load, every difficulty of the first levels is played
// for a bounded number of steps by a player whose choices come from the bytes: towers placed,
// upgraded, branched and sold, targeting set, waves called, abilities cast on the road.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "kr_sim/config/load.hpp"
#include "kr_sim/sim/sim.hpp"

namespace {

namespace cmd = kr_sim::sim::command;
using kr_sim::sim::Sim;

constexpr std::size_t max_levels = 3;
constexpr int max_steps = 900;
// A fuzzed wave can fill the field; past this the run says little more per second spent.
constexpr std::size_t busy_field = 2000;

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// Choices of the player, drawn from a hash of the input.
class Choices {
 public:
  explicit Choices(std::string_view bytes) {
    for (unsigned char c : bytes) state_ = (state_ ^ c) * 0x100000001b3ull;
  }
  std::uint64_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }

 private:
  std::uint64_t state_ = 0xcbf29ce484222325ull;
};

kr_sim::sim::PlayerCommand choose(const Sim& s, Choices& c) {
  const auto& cfg = *s.config;
  const std::uint32_t id = s.towers.empty() ? 1 : s.towers[c.below(s.towers.size())].id;
  switch (c.below(8)) {
    case 0:
    case 1:
      return cmd::PlaceTower{c.below(cfg.towers.size() + 1), {c.below(s.grid.width + 1), c.below(s.grid.depth + 1)}};
    case 2: return cmd::UpgradeTower{id};
    case 3: return cmd::ChooseBranch{id, c.below(3)};
    case 4: return cmd::SellTower{id};
    case 5: return cmd::SetTargetMode{id, static_cast<kr_sim::sim::TargetMode>(c.below(3))};
    case 6: return cmd::CallNextWave{};
    default: {
      kr_sim::grid::Vec2 point{0.0f, 0.0f};
      if (!s.enemies.empty()) point = s.enemies[c.below(s.enemies.size())].position;
      return cmd::CastAbility{c.below(cfg.abilities.size() + 1), point};
    }
  }
}

void play(const std::shared_ptr<const kr_sim::config::GameConfig>& config, std::size_t level,
          std::uint8_t difficulty, Choices& c) {
  Sim s = Sim::create(config, level, difficulty);
  s.apply(cmd::CallNextWave{});
  for (int step = 0; step < max_steps && s.state == kr_sim::sim::RunState::Running; ++step) {
    if (step % 15 == 0) {
      const std::int32_t gold = s.gold;
      const std::size_t towers = s.towers.size();
      if (!s.apply(choose(s, c)).is_ok()) {
        require(s.gold == gold && s.towers.size() == towers, "a refusal changes nothing");
      }
    }
    s.tick(1.0f / 60.0f);
    s.drain_events();
    require(s.enemies.size() <= Sim::max_enemies && s.pools.size() <= Sim::max_pools, "caps hold");
    if (s.state == kr_sim::sim::RunState::Running) require(s.lives >= 1, "a running battle has lives");
    if (s.enemies.size() > busy_field) break;
  }
  require(s.state != kr_sim::sim::RunState::Lost || s.lives == 0, "a lost battle has no lives");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  kr_sim::config::LoadResult loaded = kr_sim::config::parse_game_config(text);
  if (!loaded) return 0;
  const auto config = std::make_shared<const kr_sim::config::GameConfig>(std::move(loaded).value());
  if (config->levels.empty()) return 0;
  Choices choices(text);
  for (std::size_t level = 0; level < std::min(config->levels.size(), max_levels); ++level) {
    for (std::uint8_t d = 0; d < 3; ++d) play(config, level, d, choices);
  }
  return 0;
}
