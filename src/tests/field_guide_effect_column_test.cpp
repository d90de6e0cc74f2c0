/*
 * Builds the guide's list of towers against one enemy into a bare world and reads back its rows.
 * Column owns the world and the parent entity, build fills that parent, and read_line walks down
 * the fixed nesting of a row to its words and its bar. The checks depend on that nesting, so a
 * change in the layout of a row must be matched in read_line.
 */
#include "ui/field_guide/effect_column.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/style.hpp"
#include "engine/ui/text.hpp"
#include "ui/theme/palette.hpp"
#include "ui_game_fixture.hpp"

namespace kestrune::ui::field_guide {
namespace {

using namespace engine::prelude;
using kr_sim::config::TowerConfig;

TowerConfig tower(std::string id, float damage) {
  TowerConfig t;
  // The name copies the id first, because the next line moves it away.
  t.name = id;
  t.id = std::move(id);
  t.damage = damage;
  t.color_hex = "ffffff";
  return t;
}

struct Column {
  engine::ecs::World world;
  // Spawned from world, so it has to be declared after it: members are initialised in the order of
  // declaration.
  Entity column = world.spawn(engine::ui::Node{});

  void build(const kr_sim::config::GameConfig& config, std::size_t level, const kr_sim::config::EnemyConfig& enemy) {
    const theme::UiAssets assets;
    engine::ecs::run_system_once(world, [&](Commands c) { tower_effect_column(c, column, config, level, enemy, assets); });
  }
  std::vector<Entity> children(Entity e) const {
    // An entity that has no children yet carries no Children component, which counts as an empty
    // list here.
    const auto* c = world.get<Children>(e);
    return c ? c->entities : std::vector<Entity>{};
  }
  const std::string& text(Entity e) const { return world.get<engine::ui::Text>(e)->value; }
};

// A tower line: icon, then a column of the top line (name, verdict) and the bar track with its fill.
struct Line {
  std::string name, verdict;
  engine::ui::Val fill;
  engine::render::Color colour;
};
Line read_line(const Column& c, Entity line) {
  // A missing child makes at() throw, which fails the test instead of reading past the end.
  const Entity texts = c.children(line).at(1);
  const auto top = c.children(c.children(texts).at(0));
  const Entity fill = c.children(c.children(texts).at(1)).at(0);
  return {c.text(top.at(0)), c.text(top.at(1)), c.world.get<engine::ui::Node>(fill)->width,
          c.world.get<engine::ui::BackgroundColor>(fill)->color};
}

TEST(TowerEffectColumn, BuildableAttackersBestFirstWithTheirBars) {
  kr_sim::config::GameConfig config;
  config.towers = {tower("weak", 5), tower("strong", 50), tower("helper", 50), tower("later", 50)};
  // Two towers must drop out at level 1: this one because it only supports, the next because it
  // unlocks at level 2.
  config.towers[2].attack.value = kr_sim::config::AttackKind::Support{};
  config.towers[3].unlock_level = 2;
  kr_sim::config::EnemyConfig armoured;
  armoured.armor = 10;  // the weak tower keeps 0.2, the strong one 0.8
  Column c;
  c.build(config, 1, armoured);
  const auto children = c.children(c.column);
  ASSERT_EQ(children.size(), 4u) << "heading, two towers, note";
  EXPECT_EQ(c.text(children.front()), "Your towers against it");
  // The strong tower was configured second but comes first, since 0.8 beats 0.2.
  const Line strong = read_line(c, children[1]);
  const Line weak = read_line(c, children[2]);
  EXPECT_EQ(strong.name, "strong");
  EXPECT_EQ(strong.verdict, "80% damage");
  EXPECT_FLOAT_EQ(strong.fill.value, 80.0f);
  EXPECT_EQ(strong.colour, theme::palette::gold);
  EXPECT_EQ(weak.name, "weak");
  EXPECT_EQ(weak.verdict, "20% damage");
  EXPECT_EQ(weak.colour, theme::palette::red);

  kr_sim::config::EnemyConfig flyer;
  flyer.is_flying = true;
  // A column in a world of its own, so no rows of the first build mix in.
  Column air;
  air.build(config, 1, flyer);
  const Line grounded = read_line(air, air.children(air.column).at(1));
  EXPECT_EQ(grounded.verdict, "cannot hit it");
  EXPECT_FLOAT_EQ(grounded.fill.value, 0.0f) << "the bar follows the share";

  kr_sim::config::GameConfig helpers;
  helpers.towers = {config.towers[2]};
  Column none;
  // Level 5 rules out a tower still locked, so it is the support kind alone that empties the list.
  none.build(helpers, 5, armoured);
  EXPECT_EQ(none.children(none.column).size(), 2u) << "heading and note only";
}

}  // namespace
}  // namespace kestrune::ui::field_guide
