/*
 * Checks the cooldown label and which abilities the bar offers once a level starts. The saved
 * loadout is read when the level is played, filled up to three and stored in the simulation as
 * allowed ability indices. The visible buttons and their hotkey letters must then agree with that
 * list.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ui/hud/ability_bar.hpp"
#include "ui_game_fixture.hpp"

namespace kestrune::ui::hud {
namespace {

using engine::prelude::Entity;
using engine::prelude::QueryState;

TEST(AbilityBar, CooldownSecondsRoundUp) {
  // Fractions round up, so 2.01 shows 3 while an exact 3.0 stays 3. Zero and negative times give
  // an empty label, and 1e12 is held at the largest 32-bit signed integer, as it would not fit the
  // conversion.
  const std::pair<float, const char*> cases[] = {{2.01f, "3"}, {3.0f, "3"}, {0.0f, ""}, {-1.0f, ""}, {1e12f, "2147483647"}};
  for (auto [left, want] : cases) EXPECT_EQ(cooldown_text(left), want) << left;
}

class AbilityBarGame : public testing::GameFixture {
 protected:
  AbilityBarGame() : GameFixture(testing::levels_open(16)) {}
  std::size_t index_of(const std::string& id) {
    const auto& abilities = testing::shipped_config()->abilities;
    const auto it = std::find_if(abilities.begin(), abilities.end(), [&](const auto& a) { return a.id == id; });
    EXPECT_NE(it, abilities.end()) << id;
    // For an unknown id the expectation fails but the index still returns, equal to the number of
    // abilities.
    return static_cast<std::size_t>(it - abilities.begin());
  }
};

TEST_F(AbilityBarGame, OneEquippedAbilityIsToppedUpWithTheFirstOthersInConfigurationOrder) {
  const std::size_t level = 6;
  const auto& config = *testing::shipped_config();
  std::size_t unlocked = 0;
  for (const auto& a : config.abilities) unlocked += a.unlock_level <= level;
  // With only three unlocked, all would be shown and the order of topping up could not be seen.
  ASSERT_EQ(unlocked, 4u) << "the fixture wants one ability beyond the three shown";

  // Must be set before PlayLevel, which builds the level's ability list from it.
  res<save::GameSettings>().loadout = {"time_rift"};
  apply(UiAction::PlayLevel{level});
  frame();
  frame();
  // The equipped one, then meteor and blizzard, which come before barricade; shown in index order.
  const std::vector<std::size_t> want = {index_of("meteor"), index_of("blizzard"), index_of("time_rift")};
  ASSERT_TRUE(std::is_sorted(want.begin(), want.end()));
  EXPECT_EQ(world().resource<kr_sim::sim::Sim>()->allowed_abilities, want);

  const auto hotkey_of = [&](std::size_t i) -> std::string {
    const auto at = std::find(want.begin(), want.end(), i);
    // The letter follows the position in the list, not the order of equipping: time_rift is third
    // and gets R. An ability outside the list gets an empty string.
    return at == want.end() ? "" : std::string(1, "QER"[at - want.begin()]);
  };
  QueryState<Entity, const AbilityButton&> buttons(world());
  std::size_t shown = 0;
  for (auto [e, button] : buttons.query(world())) {
    const bool equipped = hotkey_of(button.ability) != "";
    shown += equipped;
    EXPECT_EQ(world().get<engine::ui::Node>(e)->display,
              equipped ? engine::ui::Display::Flex : engine::ui::Display::None)
        << config.abilities[button.ability].id;
  }
  EXPECT_EQ(shown, 3u);
  QueryState<const AbilityHotkey&, const engine::ui::Text&> hotkeys(world());
  for (auto [key, text] : hotkeys.query(world()))
    EXPECT_EQ(text.value, hotkey_of(key.ability)) << config.abilities[key.ability].id;
}

}  // namespace
}  // namespace kestrune::ui::hud
