/*
 * Checks how level names, acts and numerals are derived for display, including the first level
 * index past the end.
 */
#include "ui/screens/level_names.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrune::ui::screens {
namespace {

// The separator is a colon followed by a space: "Borderlands:Ford" stays whole, while
// "Borderlands: " leaves nothing after it.
TEST(LevelDisplayName, PartAfterTheLastSeparator) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Borderlands: Millbrook Ford", "Millbrook Ford"},
      {"Act: Borderlands: Millbrook Ford", "Millbrook Ford"},
      {"Millbrook Ford", "Millbrook Ford"},
      {"Borderlands: ", ""},
      {"Borderlands:Ford", "Borderlands:Ford"},
      {"", ""},
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(level_display_name(name), shown) << name;
}

// Levels count from 0, four to an act, so level 11 gives 11 / 4 = 2, the third act. Level 16 is
// past the end and yields null and an empty numeral.
TEST(ActsAndNumerals, FourLevelsAnActSixteenNumerals) {
  EXPECT_EQ(act_of_level(0)->label, "Act I");
  EXPECT_EQ(act_of_level(3)->title, "The Borderlands");
  EXPECT_EQ(act_of_level(4)->title, "The Cursed Lands");
  EXPECT_EQ(act_of_level(11)->label, "Act III");
  EXPECT_EQ(act_of_level(15)->title, "The Withered Crown");
  EXPECT_EQ(act_of_level(16), nullptr);
  EXPECT_EQ(level_numeral(0), "I");
  EXPECT_EQ(level_numeral(8), "IX");
  EXPECT_EQ(level_numeral(13), "XIV");
  EXPECT_EQ(level_numeral(15), "XVI");
  EXPECT_EQ(level_numeral(16), "");
}

}  // namespace
}  // namespace kestrune::ui::screens
