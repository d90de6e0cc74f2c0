#include <gtest/gtest.h>

#include <vector>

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
};

// Every menu screen drawn over the game at both window sizes, kept as pictures to look at. One
// game per save and size, the screens shown one after another: a game costs far more than a frame.
TEST(ScreensPicture, EveryScreenAtBothSizes) {
  const std::vector<Shot> new_save = {
      {"main_menu", GameState::MainMenu, MenuPage::Main},
      {"level_select_new", GameState::MainMenu, MenuPage::LevelSelect},
      {"credits", GameState::MainMenu, MenuPage::Credits},
      {"pause", GameState::Paused, MenuPage::InLevel},
      {"defeat", GameState::GameOver, MenuPage::InLevel},
  };
  const std::vector<Shot> progressed = {{"level_select_progressed", GameState::MainMenu, MenuPage::LevelSelect}};
  for (const glm::uvec2 size : {glm::uvec2{1280, 720}, glm::uvec2{1920, 1080}}) {
    for (const bool is_progressed : {false, true}) {
      testing::GamePicture picture(size, is_progressed ? progressed_save() : save::SaveData{});
      if (!picture.has_gpu()) GTEST_SKIP() << "no offscreen GPU context";
      for (const Shot& shot : is_progressed ? progressed : new_save) {
        picture.world().resource_mut<UiScreen>()->menu = shot.page;
        const GameState now = picture.world().resource<engine::prelude::State<GameState>>()->get();
        if (shot.state != now) {
          if (now == GameState::MainMenu) {
            picture.world().resource_mut<engine::prelude::NextState<GameState>>()->set(GameState::Gameplay);
            picture.frame();
          }
          picture.world().resource_mut<engine::prelude::NextState<GameState>>()->set(shot.state);
        }
        const auto pixels = picture.draw(3);
        picture.keep(std::string(shot.name) + "_" + std::to_string(size.x), pixels);
        // Something is drawn: the corner and the centre differ.
        EXPECT_NE(picture.at(pixels, 2, 2), picture.at(pixels, size.x / 3, size.y / 2)) << shot.name;
      }
    }
  }
}

}  // namespace
}  // namespace kestrune::ui::screens
