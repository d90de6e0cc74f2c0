/*
 * Checks what the game shows and stores when a synergy forms: a banner and a saved discovery the
 * first time, a floating name after that, with particles and a link flash each time. The fixture
 * places two towers that form a synergy and waits for their own effects to end; the tests then
 * push events into the simulation by hand and run a frame to have them handled. Whether a report
 * counts as a first depends on the discovered list in the save data, so tests clear it beforehand.
 * The last test assembles a separate game to follow a discovery into the save file.
 */
#include "ui/synergy/celebrate.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/hierarchy/hierarchy.hpp"
#include "save/save_systems.hpp"
#include "synergy_fixture.hpp"
#include "ui/juice/banners.hpp"
#include "visuals/feedback/damage_numbers.hpp"

namespace kestrune::ui::synergy {
namespace {

using namespace engine::prelude;
using testing::SynergyGame;
namespace event = kr_sim::sim::event;

class Celebration : public SynergyGame {
 protected:
  // The open cell has buildable neighbours, so the second tower can stand right beside the first.
  // Both ids are filled in here and reused by the reports.
  Celebration() {
    battle();
    const auto cell = open_cell();
    stand_tower(type("frost_obelisk"), cell, &frost);
    stand_tower(type("arbalest"), {cell.x + 1, cell.z}, &arbalest);
    // Let the placement's own event pass before the test reports its own.
    frame();
    settle();
  }
  // The event waits in the simulation's list until the next frame, so a call has no effect before
  // frame() runs.
  void report(kr_sim::sim::SimEvent e) { sim().events.push_back(e); }
  event::SynergyFormed cold_aim() {
    return {.tower = arbalest, .partner = frost, .synergy = *index_of("cold_aim")};
  }
  // Events name a synergy by its position in the config list, while tests know its id. An unknown
  // id gives an empty optional, so the result must not be dereferenced unchecked for ids outside
  // the config.
  std::optional<std::size_t> index_of(const std::string& id) {
    const auto& list = sim().config->synergies;
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].id == id) return i;
    return std::nullopt;
  }
  // Collects the entities first, so a caller can despawn them without changing the world under a
  // running query.
  std::vector<Entity> banners() {
    QueryState<Entity, With<juice::Banner>> q(world());
    std::vector<Entity> out;
    for (Entity e : q.query(world())) out.push_back(e);
    return out;
  }
  std::vector<std::string> floating_texts() {
    QueryState<const engine::ui::Text&, With<visuals::feedback::DamageNumber>> q(world());
    std::vector<std::string> out;
    for (const auto& t : q.query(world())) out.push_back(t.value);
    return out;
  }
  std::size_t particles() { return vfx().additive_particles.size(); }
  std::uint32_t frost = 0, arbalest = 0;
};

TEST_F(Celebration, TheFirstFormingIsBannedAndRecordedAndLaterOnesFloatTheName) {
  // The placement itself discovered it: forget that, so the next report is a first.
  res<save::SaveData>().discovered_synergies.clear();
  // Banners from the placement would otherwise count towards the single one expected below.
  for (Entity b : banners()) engine::hierarchy::despawn_recursive(world(), b);
  const std::string name = synergy("cold_aim").name;

  std::size_t before = particles();
  report(cold_aim());
  frame();
  EXPECT_GE(particles(), before + 28) << "five bursts: 1 + 1 + 24 + 1 + 1";
  EXPECT_TRUE(world().resource<save::SaveData>()->discovered_synergies.contains("cold_aim"));
  ASSERT_EQ(banners().size(), 1u);
  EXPECT_EQ(texts_under(banners()[0]), (std::vector<std::string>{"New synergy discovered", name}));
  EXPECT_TRUE(floating_texts().empty());
  EXPECT_EQ(vfx().beams.size(), 1u) << "the flash";

  before = particles();
  report(cold_aim());
  frame();
  EXPECT_GE(particles(), before + 28);
  // The one banner is still the first report's, which is why the count stays at 1 and does not
  // drop to 0.
  EXPECT_EQ(banners().size(), 1u) << "no second banner";
  EXPECT_EQ(floating_texts(), std::vector<std::string>{name});
  // The first flash lasts 1.4 s and is only one frame old, so both are drawn together.
  EXPECT_EQ(vfx().beams.size(), 2u) << "a second flash";
}

TEST_F(Celebration, EventsOfGoneSynergiesOrTowersAreIgnored) {
  struct Case {
    const char* what;
    event::SynergyFormed formed;
    std::size_t flashes;  // the links only need both towers
  };
  const auto known = cold_aim();
  const std::vector<Case> cases = {
      {"unknown synergy", {.tower = known.tower, .partner = known.partner, .synergy = 999}, 1},
      {"tower gone", {.tower = 9999, .partner = known.partner, .synergy = known.synergy}, 0},
      {"partner gone", {.tower = known.tower, .partner = 9999, .synergy = known.synergy}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The unknown synergy still flashes its link. Ninety frames are 1.5 s, enough for that flash
    // to end before the next case expects none.
    settle();
    res<save::SaveData>().discovered_synergies.clear();
    const std::size_t before = particles();
    const std::size_t shown = banners().size();
    report(c.formed);
    frame();
    // Older particles may expire during the frame, so the count may fall but must not rise.
    EXPECT_LE(particles(), before);
    EXPECT_TRUE(world().resource<save::SaveData>()->discovered_synergies.empty());
    EXPECT_EQ(banners().size(), shown);
    EXPECT_EQ(vfx().beams.size(), c.flashes);
  }
}

TEST(SynergySave, ADiscoveryIsWrittenToSaveJson) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // directory.
  const auto dir = std::filesystem::temp_directory_path() / ("ov_synergy_save_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    engine::app::App game;
    app::AssembleOptions options;
    options.surface = app::Surface::Headless;
    options.save_target = save::SaveTarget{dir / "save.json", false};
    app::assemble_app(game, app::StartupData{testing::shipped_config(), save::SaveData{}, OV_SOURCE_DIR}, options);
    game.insert_resource(TimeUpdateStrategy::manual_duration(seconds(1.0 / 60)));
    game.world().insert_resource(engine::input::InputState{});
    game.update();
    game.world().resource_mut<NextState<state::GameState>>()->set(state::GameState::Gameplay);
    game.update();
    auto& sim = *game.world().resource_mut<kr_sim::sim::Sim>();
    // Enough gold for both placements, which would otherwise depend on the level's starting sum.
    sim.gold = 100000;
    // Level 0's two towers form no synergy: stand in the simulation's event for two that would.
    const auto a = sim.apply(kr_sim::sim::command::PlaceTower{0, sim.grid.free_cells().at(0)});
    // The free cells are asked for again after the first placement, so this index refers to the
    // list as it is then.
    const auto b = sim.apply(kr_sim::sim::command::PlaceTower{1, sim.grid.free_cells().at(5)});
    ASSERT_TRUE(a.id() && b.id());
    sim.events.push_back(event::SynergyFormed{.tower = *a.id(), .partner = *b.id(), .synergy = 3});
    game.update();
    game.update();
  }
  std::ifstream file(dir / "save.json");
  std::stringstream text;
  text << file.rdbuf();
  // The file is searched for the id in quotes, so a longer id that merely contains it does not
  // match.
  const std::string id = testing::shipped_config()->synergies.at(3).id;
  EXPECT_NE(text.str().find("\"" + id + "\""), std::string::npos) << text.str();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kestrune::ui::synergy
