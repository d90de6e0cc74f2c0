/*
 * Checks how long messages live and which readers see them. In the first test an Outbox resource
 * feeds a writer system placed between two readers, and each reader logs what it gets in Received.
 * The second drives Messages directly with a cursor kept by the test, and the third runs a reader
 * whose message type was not added to the app.
 */
#include "engine/app/app.hpp"
#include "engine/ecs/message_param.hpp"
#include "engine/ecs/schedule.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace engine::ecs;
using engine::app::App;

namespace {
struct Shot {
  int id = 0;
};
struct Received {
  std::vector<int> early;  // a reader that runs before the writer in the frame
  std::vector<int> late;   // a reader that runs after it
};
struct Outbox {
  std::vector<int> next;
};

void early_reader(MessageReader<Shot> r, ResMut<Received> got) {
  for (const Shot& s : r.read()) got->early.push_back(s.id);
}
void writer(MessageWriter<Shot> w, ResMut<Outbox> out) {
  for (int id : out->next) w.write(Shot{id});
  // Emptied so that the same ids are not written again in the next frame.
  out->next.clear();
}
void late_reader(MessageReader<Shot> r, ResMut<Received> got) {
  for (const Shot& s : r.read()) got->late.push_back(s.id);
}
}  // namespace

// Frame 1: early finds nothing, the writer sends 1 and 2, late reads them. Frame 2: early reads 1
// and 2 from the frame before, the writer sends 3, late reads just 3. Frame 3: early reads 3. The
// fourth update shows that nothing is delivered twice.
TEST(Messages, EachReaderSeesEveryMessageOnceInTheFrameOrTheNext) {
  App app;
  app.add_message<Shot>();
  app.insert_resource(Received{});
  app.insert_resource(Outbox{{1, 2}});
  app.add_systems(engine::app::Update, chain(early_reader, writer, late_reader));
  app.update();
  EXPECT_EQ(app.world().resource<Received>()->late, (std::vector<int>{1, 2}));
  EXPECT_TRUE(app.world().resource<Received>()->early.empty());
  app.world().resource_mut<Outbox>()->next = {3};
  app.update();
  EXPECT_EQ(app.world().resource<Received>()->early, (std::vector<int>{1, 2}));
  EXPECT_EQ(app.world().resource<Received>()->late, (std::vector<int>{1, 2, 3}));
  app.update();
  app.update();
  EXPECT_EQ(app.world().resource<Received>()->early, (std::vector<int>{1, 2, 3}));
}

// A message survives one update() and is dropped by the second. Shot 1 has been through two by the
// time of the read and Shot 2 through one, so only 2 is left.
TEST(Messages, DroppedAfterTwoFrames) {
  Messages<Shot> m;
  std::size_t cursor = 0;
  m.write(Shot{1});
  m.update();
  EXPECT_EQ(m.size(), 1u);
  m.write(Shot{2});
  m.update();
  // A reader that never read in time only sees what is left.
  std::vector<int> seen;
  for (const Shot& s : read_messages(m, cursor)) seen.push_back(s.id);
  EXPECT_EQ(seen, (std::vector<int>{2}));
  m.update();
  EXPECT_TRUE(m.empty());
  EXPECT_TRUE(read_messages(m, cursor).empty());
}

TEST(Messages, ReaderOfUnregisteredMessageIsSkippedWithAReport) {
  App app;
  std::vector<std::string> errors;
  app.set_error_handler([&](const ErrorReport& r) { errors.emplace_back(r.message); });
  app.insert_resource(Received{});
  // No add_message<Shot>() comes before this, so the system cannot get its reader parameter and
  // does not run.
  app.add_systems(engine::app::Update, late_reader);
  app.update();
  app.update();
  ASSERT_EQ(errors.size(), 1u);  // reported once, not every frame
  EXPECT_NE(errors[0].find("Messages"), std::string::npos);
}
