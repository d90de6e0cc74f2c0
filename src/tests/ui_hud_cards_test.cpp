/*
 * Checks the build cards, their tooltips, the ability bar and the visibility of the HUD and tower
 * panel. The tooltip tests call the text functions directly with a configuration, while the game
 * tests change the simulation, saved data or game state, run frames and read the resulting
 * interface components. Cards and hotkey labels are found by tower id through marker components.
 */
#include <gtest/gtest.h>

#include "ui/hud/ability_bar.hpp"
#include "ui/hud/build_cards.hpp"
#include "ui/hud/spawn_hud.hpp"
#include "ui_game_fixture.hpp"

namespace kestrune::ui::hud {
namespace {

using engine::prelude::Entity;
using engine::prelude::QueryState;
using kr_sim::config::TowerConfig;
using state::GameState;

// Each case starts from a default tower and changes only the traits named, and both lists are
// compared in order. The default hits ground targets with physical damage, which is why the
// untouched traits still yield phrases such as "warded foes" and "plated foes".
TEST(Tooltip, StrongAndWeakPhrasesFollowTheTowersTraits) {
  using L = std::vector<std::string>;
  struct Case {
    const char* what;
    std::function<void(TowerConfig&)> setup;
    L strong, weak;
  };
  const Case cases[] = {
      {"splash, physical", [](TowerConfig& t) { t.splash_radius = 1.5f; }, {"swarms and dodgers", "warded foes"},
       {"plated foes", "flyers"}},
      {"flyer at half damage", [](TowerConfig& t) { t.can_target_flying = true, t.air_damage_mult = 0.5f; },
       {"warded foes"}, {"plated foes", "flyers (half damage)", "dodging swarms"}},
      {"flyer at full damage", [](TowerConfig& t) { t.can_target_flying = true; }, {"warded foes", "flyers"},
       {"plated foes", "dodging swarms"}},
      {"magic beam, slowing", [](TowerConfig& t) {
         // Several traits at once, to pin the order of the phrases. Magic swaps the armour phrases
         // around, the slow adds fast runners, and a ground multiplier of 0.75 adds the reduced
         // damage note.
         t.attack.value = kr_sim::config::AttackKind::Beam{1, 2};
         t.damage_type = kr_sim::config::DamageType::Magic;
         t.slow_factor = 0.3f;
         t.ground_damage_mult = 0.75f;
       },
       {"fast runners (slows them)", "bosses and dodgers (never misses)", "plated and ghostly foes"},
       {"warded foes", "flyers", "ground foes (reduced damage)", "large swarms"}},
      {"support", [](TowerConfig& t) { t.attack.value = kr_sim::config::AttackKind::Support{1.2f, 1.1f, 1}; },
       {"empowering the towers around it"}, {"fights nothing itself"}},
  };
  for (const auto& c : cases) {
    TowerConfig t;
    c.setup(t);
    EXPECT_EQ(strong_against(t), c.strong) << c.what;
    EXPECT_EQ(weak_against(t), c.weak) << c.what;
  }
}

TEST(Tooltip, SynergiesShowWhenDiscoveredAndAreCountedOtherwise) {
  const auto& config = *testing::shipped_config();
  const auto& synergy = config.synergies.at(0);
  const auto* tower = config.tower(synergy.tower);
  ASSERT_TRUE(tower);
  std::size_t involved = 0;
  // Adds 1 when the tower is on either side of the synergy, and no more than 1 if it is on both.
  for (const auto& s : config.synergies) involved += s.tower == tower->id || s.partner == tower->id;
  // At least two are needed for the plural wording below, which is expected while nothing is
  // discovered.
  ASSERT_GE(involved, 2u);

  const std::string none = tooltip_text(config, *tower, {});
  EXPECT_NE(none.find(fmt::format("\n\n{} undiscovered synergies", involved)), std::string::npos) << none;
  const std::string one = tooltip_text(config, *tower, {synergy.id});
  const auto* partner = config.tower(synergy.partner);
  EXPECT_NE(one.find(fmt::format("\n\nSynergy with {}: {}", partner->name, synergy.name)), std::string::npos) << one;
  // With exactly two synergies, discovering one leaves a single hidden one, so the singular
  // wording can be checked. It follows the discovered line after one newline, not a blank line.
  if (involved == 2) {
    EXPECT_NE(one.find("\n1 undiscovered synergy"), std::string::npos) << one;
  }
  // `rfind` from position 0 matches only at the start, so this requires the tooltip to open with
  // name, description and a blank line.
  EXPECT_EQ(none.rfind(tower->name + "\n" + tower->description + "\n\n", 0), 0u);
}

class HudGame : public testing::GameFixture {
 protected:
  // Calls `f` with the entity and its marker for each entity that carries `Marker`.
  template <class Marker, class F>
  void each(F f) {
    QueryState<Entity, const Marker&> q(world());
    for (auto [e, m] : q.query(world())) f(e, m);
  }
  // Returns a default entity when no card has this id, so a misspelt id shows up as missing
  // components rather than as a failed lookup.
  Entity card(const std::string& id) {
    Entity found{};
    each<BuildCard>([&](Entity e, const BuildCard& c) {
      if (c.tower == id) found = e;
    });
    return found;
  }
  std::string hotkey(const std::string& id) {
    std::string text;
    each<BuildCardHotkey>([&](Entity e, const BuildCardHotkey& k) {
      if (k.tower == id) text = world().get<engine::ui::Text>(e)->value;
    });
    return text;
  }
};

TEST_F(HudGame, CardsFollowGoldUnlocksAndArming) {
  enter(GameState::Gameplay);
  const std::int32_t cost = testing::shipped_config()->tower("catapult")->cost;
  // Exactly the cost is enough to enable the card; one gold less disables it.
  sim().gold = cost;
  frame();
  frame();
  EXPECT_FALSE(world().get<theme::Disabled>(card("catapult")));
  sim().gold = cost - 1;
  frame();
  frame();
  EXPECT_TRUE(world().get<theme::Disabled>(card("catapult")));

  // Level 0 offers two towers; frost obelisk (unlock level 1) is hidden, and numbered 3 on level 1.
  EXPECT_EQ(world().get<engine::ui::Node>(card("frost_obelisk"))->display, engine::ui::Display::None);
  // Gold is still one short here, and the card can be armed all the same. Choosing the armed tower
  // a second time disarms it, which the later identical action relies on.
  apply(UiAction::SelectBuild{"catapult"});
  frame();
  EXPECT_EQ(world().get<engine::ui::Outline>(card("catapult"))->color, palette::gold);
  world().insert(card("arbalest"), TutorialHighlight{});
  // White differs from the tutorial's gold, so the colour checks below fail if nothing repaints
  // this outline.
  world().get_mut<engine::ui::Outline>(card("arbalest"))->color = Color::white();
  apply(UiAction::SelectBuild{"catapult"});
  frame();
  EXPECT_EQ(world().get<engine::ui::Outline>(card("catapult"))->color, Color::transparent());
  // A highlighted card's outline is the tutorial's to pulse: its gold, never the card's own colours.
  const Color pulsed = world().get<engine::ui::Outline>(card("arbalest"))->color;
  const Color tutorial_gold = Color::srgb(0.95f, 0.76f, 0.36f);
  EXPECT_FLOAT_EQ(pulsed.r, tutorial_gold.r);
  EXPECT_FLOAT_EQ(pulsed.g, tutorial_gold.g);
  EXPECT_FLOAT_EQ(pulsed.b, tutorial_gold.b);
  // The alpha moves with the pulse, so only its lower bound is checked, whereas red, green and
  // blue are fixed.
  EXPECT_GE(pulsed.a, 0.45f);

  res<save::SaveData>().unlocked_levels = 3;
  apply(UiAction::PlayLevel{1});
  frame();
  frame();
  EXPECT_EQ(world().get<engine::ui::Node>(card("frost_obelisk"))->display, engine::ui::Display::Flex);
  EXPECT_EQ(hotkey("frost_obelisk"), "3");
}

TEST_F(HudGame, TheHudShowsOutsideTheMenuAndTheAbilityBarUsesTheLoadout) {
  QueryState<const engine::ui::Node&, engine::prelude::With<HudRoot>> roots(world());
  // With no root the loops over `roots` would pass without checking anything.
  ASSERT_EQ(roots.query(world()).count(), 1u);
  for (const auto& node : roots.query(world())) EXPECT_EQ(node.display, engine::ui::Display::None);
  res<save::SaveData>().unlocked_levels = 16;
  apply(UiAction::PlayLevel{12});
  frame();
  frame();
  for (const auto& node : roots.query(world())) EXPECT_EQ(node.display, engine::ui::Display::Flex);
  // The default loadout, all unlocked on level 12: Q, E, R in configuration order.
  EXPECT_EQ(sim().allowed_abilities, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(ability_hotkey(sim(), 0), "Q");
  EXPECT_EQ(ability_hotkey(sim(), 2), "R");
  // Index 3 is not among the allowed abilities, so it has no key and yields an empty string.
  EXPECT_EQ(ability_hotkey(sim(), 3), "");
  // Once a wave runs, the loadout is fixed for the level.
  sim().apply(kr_sim::sim::command::CallNextWave{});
  // The setting changes while the wave runs, and the frame gives the game its chance to copy it
  // into the simulation, which must not happen.
  res<save::GameSettings>().loadout = {"war_horn"};
  frame();
  EXPECT_EQ(sim().allowed_abilities, (std::vector<std::size_t>{0, 1, 2}));
}

TEST_F(HudGame, TowerPanelShowsOnlyWhileTheLevelIsPlayedOrPaused) {
  enter(GameState::Gameplay);
  const Entity view = stand_tower(0, free_cell());
  res<state::SelectedEntity>().entity = view;
  // The last entry goes back from GameOver to Paused, which shows that a hidden panel returns
  // without a new selection.
  const std::pair<GameState, engine::ui::Display> cases[] = {
      {GameState::Gameplay, engine::ui::Display::Flex},
      {GameState::Paused, engine::ui::Display::Flex},
      {GameState::Victory, engine::ui::Display::None},
      {GameState::GameOver, engine::ui::Display::None},
      {GameState::Paused, engine::ui::Display::Flex},
  };
  for (auto [s, want] : cases) {
    enter(s);
    frame();
    // Rules out a lost selection as the reason for a hidden panel, so the display check really
    // tests the game state.
    ASSERT_EQ(world().resource<state::SelectedEntity>()->entity, view) << "the tower stays selected";
    EXPECT_EQ(world().get<engine::ui::Node>(only<TowerPanel>())->display, want) << static_cast<int>(s);
  }
}

}  // namespace
}  // namespace kestrune::ui::hud
