#include <gtest/gtest.h>

#include "game_picture_fixture.hpp"
#include "ui/codex/codex_panel.hpp"
#include "ui/screens/ui_screen.hpp"

namespace kestrune::ui::codex {
namespace {

save::SaveData progressed_save() {
  save::SaveData save;
  save.unlocked_levels = 6;
  for (std::size_t level = 0; level < 5; ++level) save.stars[std::to_string(level) + ":normal"] = 3;
  save.challenges = {"0:heroic", "1:iron_will"};
  save.codex = {3, 1};  // a complete branch and one rank of the next
  return save;
}

// The codex open over the menu, at the two sizes the interface is checked at.
TEST(CodexPicture, PanelOverTheMenuAtBothSizes) {
  for (const glm::uvec2 size : {glm::uvec2{1280, 720}, glm::uvec2{1920, 1080}}) {
    testing::GamePicture picture(size, progressed_save());
    if (!picture.has_gpu()) GTEST_SKIP() << "no offscreen GPU context";
    auto& screen = *picture.world().resource_mut<screens::UiScreen>();
    screen.menu = screens::MenuPage::LevelSelect;
    screen.codex_open = true;
    const auto pixels = picture.draw(4);
    picture.keep("codex_" + std::to_string(size.x), pixels);
    // The panel's dark frame covers the centre; the backdrop dims the corners.
    const glm::ivec3 centre = picture.at(pixels, size.x / 2, size.y / 2);
    EXPECT_LT(centre.r + centre.g + centre.b, 200) << size.x;
  }
}

}  // namespace
}  // namespace kestrune::ui::codex
