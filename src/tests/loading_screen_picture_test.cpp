#include <gtest/gtest.h>

#include "game_picture_fixture.hpp"
#include "ui/loading/loading_screen.hpp"

namespace kestrune::ui::loading {
namespace {

using state::GameState;

int brightness(glm::ivec3 c) { return c.x + c.y + c.z; }

// The card over the first world's build, and over a level's, at both window sizes.
TEST(LoadingPicture, MenuAndLevelCardsAtBothSizes) {
  for (const glm::uvec2 size : {glm::uvec2{1280, 720}, glm::uvec2{1920, 1080}}) {
    const std::string suffix = "_" + std::to_string(size.x);
    save::SaveData save;
    save.unlocked_levels = 6;
    testing::GamePicture picture(size, save, true);
    if (!picture.has_gpu()) GTEST_SKIP() << "no offscreen GPU context";
    const auto menu = picture.draw(3);
    picture.keep("loading_menu" + suffix, menu);
    // The card is drawn over everything: a dark ground with the gold glow above the middle.
    EXPECT_LT(brightness(picture.at(menu, 2, 2)), 90) << size.x;
    EXPECT_GT(picture.at(menu, size.x / 2, size.y * 42 / 100).x, picture.at(menu, 2, size.y * 42 / 100).x) << size.x;

    // Level VI started from the level select while the first world is still being built.
    engine::ecs::run_system_once(picture.world(), [](ActionContext c, UiResources u) {
      apply_ui_action(UiAction::PlayLevel{5}, c, u);
    });
    const auto level = picture.draw(3);
    picture.keep("loading_level" + suffix, level);
    // The level's sky tints the top of the card.
    EXPECT_NE(picture.at(level, size.x / 2, 2), picture.at(menu, size.x / 2, 2)) << size.x;
  }
}

}  // namespace
}  // namespace kestrune::ui::loading
