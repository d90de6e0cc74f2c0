/*
 * Exercises World directly, without an App or systems: entity ids, components, resources, error
 * reports and removal notices. Each test builds its own World and compares return values with what
 * the world then holds. A despawned id must keep failing even after its index is reused, and
 * operations on absent things answer with null or false instead of stopping the program.
 */
#include "engine/ecs/message_param.hpp"
#include "engine/ecs/world.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine::ecs;

namespace {
struct Health {
  int value = 0;
  bool operator==(const Health&) const = default;
};
struct Name {
  std::string text;
};
struct Tag {};

struct Score {
  int points = 0;
};
}  // namespace

TEST(World, StaleIdsNeverMatchAReusedIndex) {
  World w;
  const Entity a = w.spawn(Health{1});
  ASSERT_TRUE(w.despawn(a));
  const Entity b = w.spawn(Health{2});
  // The index is reused, so it is the generation that makes the two ids differ and turns down each
  // later call made with the old one.
  EXPECT_EQ(a.index, b.index);
  EXPECT_NE(a, b);
  EXPECT_FALSE(w.contains(a));
  EXPECT_EQ(w.get<Health>(a), nullptr);
  EXPECT_FALSE(w.has<Health>(a));
  EXPECT_FALSE(w.despawn(a));
  EXPECT_FALSE(w.get_mut<Health>(a));
  EXPECT_EQ(w.get<Health>(b)->value, 2);
}

TEST(World, ReservedIdExistsBeforeItHasComponents) {
  World w;
  const Entity e = w.reserve();
  EXPECT_TRUE(w.contains(e));
  // A reserved entity is already counted, although nothing has been inserted for it.
  EXPECT_EQ(w.entity_count(), 1u);
  EXPECT_TRUE(w.insert(e, Health{3}));
  EXPECT_EQ(w.get<Health>(e)->value, 3);
}

TEST(World, SpawnWithABundleInsertReplaceAndRemove) {
  World w;
  const Entity e = w.spawn(Health{5}, Name{"gate"}, Tag{});
  EXPECT_TRUE(w.has<Tag>(e));
  EXPECT_EQ(w.get<Name>(e)->text, "gate");
  w.insert(e, Health{7});
  EXPECT_EQ(w.get<Health>(e)->value, 7);
  // Inserting a component the entity already has replaces its value, so the storage still holds
  // one Health.
  EXPECT_EQ(w.storage<Health>().size(), 1u);
  EXPECT_TRUE(w.remove<Name>(e));
  // The second removal finds nothing and returns false, and the entity's other components are
  // untouched.
  EXPECT_FALSE(w.remove<Name>(e));
  EXPECT_FALSE(w.has<Name>(e));
  EXPECT_TRUE(w.has<Health>(e));
}

TEST(World, RemovalKeepsOtherEntitiesValues) {
  World w;
  std::vector<Entity> es;
  for (int i = 0; i < 5; ++i) es.push_back(w.spawn(Health{i}));
  // Takes two of five values out from between the others, one by despawn and one by remove. The
  // survivors must still be found under their own ids, whatever happens to the storage's layout.
  w.despawn(es[1]);
  w.remove<Health>(es[3]);
  EXPECT_EQ(w.get<Health>(es[0])->value, 0);
  EXPECT_EQ(w.get<Health>(es[2])->value, 2);
  EXPECT_EQ(w.get<Health>(es[4])->value, 4);
  EXPECT_EQ(w.storage<Health>().size(), 3u);
}

TEST(World, BadEntityIsReportedNotFatal) {
  World w;
  std::vector<std::string> reports;
  // The handler collects the messages, so the test can check that a failed call both returns false
  // and reports once.
  w.set_error_handler([&](const ErrorReport& r) { reports.emplace_back(r.message); });
  const Entity e = w.spawn();
  w.despawn(e);
  EXPECT_FALSE(w.insert(e, Health{1}));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("does not exist"), std::string::npos);
  // Score was never registered as a message type in this world, which makes this the second
  // report.
  EXPECT_FALSE(w.write_message(Score{}));
  EXPECT_EQ(reports.size(), 2u);
}

TEST(World, ResourcesInsertInitRemove) {
  World w;
  EXPECT_FALSE(w.contains_resource<Score>());
  EXPECT_EQ(w.resource<Score>(), nullptr);
  // init_resource returns a reference to the stored value, so this assignment is what the next
  // call finds.
  w.init_resource<Score>().points = 4;
  EXPECT_EQ(w.init_resource<Score>().points, 4);  // init keeps an existing value
  w.insert_resource(Score{9});
  EXPECT_EQ(w.resource<Score>()->points, 9);
  // Removal hands the value back to the caller, and a second removal yields an empty result.
  auto removed = w.remove_resource<Score>();
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->points, 9);
  EXPECT_FALSE(w.contains_resource<Score>());
  EXPECT_FALSE(w.remove_resource<Score>());
}

TEST(World, RemovedComponentNoticesCoverRemoveAndDespawn) {
  World w;
  // The log is taken before any Health exists, and the same reference is read after the removals.
  Messages<Entity>& log = w.removals(type_id<Health>());
  const Entity a = w.spawn(Health{1});
  const Entity b = w.spawn(Health{2});
  w.remove<Health>(a);
  w.despawn(b);
  std::size_t cursor = 0;
  std::vector<Entity> seen;
  for (Entity e : read_messages(log, cursor)) seen.push_back(e);
  EXPECT_EQ(seen, (std::vector<Entity>{a, b}));
  // Notices age like messages do: the first call keeps them for readers that have yet to run, and
  // the second drops them.
  w.clear_trackers();
  w.clear_trackers();
  EXPECT_TRUE(log.empty());
}
