#include <gtest/gtest.h>

#include "game_picture_fixture.hpp"
#include "ui/screens/ui_screen.hpp"

namespace kestrune::ui::screens {
namespace {

using state::GameState;

save::SaveData progressed_save() {
  save::SaveData save;
  save.unlocked_levels = 7;
  for (std::size_t level = 0; level < 6; ++level) save.stars[std::to_string(level) + ":normal"] = 1 + level % 3;
  save.challenges = {"0:heroic", "1:iron_will"};
  return save;
}

struct Shot {
  const char* name;
  GameState state;
  MenuPage page;
  bool progressed;
};

// Every menu screen drawn over the game at both window sizes, kept as pictures to look at.
TEST(ScreensPicture, EveryScreenAtBothSizes) {
  const Shot shots[] = {
      {"main_menu", GameState::MainMenu, MenuPage::Main, false},
      {"level_select_new", GameState::MainMenu, MenuPage::LevelSelect, false},
      {"level_select_progressed", GameState::MainMenu, MenuPage::LevelSelect, true},
      {"credits", GameState::MainMenu, MenuPage::Credits, false},
      {"pause", GameState::Paused, MenuPage::InLevel, false},
      {"defeat", GameState::GameOver, MenuPage::InLevel, false},
  };
  for (const glm::uvec2 size : {glm::uvec2{1280, 720}, glm::uvec2{1920, 1080}}) {
    for (const Shot& shot : shots) {
      testing::GamePicture picture(size, shot.progressed ? progressed_save() : save::SaveData{});
      if (!picture.has_gpu()) GTEST_SKIP() << "no offscreen GPU context";
      picture.world().resource_mut<UiScreen>()->menu = shot.page;
      if (shot.state != GameState::MainMenu) {
        picture.world().resource_mut<engine::prelude::NextState<GameState>>()->set(GameState::Gameplay);
        picture.frame();
        picture.world().resource_mut<engine::prelude::NextState<GameState>>()->set(shot.state);
      }
      const auto pixels = picture.draw(3);
      picture.keep(std::string(shot.name) + "_" + std::to_string(size.x), pixels);
      // Something is drawn: the corner and the centre differ.
      EXPECT_NE(picture.at(pixels, 2, 2), picture.at(pixels, size.x / 3, size.y / 2)) << shot.name;
    }
  }
}

}  // namespace
}  // namespace kestrune::ui::screens
