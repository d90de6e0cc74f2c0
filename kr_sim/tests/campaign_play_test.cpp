// The shipped campaign played headless by kr_sim_run's built-in player: every level is won on
// normal and lost when nobody builds, easy is easier and hard harder, and a second campaign
// gives the same summary lines.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "kr_sim/config/load.hpp"
#include "kr_sim_run/play.hpp"

namespace {

using kr_sim::sim::RunState;
using kr_sim_run::Player;

std::shared_ptr<const kr_sim::config::GameConfig> campaign() {
  static const auto config = [] {
    auto loaded = kr_sim::config::load_game_config(OV_SOURCE_DIR "/config.json");
    if (!loaded) ADD_FAILURE() << loaded.error().to_string();
    return std::make_shared<const kr_sim::config::GameConfig>(loaded ? std::move(loaded).value()
                                                                     : kr_sim::config::GameConfig{});
  }();
  return config;
}

struct Outcome {
  bool won = false;
  int lives_lost = 0;
  std::string summary;
  // Any loss is worse than any win; wins compare by the lives they cost.
  int hardship() const { return won ? lives_lost : 1000; }
};

Outcome play(std::size_t level, std::uint8_t difficulty, Player player) {
  const auto run = kr_sim_run::play_level(campaign(), level, difficulty, player);
  const auto& sim = run.sim;
  return {sim.state == RunState::Won, sim.max_lives - sim.lives, kr_sim_run::summary_line(sim, run.ticks)};
}

// Every level once per difficulty, the idle runs and a second normal campaign, in one test so
// the suite plays the campaign only once.
TEST(CampaignPlay, EveryLevelPlaysAsDesigned) {
  const auto config = campaign();
  ASSERT_FALSE(config->levels.empty());
  const char* names[] = {"easy", "normal", "hard"};
  std::array<int, 3> total_hardship{};
  for (std::size_t level = 0; level < config->levels.size(); ++level) {
    const auto& name = config->levels[level].name;
    std::array<Outcome, 3> greedy;
    for (std::uint8_t d = 0; d < 3; ++d) {
      greedy[d] = play(level, d, Player::greedy);
      total_hardship[d] += greedy[d].hardship();
      SCOPED_TRACE(name + " " + names[d] + ": " + greedy[d].summary);
      EXPECT_NE(greedy[d].summary.rfind("state=Running", 0), 0u) << "the run must end";
    }
    EXPECT_TRUE(greedy[1].won) << name << " on normal: " << greedy[1].summary;
    EXPECT_TRUE(greedy[0].won) << name << " on easy: " << greedy[0].summary;
    EXPECT_LE(greedy[0].hardship(), greedy[1].hardship()) << name << ": easy goes no worse than normal";
    EXPECT_LE(greedy[1].hardship(), greedy[2].hardship()) << name << ": hard goes no better than normal";

    const auto idle = play(level, 1, Player::idle);
    EXPECT_EQ(idle.summary.rfind("state=Lost", 0), 0u) << name << " without towers: " << idle.summary;

    EXPECT_EQ(play(level, 1, Player::greedy).summary, greedy[1].summary) << name << " twice";
  }
  EXPECT_LT(total_hardship[0], total_hardship[1]) << "easy is easier over the campaign";
  EXPECT_LT(total_hardship[1], total_hardship[2]) << "hard is harder over the campaign";
}

}  // namespace
