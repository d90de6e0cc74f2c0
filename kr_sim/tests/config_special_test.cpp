#include "kr_sim/config/special.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using kr_sim::config::has_special;
using kr_sim::config::Special;
using kr_sim::config::special_equals;

TEST(ConfigSpecial, EqualityComparesKindThenEveryPayloadField) {
  const float nan = std::nanf("");
  struct Case { Special a; Special b; bool equal; };
  const Case cases[] = {
      {{Special::Reveal{}}, {Special::Reveal{}}, true},
      {{Special::Stun{2.0f}}, {Special::Stun{2.0f}}, true},
      {{Special::Pool{0.3f, 0.0f, 2.0f}}, {Special::Pool{0.3f, -0.0f, 2.0f}}, true},
      {{Special::Burn{0.5f, 2.0f}}, {Special::Pool{0.5f, 2.0f, 0.0f}}, false},
      {{Special::Chain{2, 0.5f, 3.0f}}, {Special::Chain{3, 0.5f, 3.0f}}, false},
      {{Special::ArmorPierce{}}, {Special::Contagion{}}, false},
      {{Special::Stun{nan}}, {Special::Stun{nan}}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(special_equals(c.a, c.b), c.equal) << c.a.value.index() << " vs " << c.b.value.index();
  }
}

TEST(ConfigSpecial, ListSearchStopsAtTheFirstEqualEntry) {
  const std::vector<Special> list = {{Special::Burn{0.5f, 3.0f}}, {Special::Reveal{}}};
  EXPECT_FALSE(has_special({}, Special{Special::Reveal{}}));
  EXPECT_TRUE(has_special(list, Special{Special::Reveal{}}));
  EXPECT_FALSE(has_special(list, Special{Special::Burn{0.5f, 4.0f}}));
  EXPECT_TRUE(has_special(list, Special{Special::Burn{0.5f, 3.0f}}));
}

}  // namespace
