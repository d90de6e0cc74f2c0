/*
 * Checks the beams drawn between towers that share a synergy, first as bare geometry and then in a
 * running battle. The game draws them for three reasons: a preview for the armed tower, the links
 * of the selected tower and a short flash when a synergy forms. All end up in one list of beams,
 * so tests let placement flashes play out before counting the others. Direction matters too, as a
 * link starts at the giving tower and ends at the receiving one.
 */
#include "ui/synergy/links.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "synergy_fixture.hpp"

namespace kestrune::ui::synergy {
namespace {

using namespace engine::prelude;
using testing::SynergyGame;
using visuals::vfx::ParticleKind;
using visuals::vfx::Vfx;

TEST(SynergyLinkQuads, ALinkIsABeamDotsOnTheWayAndAMarkerAtItsEnd) {
  // The pulse peaks where d f - 3.2 t is a whole number of turns / 1.9 and vanishes half a turn on.
  const float peak_at_middle = 0.15f / 3.2f;
  // For a length of 0.3 the single dot sits at 0.15. Half a turn is pi / 1.9, about 1.65, so the
  // time comes out near -0.47; a negative time is fine for a periodic pulse.
  const float trough_at_middle = (0.15f - std::numbers::pi_v<float> / 1.9f) / 3.2f;
  struct Case {
    const char* what;
    float length, time;
    // The ground count includes the end marker: one dot and the marker make 2, nine dots and the
    // marker make 10.
    std::size_t beams, ground, sparks;
  };
  const std::vector<Case> cases = {
      {"shorter than 0.01", 0.005f, 0.0f, 0, 0, 0},
      {"0.3 with the pulse away", 0.3f, trough_at_middle, 1, 2, 0},
      {"0.3 with the pulse on its dot", 0.3f, peak_at_middle, 1, 2, 1},
      {"1.5: nine dots", 1.5f, trough_at_middle, 1, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Vfx vfx;
    const glm::vec3 a{1.0f, 0.3f, 2.0f};
    const glm::vec3 b = a + glm::vec3(c.length, 0.0f, 0.0f);
    push_synergy_link_quads(vfx, a, b, c.time, 0.5f);
    ASSERT_EQ(vfx.beams.size(), c.beams);
    std::size_t ground = 0, sparks = 0;
    for (const auto& s : vfx.additive_sprites) (s.kind == ParticleKind::Ground ? ground : sparks)++;
    EXPECT_EQ(ground, c.ground);
    EXPECT_EQ(sparks, c.sparks);
    // The shortest link draws nothing, so the indexing below would read from empty lists.
    if (c.beams == 0) continue;
    const auto& beam = vfx.beams[0];
    // The beam is lifted 0.25 above its end points: 0.3 becomes 0.55.
    EXPECT_FLOAT_EQ(beam.start.y, 0.55f);
    EXPECT_FLOAT_EQ(beam.end.x, b.x);
    EXPECT_FLOAT_EQ(beam.color.a, 0.85f * 0.5f);
    EXPECT_FLOAT_EQ(beam.width, 0.06f);
    // The marker is pushed last, after the dots, which is how it is told apart from them.
    const auto& marker = vfx.additive_sprites.back();
    EXPECT_EQ(marker.cell, 9);
    EXPECT_FLOAT_EQ(marker.position.x, b.x);
    EXPECT_FLOAT_EQ(marker.size, 1.9f);
    EXPECT_FLOAT_EQ(marker.ramp.start.a, 0.4f);
  }
}

TEST_F(SynergyGame, APreviewLinksTheArmedCellWithEveryPartnerAndAnUnbuildableCellLinksNothing) {
  battle();
  const auto cell = open_cell();
  std::uint32_t left = 0, right = 0;
  stand_tower(type("arbalest"), {cell.x - 1, cell.z}, &left);
  stand_tower(type("arbalest"), {cell.x + 1, cell.z}, &right);
  settle();

  arm("frost_obelisk");
  hover(cell);
  // Placing two arbalests alone forms nothing, so any beam here comes from the preview.
  frame();
  // The obelisk would give: the links run from its cell to each arbalest.
  ASSERT_EQ(vfx().beams.size(), 2u);
  for (const auto& beam : vfx().beams) {
    EXPECT_NEAR(glm::distance(beam.start, ground(cell) + glm::vec3(0, 0.25f, 0)), 0.0f, 1e-4f);
    EXPECT_NEAR(beam.color.a, 0.85f, 1e-5f);
  }

  // An arbalest armed beside the obelisk would receive: from the obelisk to the cell.
  res<state::SelectedBuild>() = {};
  frame();
  stand_tower(type("frost_obelisk"), cell);
  // The obelisk forms a synergy with both arbalests at once; their flashes must end before the
  // single preview beam can be counted.
  settle();
  arm("arbalest");
  const kr_sim::grid::Cell below{cell.x, cell.z + 1};
  hover(below);
  frame();
  ASSERT_EQ(vfx().beams.size(), 1u);
  EXPECT_NEAR(glm::distance(vfx().beams[0].end, ground(below) + glm::vec3(0, 0.25f, 0)), 0.0f, 1e-4f);

  // Over a tower's own cell: no preview, and the selected tower's links wait too.
  res<state::SelectedEntity>().entity = res<sim_bridge::SimEntities>().towers.at(left);
  hover({cell.x - 1, cell.z});
  frame();
  EXPECT_TRUE(vfx().beams.empty());
  // Disarming is enough to bring back the links of the selected tower, although the hover still
  // rests on an occupied cell.
  res<state::SelectedBuild>() = {};
  frame();
  EXPECT_EQ(vfx().beams.size(), 1u) << "the selected arbalest's link to its obelisk";
}

TEST_F(SynergyGame, ASelectedTowerLinksToEachPartnerAndOnceToEachTowerItGivesTo) {
  auto config = std::make_shared<kr_sim::config::GameConfig>(*sim().config);
  auto second = config->synergies.at(0);
  // A second synergy between the same two towers separates counting by synergy from counting by
  // tower.
  second.id = "second_sight";
  config->synergies.push_back(second);
  battle(config);
  const auto cell = open_cell();
  const Entity frost = stand_tower(type("frost_obelisk"), cell);
  const Entity arbalest = stand_tower(type("arbalest"), {cell.x + 1, cell.z});
  settle();
  res<state::SelectedEntity>().entity = arbalest;
  frame();
  EXPECT_EQ(vfx().beams.size(), 2u) << "two synergies from one partner, two links";
  // A selected tower's links are dimmer than a preview: intensity 0.8 gives an alpha of 0.68
  // against 0.85.
  EXPECT_NEAR(vfx().beams[0].color.a, 0.85f * 0.8f, 1e-5f);
  res<state::SelectedEntity>().entity = frost;
  frame();
  EXPECT_EQ(vfx().beams.size(), 1u) << "one link to the arbalest it gives both to";
}

TEST_F(SynergyGame, AFormedSynergyFlashesItsLinkFadingOverOnePointFourSeconds) {
  battle();
  const auto cell = open_cell();
  stand_tower(type("frost_obelisk"), cell);
  stand_tower(type("arbalest"), {cell.x + 1, cell.z});
  // The SynergyFormed event of the placement arrives with this frame.
  frame();
  const float dt = 1.0f / 60.0f;
  // 84 frames of 1/60 s are exactly 1.4 s. The first check sees a flash already one frame old, and
  // at k = 84 the intensity is 0 while the beam is still in the list.
  for (int k = 1; k <= 84; ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(vfx().beams.size(), 1u);
    const float intensity = (1.0f - static_cast<float>(k) * dt / 1.4f) * 1.6f;
    // One frame changes the alpha by 0.85 * 1.6 / 84, about 0.016, so the tolerance of 0.002
    // catches a flash that is a single frame early or late.
    EXPECT_NEAR(vfx().beams[0].color.a, 0.85f * intensity, 2e-3f);
    // From the obelisk (the partner) to the arbalest.
    EXPECT_GT(vfx().beams[0].end.x, vfx().beams[0].start.x);
    frame();
  }
  frame();
  EXPECT_TRUE(vfx().beams.empty());
}

TEST_F(SynergyGame, FlashesEndWhenTheGameLeavesGameplay) {
  battle();
  const auto cell = open_cell();
  stand_tower(type("frost_obelisk"), cell);
  stand_tower(type("arbalest"), {cell.x + 1, cell.z});
  frame();
  EXPECT_EQ(vfx().beams.size(), 1u);
  // Leaving and returning takes far fewer than the 84 frames of a flash, so an empty list means
  // that the state change ended it and not its age.
  enter(state::GameState::Paused);
  enter(state::GameState::Gameplay);
  EXPECT_TRUE(vfx().beams.empty());
}

}  // namespace
}  // namespace kestrune::ui::synergy
