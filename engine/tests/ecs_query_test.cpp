/*
 * Checks which entities a query visits and what it hands out for them. A QueryState is built once
 * for a world, and query() makes the object that is then iterated, counted or asked for one
 * entity. Mixed provides a world with overlapping component sets for the filter, iteration and
 * lookup tests, while the others build small worlds of their own. Several tests write through a
 * query and read back through the world to show that it refers to the stored components.
 */
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

using namespace engine::ecs;

namespace {
struct Pos {
  int x = 0;
};
struct Vel {
  int x = 0;
};
struct Boss {};
struct Ghost {};

// Ten entities: all have Pos; even ones Vel; every third Boss; 4 and 5 Ghost.
struct Mixed {
  // The entity at e[i] has Pos i and, if i is even, Vel i * 10, so an expected value can be traced
  // back to its entity.
  World w;
  std::vector<Entity> e;
  Mixed() {
    for (int i = 0; i < 10; ++i) {
      Entity x = w.spawn(Pos{i});
      if (i % 2 == 0) w.insert(x, Vel{i * 10});
      if (i % 3 == 0) w.insert(x, Boss{});
      if (i == 4 || i == 5) w.insert(x, Ghost{});
      e.push_back(x);
    }
  }
  template <class Q>
  std::vector<int> xs(Q& q) {
    std::vector<int> out;
    // The query must yield Entity and Pos first; the trailing pack takes whatever else it fetches,
    // such as Vel.
    q.for_each([&](Entity, const Pos& p, auto&&...) { out.push_back(p.x); });
    // Sorted because the order of visiting is not what these tests check.
    std::sort(out.begin(), out.end());
    return out;
  }
};
}  // namespace

TEST(Query, FiltersOverMixedComponentSets) {
  Mixed m;
  {
    QueryState<Entity, const Pos&, const Vel&> s(m.w);
    auto q = s.query(m.w);
    EXPECT_EQ(m.xs(q), (std::vector<int>{0, 2, 4, 6, 8}));
  }
  {
    QueryState<Entity, const Pos&, With<Boss>> s(m.w);
    auto q = s.query(m.w);
    EXPECT_EQ(m.xs(q), (std::vector<int>{0, 3, 6, 9}));
  }
  {
    // Vel gives 0, 2, 4, 6, 8, and excluding Ghost takes out 4.
    QueryState<Entity, const Pos&, Without<Ghost>, With<Vel>> s(m.w);
    auto q = s.query(m.w);
    EXPECT_EQ(m.xs(q), (std::vector<int>{0, 2, 6, 8}));
  }
  {
    // Without Boss leaves 1, 2, 4, 5, 7, 8, and without Ghost then takes out 4 and 5.
    QueryState<Entity, const Pos&, Without<Boss>, Without<Ghost>> s(m.w);
    auto q = s.query(m.w);
    EXPECT_EQ(m.xs(q), (std::vector<int>{1, 2, 7, 8}));
  }
}

TEST(Query, RangeForAndForEachAgreeWhetherOrNotStoragesAreAligned) {
  Mixed m;
  QueryState<Pos&, const Vel&> s(m.w);
  // Gathers the sums both ways from a new query on the same state. Each sum is i + 10 * i, so
  // entity 4 gives 44, and a multiset would also show an entity visited twice.
  auto collect = [&] {
    auto q = s.query(m.w);
    std::multiset<int> a, b;
    for (auto [p, v] : q) a.insert(p.get().x + v.x);
    q.for_each([&](Mut<Pos> p, const Vel& v) { b.insert(p.get().x + v.x); });
    EXPECT_EQ(a, b);
    return a;
  };
  EXPECT_EQ(collect(), (std::multiset<int>{0, 22, 44, 66, 88}));
  // Removing from the middle reorders one storage only.
  m.w.remove<Pos>(m.e[0]);
  m.w.remove<Vel>(m.e[4]);
  // Entity 0 lost its Pos and entity 4 its Vel, so the sums 0 and 44 disappear although each
  // entity still has the other component.
  EXPECT_EQ(collect(), (std::multiset<int>{22, 66, 88}));
}

TEST(Query, OptionalComponentsAndGetByEntity) {
  Mixed m;
  QueryState<const Pos&, Optional<const Vel&>> s(m.w);
  auto q = s.query(m.w);
  auto two = q.get(m.e[2]);
  ASSERT_TRUE(two);
  auto [p2, v2] = *two;
  EXPECT_EQ(p2.x, 2);
  ASSERT_NE(v2, nullptr);
  EXPECT_EQ(v2->x, 20);
  auto three = q.get(m.e[3]);
  ASSERT_TRUE(three);
  // Entity 3 is odd and has no Vel. Optional still lets it match and gives a null pointer in place
  // of the value.
  EXPECT_EQ(std::get<1>(*three), nullptr);

  // With a single read-only item, get returns a plain pointer instead of an optional tuple, and
  // null stands for no match.
  QueryState<const Vel&> vs(m.w);
  auto vq = vs.query(m.w);
  EXPECT_EQ(vq.get(m.e[3]), nullptr);
  EXPECT_EQ(vq.get(m.e[4])->x, 40);
  m.w.despawn(m.e[4]);
  EXPECT_EQ(vq.get(m.e[4]), nullptr);  // stale id

  QueryState<Pos&> ps(m.w);
  auto pq = ps.query(m.w);
  auto p = pq.get(m.e[1]);
  ASSERT_TRUE(p);
  p->x = 100;
  EXPECT_EQ(m.w.get<Pos>(m.e[1])->x, 100);
}

TEST(Query, SingleTellsNoneFromSeveral) {
  World w;
  // The same state is queried again after each spawn, so it must pick up entities added after it
  // was built.
  QueryState<const Pos&, With<Boss>> s(w);
  EXPECT_EQ(s.query(w).single().error, QuerySingleError::no_entities);
  EXPECT_EQ(s.query(w).single().message(), "no entity matches the query");
  w.spawn(Pos{7}, Boss{});
  auto one = s.query(w).single();
  ASSERT_TRUE(one);
  EXPECT_EQ(one->x, 7);
  w.spawn(Pos{8}, Boss{});
  EXPECT_EQ(s.query(w).single().error, QuerySingleError::multiple_entities);
}

TEST(Query, PairsAreDisjoint) {
  World w;
  const Entity a = w.spawn(Pos{1});
  const Entity b = w.spawn(Pos{2});
  w.spawn(Pos{3});
  QueryState<Pos&> s(w);
  auto q = s.query(w);
  // A pair of one entity with itself is refused, as it would give two writable references to the
  // same Pos.
  EXPECT_FALSE(q.get_pair(a, a));
  auto pair = q.get_pair(a, b);
  ASSERT_TRUE(pair);
  std::swap(pair->first->x, pair->second->x);
  EXPECT_EQ(w.get<Pos>(a)->x, 2);
  EXPECT_EQ(w.get<Pos>(b)->x, 1);

  int pairs = 0;
  q.for_each_pair([&](Mut<Pos> x, Mut<Pos> y) {
    EXPECT_NE(&x.get(), &y.get());
    ++pairs;
  });
  // Three entities form 3 * 2 / 2 = 3 unordered pairs; visiting both orders would count 6.
  EXPECT_EQ(pairs, 3);
}

TEST(Query, MarkerComponentsTakeNoValues) {
  World w;
  for (int i = 0; i < 3; ++i) w.spawn(Boss{});
  QueryState<Entity, With<Boss>> s(w);
  EXPECT_EQ(s.query(w).count(), 3u);
  // Naming the empty component as a fetched item must match the same entities as the With filter
  // does.
  QueryState<Entity, const Boss&> t(w);
  EXPECT_EQ(t.query(w).count(), 3u);
}
