// The campaign played from the first click, by pointer and keys only, on a save folder of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "player_driver.hpp"
#include "state/game_state.hpp"
#include "save/save_data.hpp"
#include "ui/field_guide/field_guide.hpp"
#include "ui/field_guide/roster.hpp"
#include "ui/settings/setting_steps.hpp"
#include "ui/loading/world_ready.hpp"
#include "visuals/cinematics/cinematics.hpp"
#include "visuals/environment/pending.hpp"

namespace kestrune::testing {
namespace {

namespace fs = std::filesystem;
using state::GameState;
using ui::UiAction;

// Buildable cells by how much road lies within `range` of them, best first.
std::vector<input::GridCell> cells_by_road_cover(Player& p, float range) {
  const auto& map = p.read<map::MapGrid>();
  const auto& sim = p.read<kr_sim::sim::Sim>();
  std::vector<glm::vec3> road;
  // Each path segment gives eight samples, at 0/8 to 7/8 of its length. Its end is left out
  // because the next segment starts there, which would count the point twice. The score counts
  // samples, so a short segment weighs as much as a long one.
  for (const auto& path : map.paths)
    for (std::size_t i = 1; i < path.size(); ++i)
      for (int k = 0; k < 8; ++k) road.push_back(glm::mix(path[i - 1], path[i], k / 8.0f));
  std::vector<std::pair<int, input::GridCell>> scored;
  for (std::size_t x = 0; x < map.width; ++x)
    for (std::size_t z = 0; z < map.depth; ++z) {
      if (!sim.grid.can_build({x, z})) continue;
      const glm::vec3 centre = input::cell_centre(map, {x, z});
      int cover = 0;
      // Distance is measured on the ground, in x and z, so the height of the road or the cell
      // plays no part. The comparison adds 1 for a sample within range and 0 otherwise.
      for (const glm::vec3& point : road) cover += glm::distance(glm::vec2(centre.x, centre.z), glm::vec2(point.x, point.z)) <= range;
      scored.push_back({cover, {x, z}});
    }
  // The stable sort keeps cells of equal cover in scan order, by x and then z, so the same map
  // gives the same building order on each run.
  std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<input::GridCell> cells;
  for (const auto& [cover, cell] : scored) cells.push_back(cell);
  return cells;
}

// Arms the card of `tower` and clicks the cell; true when a tower then stands there.
bool build_on(Player& p, const std::string& tower, input::GridCell cell) {
  // A card that cannot be clicked ends the attempt before the map is touched.
  if (!p.click(UiAction::SelectBuild{tower})) return false;
  const auto point = p.cell_on_screen(cell);
  if (!point) return false;
  p.click_at(*point);
  // The answer comes from the simulation and says that some tower stands there, not which one or
  // since when. Callers should therefore pass a cell that was free.
  return p.read<kr_sim::sim::Sim>().tower_at({cell.first, cell.second}) != nullptr;
}

// Escape drops the armed card, then the selection, then pauses.
bool pause_with_escape(Player& p) {
  // One press for each layer that may be open. The loop tests the state before each press, so no
  // further Escape is sent once the game is paused.
  for (int i = 0; i < 3 && p.game_state() != GameState::Paused; ++i) p.press_key(engine::input::KeyCode::Escape);
  return p.game_state() == GameState::Paused;
}

TEST(Playthrough, FirstLevelWonFromTheMainMenu) {
  const fs::path folder = scratch_folder("playthrough");
  Player p(folder, {1280, 720});
  p.keep_shots_in(shots_folder());
  // Real time, used for the printed progress lines alone. No expectation depends on it, so a slow
  // machine does not fail here.
  const auto start = std::chrono::steady_clock::now();
  auto took = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };

  ASSERT_TRUE(p.wait_until([&] { return p.shows(UiAction::OpenLevelSelect{}); }, 600));
  std::printf("menu after %d frames, %.1f s\n", p.frames_run(), took());
  p.shot("01_main_menu");

  ASSERT_TRUE(p.click(UiAction::OpenLevelSelect{}));
  ASSERT_TRUE(p.wait_until([&] { return p.shows(UiAction::PlayLevel{0}); }, 60));
  p.shot("02_level_select");
  ASSERT_TRUE(p.click(UiAction::PlayLevel{0}));
  ASSERT_EQ(p.game_state(), GameState::Gameplay);
  ASSERT_TRUE(wait_for_the_new_world(p));
  // The intro flies in from the enemies' gate; Space ends it.
  ASSERT_TRUE(p.wait_until([&] { return p.read<visuals::cinematics::Cinematics>().flight.has_value(); }, 30));
  // Lets the flight move on for some frames before the picture is taken and the intro is skipped.
  p.frames(20);
  p.shot("03_intro");
  skip_the_intro(p);
  EXPECT_FALSE(intro_busy(p));
  std::printf("battle after %d frames, %.1f s\n", p.frames_run(), took());
  p.shot("03_battle_start");

  // Two crossbows and a catapult where they cover most road, then the speed up to 4x.
  const auto& sim = [&]() -> const kr_sim::sim::Sim& { return p.read<kr_sim::sim::Sim>(); };
  auto cells = cells_by_road_cover(p, 6.0f);
  // Shared by all calls of build_next, so each call goes on in the ranking where the last one
  // stopped.
  std::size_t next_cell = 0;
  // Passes over cells that already hold a tower and tries the first free one. The index moves on
  // whether or not the build succeeds, so a refused cell is not tried again; false also means that
  // the list ran out.
  auto build_next = [&](const std::string& tower) {
    while (next_cell < cells.size())
      if (sim().tower_at({cells[next_cell].first, cells[next_cell].second}) == nullptr)
        return build_on(p, tower, cells[next_cell++]);
      else
        ++next_cell;
    return false;
  };
  ASSERT_TRUE(build_next("arbalest"));
  ASSERT_TRUE(build_next("catapult"));
  // One tower from each call above. The battle loop builds the others from the gold it earns.
  ASSERT_EQ(sim().towers.size(), 2u);
  p.shot("04_towers_built");

  // Escape pauses; the settings change one value and put it back.
  ASSERT_TRUE(pause_with_escape(p));
  p.shot("05_paused");
  ASSERT_TRUE(p.click(UiAction::OpenSettings{}));
  ASSERT_TRUE(p.click(UiAction::SelectSettingsTab{2}));
  // Copied as a number before the step, so the later reads of the resource can be compared with
  // the old value.
  const float music = p.read<save::GameSettings>().music_volume;
  ASSERT_TRUE(p.click(UiAction::StepSetting{1, ui::settings::SettingKey::MusicVolume}));
  EXPECT_GT(p.read<save::GameSettings>().music_volume, music);
  // The step must reach both the live settings and the copy inside the save data, or the change
  // would be lost at the next start.
  EXPECT_EQ(p.read<save::SaveData>().settings.music_volume, p.read<save::GameSettings>().music_volume);
  p.shot("06_settings");
  ASSERT_TRUE(p.click(UiAction::RestoreDefaults{}));
  // A default-constructed GameSettings is the reference here, not the volume noted before the
  // step.
  EXPECT_EQ(p.read<save::GameSettings>().music_volume, save::GameSettings{}.music_volume);
  // The menus are left in the reverse of the order they were opened: the settings first, then the
  // pause menu.
  ASSERT_TRUE(p.click(UiAction::CloseSettings{}));
  ASSERT_TRUE(p.click(UiAction::Resume{}));
  ASSERT_EQ(p.game_state(), GameState::Gameplay);

  ASSERT_TRUE(p.click(UiAction::ToggleSpeed{}));
  ASSERT_TRUE(p.click(UiAction::ToggleSpeed{}));
  // Read from the virtual clock itself, so the two presses are shown to have changed the pace of
  // the game and not just the button.
  EXPECT_EQ(p.read<engine::prelude::VirtualTime>().relative_speed(), 4.0);

  // Waves called as soon as the button offers them; gold goes to new towers, then upgrades.
  p.set_frame_step(0.25);
  bool upgraded = false, cast = false;
  // The id is kept instead of a pointer because towers are added during the loop; the tower is
  // looked up afresh whenever it is needed.
  const std::uint32_t first_tower = sim().towers.front().id;
  // The limit of 2000 frames ends a battle that is never decided. The state is then still Running
  // and the check for Won below fails.
  for (int i = 0; i < 2000 && sim().state == kr_sim::sim::RunState::Running; ++i) {
    if (p.shows(UiAction::StartWave{})) p.click(UiAction::StartWave{});
    // The tower count picks the kind: 2 gives a catapult, 3 an arbalest, 4 a catapult, 5 an
    // arbalest, and at 6 building stops. A failed build is ignored, since a later frame with
    // enough gold takes the next cell.
    if (sim().gold >= 120 && sim().towers.size() < 6) build_next(sim().towers.size() % 2 ? "arbalest" : "catapult");
    // Gold is read again after the build above, so the upgrade is tried with what that purchase
    // left over.
    if (!upgraded && sim().gold >= 100) {
      // Select the first tower by clicking its cell, then its upgrade.
      const auto* tower = sim().tower(first_tower);
      if (const auto point = p.cell_on_screen({tower->cell.x, tower->cell.z})) p.click_at(*point);
      // The button tells whether the click selected the tower. Without it the upgrade waits for a
      // later frame.
      if (p.shows(UiAction::UpgradeTower{})) {
        p.shot("07_tower_selected");
        p.click(UiAction::UpgradeTower{});
        // Counts as done when the level has really risen; otherwise the whole selection is
        // repeated on a later frame.
        upgraded = sim().tower(first_tower)->level > 1;
      }
      // A single press to drop the selection. By the order of pause_with_escape, a press with
      // nothing left to drop would pause the battle.
      p.press_key(engine::input::KeyCode::Escape);
    }
    // Needs a living enemy, because the ability is aimed by a second click on the map.
    if (!cast && !sim().enemies.empty() && p.shows(UiAction::UseAbility{0})) {
      p.click(UiAction::UseAbility{0});
      const auto& enemy = sim().enemies.front();
      // The aim uses the height of the road and not of the enemy, so the click lands on the ground
      // point at its x and z.
      if (const auto point = p.on_screen({enemy.position.x, map::path_height, enemy.position.z})) p.click_at(*point);
      // A running cooldown proves that the cast took effect. If it stays at zero, the next frame
      // tries again.
      cast = sim().ability_cooldowns[0] > 0.0f;
      if (cast) p.shot("08_ability_cast");
    }
    p.frame();
  }
  std::printf("battle over after %d frames, %.1f s\n", p.frames_run(), took());
  EXPECT_TRUE(upgraded);
  EXPECT_TRUE(cast);
  // The lives in the message help to tell a lost battle from one that the frame limit cut short.
  ASSERT_EQ(sim().state, kr_sim::sim::RunState::Won) << "lives " << sim().lives;

  // The results give the stars; the level select then opens the second level.
  p.set_frame_step(1.0 / 60);
  ASSERT_TRUE(p.wait_until([&] { return p.shows(UiAction::OpenLevelSelect{}); }, 600));
  const std::uint8_t stars = p.read<save::SaveData>().level_stars(0, 1);
  EXPECT_GE(stars, 1);
  p.shot("09_victory");
  ASSERT_TRUE(p.click(UiAction::OpenLevelSelect{}));
  ASSERT_TRUE(p.wait_until([&] { return p.shows(UiAction::PlayLevel{1}); }, 60));
  // Level numbers count from zero, so this is the second level. A locked level is still drawn,
  // which is why enabled is asked and not just shows; the third must stay locked.
  EXPECT_TRUE(p.enabled(UiAction::PlayLevel{1}));
  EXPECT_FALSE(p.enabled(UiAction::PlayLevel{2}));
  p.shot("10_level_two_open");

  // The codex: a rank bought with the new stars, then refunded.
  ASSERT_TRUE(p.click(UiAction::Codex{ui::codex::codex_action::Open{}}));
  // Adds up the ranks over the codex entries, so it counts ranks held and not the stars paid for
  // them.
  const auto spent = [&] {
    int n = 0;
    for (std::uint8_t rank : p.read<save::SaveData>().codex) n += rank;
    return n;
  };
  ASSERT_TRUE(p.click(UiAction::Codex{ui::codex::codex_action::BuyRank{0}}));
  EXPECT_EQ(spent(), 1);
  p.shot("11_codex");
  ASSERT_TRUE(p.click(UiAction::Codex{ui::codex::codex_action::RefundAll{}}));
  EXPECT_EQ(spent(), 0);
  ASSERT_TRUE(p.click(UiAction::Codex{ui::codex::codex_action::Close{}}));

  // What the run earned is on disk, and a second start shows it.
  const auto written = save::load_save(scratch_save_dirs(folder));
  // The first player is still running when the file is read, so the progress must have been
  // written during play and not on shutdown.
  EXPECT_EQ(written.level_stars(0, 1), stars);
  // This is a count, not an index: 2 covers PlayLevel{0} and PlayLevel{1}.
  EXPECT_GE(written.unlocked_levels, 2u);
  // Started on the same folder, so what it shows comes from the saved file and not from the first
  // player's memory.
  Player again(folder, {1280, 720});
  again.keep_shots_in(shots_folder());
  ASSERT_TRUE(again.wait_until([&] { return again.shows(UiAction::OpenLevelSelect{}); }, 600));
  ASSERT_TRUE(again.click(UiAction::OpenLevelSelect{}));
  ASSERT_TRUE(again.wait_until([&] { return again.shows(UiAction::PlayLevel{1}); }, 60));
  EXPECT_TRUE(again.enabled(UiAction::PlayLevel{1}));
  EXPECT_TRUE(again.shows(UiAction::PlayChallenge{0, kr_sim::config::ChallengeKind::IronWill}));
  EXPECT_EQ(again.read<save::SaveData>().level_stars(0, 1), stars);
  again.shot("13_second_start");
  // Reached when no ASSERT has failed; a fatal failure returns earlier and leaves the folder on
  // disk.
  fs::remove_all(folder);
}

TEST(Playthrough, TheSecondLevelsTowersReachTheirBranches) {
  // A save with three stars on the first level opens the second one without playing through the
  // first again.
  save::SaveData won;
  won.set_stars(0, 1, 3, shipped_config()->levels.size());
  const fs::path folder = scratch_folder("branches", won);
  Player p(folder, {1280, 720});
  p.keep_shots_in(shots_folder());
  // A fatal failure inside a helper returns from that helper alone. The wrapper makes it end this
  // test too, instead of going on without a level.
  ASSERT_NO_FATAL_FAILURE(start_level_from_the_menu(p, 1));
  const auto& sim = [&]() -> const kr_sim::sim::Sim& { return p.read<kr_sim::sim::Sim>(); };

  // A crossbow raised to a repeater, then back to the level select through the pause menu.
  const auto cells = cells_by_road_cover(p, 6.0f);
  ASSERT_TRUE(build_on(p, "arbalest", cells.front()));
  const auto raised_point = p.cell_on_screen(cells.front());
  ASSERT_TRUE(raised_point);
  // The second click on the same cell selects the tower that the first one built.
  p.click_at(*raised_point);
  ASSERT_TRUE(p.click(UiAction::UpgradeTower{}));
  // The branches are offered after the plain upgrade, so the upgrade has to come first.
  ASSERT_TRUE(p.wait_until([&] { return p.shows(UiAction::ChooseBranch{1}); }, 10));
  p.shot("12_branches");
  ASSERT_TRUE(p.click(UiAction::ChooseBranch{1}));
  EXPECT_EQ(sim().towers.front().branch, std::optional<std::size_t>(1));
  // Built at level 1, raised to 2 by the upgrade and to 3 by the branch. The branch number counts
  // from zero, so 1 is the second choice.
  EXPECT_EQ(sim().towers.front().level, 3u);

  // B opens the field guide over a frozen battle; another of the level's enemies is looked up,
  // and Escape closes the guide alone, the battle going on.
  const auto kinds = ui::field_guide::level_enemy_kinds(*shipped_config(), 1);
  // The page opened below is that of kinds[1], so the level needs at least two kinds of enemy.
  ASSERT_GE(kinds.size(), 2u);
  const auto clock_paused = [&] { return p.world().resource<engine::prelude::VirtualTime>()->is_paused(); };
  // The clock must be running beforehand, or the later check that the guide froze it would prove
  // nothing.
  ASSERT_FALSE(clock_paused());
  p.press_key(engine::input::KeyCode::B);
  ASSERT_TRUE(p.wait_until([&] { return p.read<ui::field_guide::FieldGuide>().open; }, 5));
  // Kept in one value so that the wait and the click mean the same button.
  const UiAction other_page{UiAction::FieldGuide{ui::field_guide::guide_action::ShowPage{
      ui::field_guide::pages::Enemy{kinds[1]}}}};
  ASSERT_TRUE(p.wait_until([&] { return p.shows(other_page); }, 10));
  ASSERT_TRUE(p.click(other_page));
  EXPECT_EQ(p.read<ui::field_guide::FieldGuide>().page,
            std::optional<ui::field_guide::GuidePage>(ui::field_guide::pages::Enemy{kinds[1]}));
  p.shot("12b_field_guide");
  EXPECT_TRUE(clock_paused()) << "the battle ran on behind the guide";
  // One press, not pause_with_escape, which would go on pressing until the game is paused and hide
  // what this Escape did.
  p.press_key(engine::input::KeyCode::Escape);
  EXPECT_FALSE(p.read<ui::field_guide::FieldGuide>().open);
  EXPECT_EQ(p.game_state(), GameState::Gameplay) << "Escape paused the game instead of closing the guide";
  EXPECT_FALSE(clock_paused()) << "the battle stayed frozen after the guide closed";

  ASSERT_TRUE(pause_with_escape(p));
  ASSERT_TRUE(p.click(UiAction::OpenLevelSelect{}));
  ASSERT_TRUE(p.wait_until([&] { return p.shows(UiAction::PlayLevel{1}); }, 60));
  fs::remove_all(folder);
}

TEST(Playthrough, ALostRunShowsTheDefeatAndRecordsNothing) {
  const fs::path folder = scratch_folder("defeat");
  Player p(folder, {1280, 720});
  p.keep_shots_in(shots_folder());
  ASSERT_NO_FATAL_FAILURE(start_level_from_the_menu(p, 0));
  // A copy, not a reference: a reference would follow the changes of the run, and the comparison
  // at the end would hold for any result.
  const save::SaveData before = p.read<save::SaveData>();

  ASSERT_TRUE(p.click(UiAction::ToggleSpeed{}));
  ASSERT_TRUE(p.click(UiAction::ToggleSpeed{}));
  p.set_frame_step(0.25);
  const auto& sim = [&]() -> const kr_sim::sim::Sim& { return p.read<kr_sim::sim::Sim>(); };
  // Waves are called but nothing is built, so the enemies meet no defence and the run is lost.
  for (int i = 0; i < 2000 && sim().state == kr_sim::sim::RunState::Running; ++i) {
    if (p.shows(UiAction::StartWave{})) p.click(UiAction::StartWave{});
    p.frame();
  }
  ASSERT_EQ(sim().state, kr_sim::sim::RunState::Lost);
  // Shows that no click on the way placed a tower, so the defeat is that of an undefended level.
  EXPECT_TRUE(sim().towers.empty());
  p.set_frame_step(1.0 / 60);
  ASSERT_TRUE(p.wait_until([&] { return p.shows(UiAction::TryOnEasy{}); }, 600));
  EXPECT_TRUE(p.shows(UiAction::RestartLevel{}));
  p.shot("20_defeat");

  const save::SaveData after = p.read<save::SaveData>();
  EXPECT_EQ(after.stars, before.stars);
  EXPECT_EQ(after.unlocked_levels, before.unlocked_levels);
  ASSERT_TRUE(p.click(UiAction::OpenLevelSelect{}));
  ASSERT_TRUE(p.wait_until([&] { return p.shows(UiAction::PlayLevel{1}); }, 60));
  // The card of the second level is shown but cannot be used, since a defeat unlocks nothing.
  EXPECT_FALSE(p.enabled(UiAction::PlayLevel{1}));
  // Looks at the file as well as the memory: a folder that began without progress must still hold
  // no stars.
  EXPECT_TRUE(save::load_save(scratch_save_dirs(folder)).stars.empty());
  fs::remove_all(folder);
}

}  // namespace
}  // namespace kestrune::testing
