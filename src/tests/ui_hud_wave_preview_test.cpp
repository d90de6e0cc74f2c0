/*
 * Checks the enemy counts of a wave and the preview row made for the next one. The first test
 * calls the counting function on a small made-up level; the second runs the game and reads the
 * row's texts before and during the last wave.
 */
#include <gtest/gtest.h>

#include "ui/hud/wave_preview.hpp"
#include "ui_game_fixture.hpp"

namespace kestrune::ui::hud {
namespace {

using engine::prelude::QueryState;

// The two wolf groups add up to 7. The mix factor 0.1 turns 2 orcs into 0.2, which still counts as
// 1, and leaves `orc_brute` alone because ids are matched whole.
TEST(WavePreview, CountsAreSummedPerIdAfterTheMixInByteOrder) {
  kr_sim::config::LevelConfig level;
  level.mix = {{"orc", 0.1f}};
  kr_sim::config::WaveConfig wave;
  auto group = [](const char* id, std::size_t count) {
    kr_sim::config::WaveEnemyGroup g;
    g.enemy_id = id;
    g.count = count;
    return g;
  };
  wave.groups = {group("wolf", 3), group("orc_brute", 2), group("orc", 2), group("wolf", 4)};
  const auto counts = wave_enemy_counts(level, wave);
  using Counts = std::vector<std::pair<std::string, std::size_t>>;
  const Counts want = {{"orc", 1}, {"orc_brute", 2}, {"wolf", 7}};
  EXPECT_EQ(Counts(counts.begin(), counts.end()), want);
}

class WavePreviewGame : public testing::GameFixture {
 protected:
  // Collects texts from direct children only, in child order; children without text are skipped.
  std::vector<std::string> row_texts() {
    std::vector<std::string> out;
    QueryState<engine::prelude::Entity, engine::prelude::With<WavePreviewRow>> rows(world());
    for (auto row : rows.query(world())) {
      const auto* children = world().get<engine::hierarchy::Children>(row);
      if (!children) continue;
      for (auto child : children->entities)
        if (const auto* text = world().get<engine::ui::Text>(child)) out.push_back(text->value);
    }
    return out;
  }
};

TEST_F(WavePreviewGame, TheRowPreviewsTheNextWaveUntilTheLastIsUnderway) {
  frame();
  auto texts = row_texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), "Next:");
  auto& waves = res<state::WaveStatus>();
  const std::size_t count = testing::shipped_config()->levels[0].waves.size();
  res<kr_sim::sim::Sim>().wave_active = true;  // the bridge copies these every frame
  // Indices start at 0, so this is the last wave and nothing is left to preview.
  res<kr_sim::sim::Sim>().wave_index = count - 1;
  frame();
  frame();
  // Confirms that the simulation's value reached the interface state before the row is judged.
  EXPECT_EQ(waves.wave_index, count - 1);
  EXPECT_EQ(row_texts(), std::vector<std::string>{"Final wave underway"});
}

}  // namespace
}  // namespace kestrune::ui::hud
