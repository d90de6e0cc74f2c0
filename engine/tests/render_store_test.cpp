/*
 * Checks that a Store tells an old handle from a new one in the same slot, and that it hands out
 * changes and removals as lists which are emptied by taking them.
 */
#include "engine/render/store.hpp"

#include <gtest/gtest.h>

using engine::render::Handle;
using engine::render::Store;

TEST(RenderStore, StaleHandlesAreCaughtAfterReuse) {
  Store<int> store;
  Handle<int> a = store.add(1);
  ASSERT_TRUE(store.remove(a));
  Handle<int> b = store.add(2);
  // The slot is used again, so the index alone cannot tell a from b.
  EXPECT_EQ(a.index, b.index);
  EXPECT_EQ(store.get(a), nullptr);
  EXPECT_FALSE(store.remove(a));
  ASSERT_NE(store.get(b), nullptr);
  EXPECT_EQ(*store.get(b), 2);
  EXPECT_EQ(store.get(Handle<int>{}), nullptr);
}

TEST(RenderStore, ChangesAreReportedOnceAndOnlyForLiveEntries) {
  Store<int> store;
  Handle<int> a = store.add(1);
  Handle<int> b = store.add(2);
  *store.get_mut(a) = 3;  // already pending: reported once
  EXPECT_EQ(store.take_changed().size(), 2u);
  EXPECT_TRUE(store.take_changed().empty());
  (void)store.get(b);  // reading is no change
  EXPECT_TRUE(store.take_changed().empty());
  *store.get_mut(b) = 5;
  store.remove(b);
  // Removing b also dropped its pending change.
  EXPECT_TRUE(store.take_changed().empty());
  EXPECT_EQ(store.take_removed().size(), 1u);
}
