/*
 * Checks which sprites push_rings adds for the build preview, the ability target and the selected
 * tower. RingFixture holds the state that a RingInput is made from, and each test changes that
 * state, calls push_rings and searches vfx.additive_sprites. Sprites are told apart by atlas cell,
 * size and place, so the sizes in the expectations matter as much as the colours. A ring is as
 * wide as twice its reach, so range 3 gives a size of 6.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "input/rings.hpp"
#include "kr_sim/config/load.hpp"

namespace kestrune::input {
namespace {

using visuals::vfx::VfxParticle;

// A 14 x 14 battlefield with its road along the last row, one tower kind of range 3 and two
// abilities: a meteor without a colour and a blue time rift.
struct RingFixture {
  // The loaded level is reshaped so that cell 6, 6 is free ground and row 13 is road. The config
  // must be complete before `sim` is created from it, and members are built in the order they are
  // declared.
  std::shared_ptr<kr_sim::config::GameConfig> config = [] {
    auto loaded = kr_sim::config::load_game_config(OV_TEST_DATA "/shell/config.json");
    auto c = std::make_shared<kr_sim::config::GameConfig>(std::move(loaded).value());
    auto& map = c->levels[0].map;
    map.grid_width = map.grid_depth = 14;
    map.waypoints = {{0, 13}, {13, 13}};
    kr_sim::config::TowerConfig tower;
    tower.id = "arbalest";
    tower.name = "Arbalest";
    tower.cost = 50;
    tower.range = 3;
    c->towers.push_back(tower);
    kr_sim::config::AbilityConfig meteor;
    meteor.id = "meteor";
    meteor.effect.value = kr_sim::config::AbilityEffect::Meteor{100, 3, 1};
    kr_sim::config::AbilityConfig rift;
    rift.id = "time_rift";
    rift.effect.value = kr_sim::config::AbilityEffect::TimeRift{2, 5};
    rift.color_hex = "#0000ff";
    c->abilities = {meteor, rift};
    return c;
  }();
  kr_sim::sim::Sim sim = kr_sim::sim::Sim::create(config, 0, 1);
  map::MapGrid map = [] {
    map::MapGrid m;
    m.width = m.depth = 14;
    m.cell_size = 2;
    return m;
  }();
  state::SelectedBuild build{"arbalest"};
  state::HoverCell hover;
  ui::AbilityTargeting targeting;
  visuals::vfx::Vfx vfx;

  // The default time of 0 holds the pulse at its value of 0.82, which the colour checks below
  // count on.
  RingInput input(float t = 0.0f) { return {t, build, hover, targeting, map, sim, false, {}, nullptr}; }
  void hover_cell(GridCell cell, bool affordable) {
    hover.cell = cell;
    hover.point = cell_centre(map, cell);
    hover.affordable = affordable;
  }
  // Finds a sprite lying at the cell's centre at play height, or null when there is none. The
  // pointer goes into the sprite list, so push nothing more while it is in use.
  const VfxParticle* at(GridCell cell, std::uint8_t atlas, float size) const {
    const glm::vec3 c = cell_centre(map, cell);
    for (const auto& s : vfx.additive_sprites)
      if (s.cell == atlas && std::abs(s.size - size) < 1e-4f && glm::length(s.position - c) < 1e-4f) return &s;
    return nullptr;
  }
  std::size_t count(std::uint8_t atlas) const {
    std::size_t n = 0;
    for (const auto& s : vfx.additive_sprites) n += s.cell == atlas;
    return n;
  }
};

// The strength falls with the straight distance in cells: one cell away it is 0.55 * (1 - 1 /
// 4.5)^1.4, about 0.387. Offset 4, 2 is 4.47 cells away and barely counts, while 4, 3 is 5 away
// and gets no square.
TEST(Rings, NeighbourSquaresFadeOutToFourAndAHalfCells) {
  RingFixture f;
  f.hover_cell({6, 6}, true);
  push_rings(f.vfx, f.input());
  struct Case {
    int dc, dr;
    std::optional<float> alpha;
  };
  const Case cases[] = {
      {3, 3, 0.55f * std::pow(1.0f - std::sqrt(18.0f) / 4.5f, 1.4f)},
      {4, 2, 0.55f * std::pow(1.0f - std::sqrt(20.0f) / 4.5f, 1.4f)},
      {4, 3, std::nullopt},
      {5, 0, std::nullopt},
      {0, 0, std::nullopt},  // the hovered cell is drawn apart
      {-1, 0, 0.55f * std::pow(1.0f - 1.0f / 4.5f, 1.4f)},
  };
  for (const auto& c : cases) {
    const GridCell cell{static_cast<std::size_t>(6 + c.dc), static_cast<std::size_t>(6 + c.dr)};
    // A neighbour's square fills 0.96 of a cell, which keeps it apart from the full-sized square
    // of the hovered cell.
    const auto* square = f.at(cell, square_cell, 0.96f * 2.0f);
    ASSERT_EQ(square != nullptr, c.alpha.has_value()) << c.dc << ", " << c.dr;
    if (square) {
      EXPECT_NEAR(square->ramp.start.a, *c.alpha, 1e-5f) << c.dc << ", " << c.dr;
    }
  }
  EXPECT_NEAR(f.at({6, 6}, ring_cell, 6.0f)->ramp.start.a, 0.95f, 1e-6f) << "the reach of an affordable cell";
}

// Both cases get a square and a cross in the refusing colour, but the reach ring is left out on
// the road. On free ground that is too dear the ring stays, dimmed to 0.45 of its usual 0.95,
// which is 0.4275.
TEST(Rings, TheHoveredCellShowsWhyItCannotTakeTheTower) {
  struct Case {
    const char* what;
    GridCell cell;
    bool dim_ring;
  };
  for (const Case& c : {Case{"road cell", {6, 13}, false}, Case{"free but too dear", {6, 6}, true}}) {
    RingFixture f;
    f.hover_cell(c.cell, false);
    push_rings(f.vfx, f.input());
    const auto* square = f.at(c.cell, square_cell, 2.0f);
    ASSERT_TRUE(square) << c.what;
    const float m = 0.82f;  // the pulse at t = 0
    EXPECT_NEAR(square->ramp.start.r, 2.6f * m * 1.0f, 1e-5f) << c.what;
    EXPECT_NEAR(square->ramp.start.g, 2.6f * m * 0.18f, 1e-5f) << c.what;
    EXPECT_TRUE(f.at(c.cell, cross_cell, 0.62f * 2.0f)) << c.what;
    const auto* ring = f.at(c.cell, ring_cell, 6.0f);
    EXPECT_EQ(ring != nullptr, c.dim_ring) << c.what;
    if (ring) {
      EXPECT_NEAR(ring->ramp.start.a, 0.4275f, 1e-6f) << c.what;
    }
  }
}

TEST(Rings, TheColourBlindPaletteIsBlueAndOrange) {
  EXPECT_EQ(can_color(false), glm::vec3(0.35f, 1.0f, 0.55f));
  EXPECT_EQ(can_color(true), glm::vec3(0.35f, 0.7f, 1.0f));
  EXPECT_EQ(cannot_color(false), glm::vec3(1.0f, 0.18f, 0.12f));
  EXPECT_EQ(cannot_color(true), glm::vec3(1.0f, 0.5f, 0.0f));
  RingFixture f;
  f.hover_cell({6, 6}, true);
  auto in = f.input();
  in.color_blind = true;
  push_rings(f.vfx, in);
  // Blue is 1.0 in this palette and 0.55 in the usual one, so the channel tells which was used.
  EXPECT_NEAR(f.at({6, 6}, ring_cell, 6.0f)->ramp.start.b, 1.8f, 1e-5f);
}

// The card is armed and the cell is free, so the preview would show if targeting did not suppress
// it. The disc is 0.8 of the ring: radius 3 gives 6.0 and 4.8.
TEST(Rings, AnArmedAbilityRingReplacesTheBuildPreview) {
  struct Case {
    std::size_t ability;
    float ring, disc;
    glm::vec3 color;
  };
  const engine::render::Color orange = engine::render::Color::srgb(1.0f, 0.45f, 0.15f);
  // Index 7 is beyond the two abilities, and it falls back to a radius of 1 in the orange used for
  // an ability without a colour.
  const Case cases[] = {{0, 6.0f, 4.8f, {orange.r, orange.g, orange.b}}, {1, 4.0f, 3.2f, {0, 0, 1}},
                        {7, 2.0f, 1.6f, {orange.r, orange.g, orange.b}}};
  for (const auto& c : cases) {
    RingFixture f;
    f.hover_cell({6, 6}, true);
    f.targeting = {true, c.ability};
    push_rings(f.vfx, f.input());
    EXPECT_EQ(f.count(ring_cell), 1u) << c.ability;
    EXPECT_EQ(f.count(square_cell), 0u) << "no preview while targeting";
    const auto* ring = f.at({6, 6}, ring_cell, c.ring);
    ASSERT_TRUE(ring) << c.ability;
    EXPECT_NEAR(ring->ramp.start.b, 2.16f * 0.82f * c.color.b, 1e-5f) << c.ability;
    EXPECT_TRUE(f.at({6, 6}, dot_cell, c.disc)) << c.ability;
  }
}

// The simulation says 4.5 and the view still says 3, so a ring of 9 rather than 6 shows which one
// is read.
TEST(Rings, TheSelectedTowerShowsTheSimulationsCurrentReach) {
  RingFixture f;
  f.build.tower.reset();
  f.sim.gold = 1000;
  const auto placed = f.sim.apply(kr_sim::sim::command::PlaceTower{0, {6, 6}});
  ASSERT_TRUE(placed.id());
  f.sim.towers[0].range = 4.5f;  // raised by an upgrade before the view catches up
  auto in = f.input();
  // Raised by 0.2 on purpose: at() accepts no such difference in height, so the rings must come
  // down to play height to be found.
  in.selected_at = cell_centre(f.map, {6, 6}) + glm::vec3(0, 0.2f, 0);
  towers::Tower view;
  view.sim_id = *placed.id();
  view.range = 3.0f;
  in.selected = &view;
  push_rings(f.vfx, in);
  EXPECT_TRUE(f.at({6, 6}, ring_cell, 9.0f));
  EXPECT_TRUE(f.at({6, 6}, square_cell, 1.02f * 2.0f)) << "the footprint, at the play height";
}

}  // namespace
}  // namespace kestrune::input
