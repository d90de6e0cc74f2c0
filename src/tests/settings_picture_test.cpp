#include <gtest/gtest.h>

#include <string>

#include "game_picture_fixture.hpp"
#include "ui/screens/ui_screen.hpp"

namespace kestrune::ui::settings {
namespace {

using state::GameState;

// Each tab of the settings overlay over the main menu and over the pause menu, kept as pictures
// to look at.
TEST(SettingsPicture, EveryTabOverTheMainMenuAndThePause) {
  struct Backdrop {
    glm::uvec2 size;
    bool paused;
  };
  // One game per backdrop: assembling it costs far more than a frame.
  for (const Backdrop backdrop : {Backdrop{{1280, 720}, false}, Backdrop{{1920, 1080}, true}}) {
    const glm::uvec2 size = backdrop.size;
    const bool paused = backdrop.paused;
    {
      testing::GamePicture picture(size);
      if (!picture.has_gpu()) GTEST_SKIP() << "no offscreen GPU context";
      if (paused) {
        picture.world().resource_mut<screens::UiScreen>()->menu = screens::MenuPage::InLevel;
        picture.world().resource_mut<engine::prelude::NextState<GameState>>()->set(GameState::Gameplay);
        picture.frame();
        picture.world().resource_mut<engine::prelude::NextState<GameState>>()->set(GameState::Paused);
      }
      picture.world().resource_mut<screens::UiScreen>()->settings_open = true;
      for (std::uint8_t tab = 0; tab < 3; ++tab) {
        picture.world().resource_mut<screens::UiScreen>()->settings_tab = tab;
        const auto pixels = picture.draw(3);
        const std::string name = std::string("settings_") + (paused ? "pause_" : "menu_") +
                                 std::to_string(tab) + "_" + std::to_string(size.x);
        picture.keep(name, pixels);
        // The panel's centre differs from the dimmed corner.
        EXPECT_NE(picture.at(pixels, 2, 2), picture.at(pixels, size.x / 2, size.y / 2)) << name;
      }
    }
  }
}

}  // namespace
}  // namespace kestrune::ui::settings
