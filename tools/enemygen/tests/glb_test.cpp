/*
 * Builds each model in the roster and checks two things: that serializing two separate builds
 * gives equal bytes, and that the skeleton is well formed. Models are built inside the tests, and
 * each failure is traced to its entry id.
 */
#include "glb.hpp"
#include "roster.hpp"

#include <gtest/gtest.h>

#include <set>

namespace {

// The build writes the models anew each time: the same model must give the same bytes.
TEST(EnemyGen, EveryModelWritesTheSameBytesTwice) {
  for (const auto& entry : enemygen::roster()) {
    SCOPED_TRACE(entry.id);
    EXPECT_EQ(enemygen::to_glb(entry.build()), enemygen::to_glb(entry.build()));
  }
}

TEST(EnemyGen, SkeletonsAreTreesOfUniquelyNamedJoints) {
  for (const auto& entry : enemygen::roster()) {
    SCOPED_TRACE(entry.id);
    const enemygen::Model m = entry.build();
    std::set<std::string> names;
    for (std::size_t j = 0; j < m.joints.size(); ++j) {
      // Parents come before their children, which rules out cycles and makes joint 0 a root, since
      // its parent must be negative.
      EXPECT_LT(m.joints[j].parent, static_cast<int>(j));
      EXPECT_TRUE(names.insert(m.joints[j].name).second) << m.joints[j].name;
    }
    EXPECT_LE(m.joints.size(), 256u);
    for (const auto& surface : m.surfaces)
      for (const auto& v : surface.vertices) EXPECT_LT(v.joint, m.joints.size());
  }
}

}  // namespace
