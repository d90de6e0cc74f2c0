/*
 * Draws the field guide over a running battle in an offscreen window and keeps one picture per
 * page and window size. For each size a fresh game is put into the last level, then every page
 * goes through the same cycle: queue requests, draw, save the pixels, sample one point of the
 * panel, close. The kept pictures are for the eye; the automatic check covers only that the
 * sampled point is dark.
 */
#include <gtest/gtest.h>

#include <string>

#include "game_picture_fixture.hpp"
#include "state/game_state.hpp"
#include "engine/ui/tree.hpp"
#include "ui/field_guide/field_guide.hpp"
#include "ui/field_guide/guide_panel.hpp"
#include "ui/field_guide/roster.hpp"

namespace kestrune::ui::field_guide {
namespace {

using namespace engine::prelude;

// The first kind of a level that matches, or none.
template <class F>
std::optional<std::size_t> kind_of(const kr_sim::config::GameConfig& config, std::size_t level, F matches) {
  // Goes in roster order, not in the order of config.enemies, and yields an index into
  // config.enemies.
  for (const auto& entry : level_roster(config, level))
    if (matches(config.enemies[entry.enemy])) return entry.enemy;
  return std::nullopt;
}

Entity panel_entity(World& world) {
  QueryState<Entity, With<GuidePanel>> panels(world);
  // With no panel this falls through to a default Entity, so the caller checks the node it looks
  // up before reading it.
  for (Entity e : panels.query(world)) return e;
  return {};
}

// The guide open over a battle of the last level on four pages, at the two sizes the interface is
// checked at.
TEST(FieldGuidePicture, FourPagesAtBothSizes) {
  const auto config = testing::shipped_config();
  // Needs at least one level: on an empty list the unsigned subtraction would wrap.
  const std::size_t level = config->levels.size() - 1;
  const auto boss = kind_of(*config, level, [](const auto& e) { return e.boss.has_value(); });
  const auto flyer = kind_of(*config, level, [](const auto& e) { return e.is_flying.value_or(false); });
  // Both optionals are dereferenced below, so the test has to stop here if either kind is absent.
  ASSERT_TRUE(boss && flyer);
  save::SaveData save;
  save.unlocked_levels = config->levels.size();
  // The first and third are found and the second is not, so the page has a gap to show; the config
  // needs three synergies or more.
  save.discovered_synergies = {config->synergies[0].id, config->synergies[2].id};
  const std::vector<std::pair<std::string, GuidePage>> pages_shown = {
      {"boss", pages::Enemy{*boss}}, {"flyer", pages::Enemy{*flyer}},
      {"symbols", pages::Symbols{}}, {"synergies", pages::Synergies{}}};
  for (const glm::uvec2 size : {glm::uvec2{1280, 720}, glm::uvec2{1920, 1080}}) {
    testing::GamePicture picture(size, save);
    if (!picture.has_gpu()) GTEST_SKIP() << "no offscreen GPU context";
    World& world = picture.world();
    picture.frame();
    world.resource_mut<state::LevelState>()->level = level;
    // The simulation gets the same level index as LevelState, and both are in place before the
    // frame that follows the request for Gameplay.
    world.insert_resource(kr_sim::sim::Sim::create(config, level, 1));
    world.resource_mut<NextState<state::GameState>>()->set(state::GameState::Gameplay);
    picture.frame();
    for (const auto& [name, page] : pages_shown) {
      // Toggle depends on whether the guide is open, so each pass relies on the Close at the end
      // of the one before.
      world.resource_mut<FieldGuide>()->requests.push_back(guide_action::Toggle{});
      world.resource_mut<FieldGuide>()->requests.push_back(guide_action::ShowPage{page});
      const auto pixels = picture.draw(4);
      picture.keep("field_guide_" + name + "_" + std::to_string(size.x), pixels);
      // Just inside the panel's bottom-left corner, where no content reaches: the dark frame.
      const auto* panel = world.get<engine::ui::ComputedNode>(panel_entity(world));
      ASSERT_TRUE(panel);
      const glm::ivec3 inside = picture.at(pixels, static_cast<std::uint32_t>(panel->min.x + 8),
                                           static_cast<std::uint32_t>(panel->max.y - 6));
      // The three channels are summed, so the limit is an average below 40 each.
      EXPECT_LT(inside.r + inside.g + inside.b, 120) << name << " " << size.x;
      world.resource_mut<FieldGuide>()->requests.push_back(guide_action::Close{});
      // Gives Close a frame of its own before the next pass queues its Toggle.
      picture.frame();
    }
  }
}

}  // namespace
}  // namespace kestrune::ui::field_guide
