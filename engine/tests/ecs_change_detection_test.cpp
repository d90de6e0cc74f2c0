/*
 * Checks that a system or query sees exactly what was added or changed since it last looked. The
 * simple tests run a watching system in an app, write something between frames and compare what it
 * saw. The long dense test drives queries directly and keeps its own record of which entity was
 * written in which frame, against which several readers are compared. The last test moves the tick
 * counter far ahead to show that its wrapping neither revives old changes nor hides new ones.
 */
#include "engine/app/app.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/schedule.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

using namespace engine::ecs;
using engine::app::App;

namespace {

struct Health {
  int value = 0;
  bool operator==(const Health&) const = default;
};
struct Gold {
  int amount = 0;
  bool operator==(const Gold&) const = default;
};

// What a watching system saw in the last frame it ran.
struct Seen {
  int added = 0;
  int changed = 0;
  bool resource_changed = false;
  bool resource_added = false;
};

// Overwrites its findings on each run instead of adding to them, so Seen tells about the latest
// frame only.
void watch(Query<Entity, Added<Health>> added, Query<Entity, Changed<Health>> changed, ResMut<Seen> seen,
           Res<Gold> gold) {
  seen->added = static_cast<int>(added.count());
  seen->changed = static_cast<int>(changed.count());
  seen->resource_changed = gold.is_changed();
  seen->resource_added = gold.is_added();
}

// The entity and the resources exist before the watcher's first run, which therefore reports them
// all as new; tests that look for a single write run a frame first to get past that.
struct Fixture {
  App app;
  Entity e;
  Fixture() {
    app.insert_resource(Seen{});
    app.insert_resource(Gold{10});
    e = app.world().spawn(Health{1});
    app.add_systems(engine::app::Update, watch);
  }
  const Seen& seen() { return *app.world().resource<Seen>(); }
};

}  // namespace

TEST(ChangeDetection, FirstRunSeesEverythingAsAddedAndChanged) {
  Fixture f;
  f.app.update();
  EXPECT_EQ(f.seen().added, 1);
  EXPECT_EQ(f.seen().changed, 1);
  EXPECT_TRUE(f.seen().resource_changed);
  EXPECT_TRUE(f.seen().resource_added);
  // Nothing was written in between, so the second run must find nothing, though the values are
  // still there.
  f.app.update();
  EXPECT_EQ(f.seen().added, 0);
  EXPECT_EQ(f.seen().changed, 0);
  EXPECT_FALSE(f.seen().resource_changed);
}

// Each row is one write between two frames and what the watcher must see afterwards.
TEST(ChangeDetection, WritesBetweenFrames) {
  struct Row {
    const char* name;
    std::function<void(World&, Entity)> write;
    int added, changed;
    bool resource_changed;
  };
  // Holding mutable access is not a change; writing through -> is, and so is set_if_neq with a
  // different value. An insert counts even when the value is equal: Health{1} over Health{1} is
  // seen as changed, but not as added.
  const std::vector<Row> rows = {
      {"nothing", [](World&, Entity) {}, 0, 0, false},
      {"component written", [](World& w, Entity e) { w.get_mut<Health>(e)->value = 2; }, 0, 1, false},
      {"component read through Mut", [](World& w, Entity e) { (void)w.get_mut<Health>(e).get(); }, 0, 0,
       false},
      {"component set to an equal value",
       [](World& w, Entity e) { w.get_mut<Health>(e).set_if_neq(Health{1}); }, 0, 0, false},
      {"component set to a new value", [](World& w, Entity e) { w.get_mut<Health>(e).set_if_neq(Health{5}); },
       0, 1, false},
      {"component replaced by insert", [](World& w, Entity e) { w.insert(e, Health{1}); }, 0, 1, false},
      {"new entity", [](World& w, Entity) { w.spawn(Health{3}); }, 1, 1, false},
      {"resource written", [](World& w, Entity) { w.resource_mut<Gold>()->amount = 3; }, 0, 0, true},
      {"resource set to an equal value",
       [](World& w, Entity) { w.resource_mut<Gold>().set_if_neq(Gold{10}); }, 0, 0, false},
      {"resource only read", [](World& w, Entity) { (void)w.resource_mut<Gold>().get(); }, 0, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new app for each row, so one row's write can't show up in the next. The frame before the
    // write uses up the first-run reports.
    Fixture f;
    f.app.update();
    row.write(f.app.world(), f.e);
    f.app.update();
    EXPECT_EQ(f.seen().added, row.added);
    EXPECT_EQ(f.seen().changed, row.changed);
    EXPECT_EQ(f.seen().resource_changed, row.resource_changed);
  }
}

namespace {
struct Enabled {
  bool on = false;
};
struct Counts {
  int changed_seen = 0;
};
void bump(Query<Health&> q) {
  for (auto h : q) h->value += 1;
}
// Takes mutable access to both but only reads through get(), which must leave no mark.
void read_only(Query<Health&> q, ResMut<Gold> gold) {
  for (auto h : q) (void)h.get();
  (void)gold.get();
}
// Adds up over its runs, unlike watch, so a change counted twice would show in the total.
void count_changed(Query<const Health&, Changed<Health>> q, ResMut<Counts> c) {
  c->changed_seen += static_cast<int>(q.count());
}
bool enabled(Res<Enabled> e) { return e->on; }
}  // namespace

TEST(ChangeDetection, SystemThatDidNotRunSeesOlderChangesLater) {
  App app;
  app.insert_resource(Enabled{});
  app.insert_resource(Counts{});
  app.world().spawn(Health{0});
  // The chain puts the write before the count within a frame, so the counter can see a bump in the
  // frame that made it.
  app.add_systems(engine::app::Update, chain(bump, system(count_changed).run_if(enabled)));
  app.update();  // bump changes; the counter is off
  app.update();
  EXPECT_EQ(app.world().resource<Counts>()->changed_seen, 0);
  app.world().resource_mut<Enabled>()->on = true;
  app.update();
  // One entity written in three frames counts once: the query yields entities that changed since
  // the last run, not the number of writes.
  EXPECT_EQ(app.world().resource<Counts>()->changed_seen, 1);
}

TEST(ChangeDetection, MutableParametersThatWriteNothingMarkNothing) {
  App app;
  app.insert_resource(Gold{1});
  app.insert_resource(Seen{});
  app.world().spawn(Health{0});
  app.add_systems(engine::app::Update, chain(read_only, watch));
  // The first frame reports everything as new whatever read_only does; only the second one shows
  // whether it left marks.
  app.update();
  app.update();
  const Seen& s = *app.world().resource<Seen>();
  EXPECT_EQ(s.changed, 0);
  EXPECT_FALSE(s.resource_changed);
}

TEST(ChangeDetection, SystemDoesNotSeeItsOwnWritesNextRun) {
  App app;
  app.insert_resource(Counts{});
  app.world().spawn(Health{0});
  // Visits what changed since its last run, and changes what it visits.
  app.add_systems(engine::app::Update, [](Query<Health&, Changed<Health>> q, ResMut<Counts> c) {
    c->changed_seen = 0;
    for (auto h : q) {
      h->value += 1;
      ++c->changed_seen;
    }
  });
  app.update();
  // The first run finds the spawned entity. The write made during that run must not bring the
  // entity back in the next.
  EXPECT_EQ(app.world().resource<Counts>()->changed_seen, 1);
  app.update();
  EXPECT_EQ(app.world().resource<Counts>()->changed_seen, 0);
}

namespace {

struct Hp {
  int id = 0;
  int value = 0;
};
struct Tag {};

// One frame of writes, applied in this order; ids are `Hp::id`.
struct Frame {
  // The fields are applied from top to bottom, and within a frame the model keeps only the frame
  // number, so an id written twice is expected once.
  const char* name = "";
  std::function<bool(int)> dense = {};        // written by a dense for_each (null: no pass)
  std::function<bool(int)> dense_again = {};  // a second dense pass in the same frame
  bool tagged = false;                        // the tagged ones written through a sparse query
  std::vector<int> get_mut = {}, despawn = {}, spawn = {};
  bool both_watch = false;  // the slow watcher looks too
};

}  // namespace

// Dense scans keep their writes per run of slots; whoever looks, and however rarely, must still
// see exactly the entities written since it last looked, across runs, partial runs, two passes,
// writes from elsewhere and slots moved by despawns.
TEST(ChangeDetection, DenseRunWritesAreSeenPerEntity) {
  World w;
  std::map<int, Entity> entity;
  std::map<int, int> written_in;  // id -> last frame that wrote or spawned it
  auto spawn = [&](int id, int frame) {
    entity[id] = w.spawn(Hp{id, 0});
    // Odd ids carry the tag; only_tagged relies on this rule to work out the expected sets.
    if (id % 2 == 1) w.insert(entity[id], Tag{});
    written_in[id] = frame;
  };
  // Runs are 64 slots long: 200 = 3 × 64 + 8, so ids 192 to 199 start out in the partial one.
  for (int id = 0; id < 200; ++id) spawn(id, 0);  // three full runs and a partial one

  QueryState<Hp&> dense(w);
  QueryState<Hp&, With<Tag>> tagged(w);
  // Both are kept for the whole test, because each remembers when it last looked. fast looks every
  // frame, slow only in frames marked both_watch.
  QueryState<const Hp&, Changed<Hp>> fast(w), slow(w);
  auto seen = [&](QueryState<const Hp&, Changed<Hp>>& watcher) {
    std::set<int> ids;
    for (const Hp& h : watcher.query(w)) ids.insert(h.id);
    return ids;
  };
  auto expected = [&](int since) {
    std::set<int> ids;
    for (const auto& [id, frame] : written_in)
      if (frame > since) ids.insert(id);
    return ids;
  };
  auto pass = [&](const std::function<bool(int)>& which, int frame) {
    dense.query(w).for_each([&](Mut<Hp> h) {
      // Reads the id through get(), so entities that are skipped stay unmarked although the pass
      // visits them with mutable access.
      if (!which(h.get().id)) return;
      h->value += 1;
      written_in[h.get().id] = frame;
    });
  };
  // Readers that visit every entity and say which changed: a dense scan, and one driven by the
  // tag through look-ups.
  QueryState<Ref<Hp>> reader(w);
  QueryState<Entity, Ref<Hp>, With<Tag>> tagged_reader(w);
  struct Read {
    std::set<int> visited, changed;
  };
  const auto note = [](Read& r, Ref<Hp> hp) {
    r.visited.insert(hp->id);
    if (hp.is_changed()) r.changed.insert(hp.get().id);
  };
  auto only_tagged = [](std::set<int> ids) {
    std::erase_if(ids, [](int id) { return id % 2 == 0; });
    return ids;
  };
  // written_in has one entry for each living id, since a despawn erases it.
  auto live = [&] {
    std::set<int> ids;
    for (const auto& [id, frame] : written_in) ids.insert(id);
    return ids;
  };
  // Looking moves a reader's own last run forward, so this has to be called with the frame in
  // which it was last called; the two readers keep pace with fast.
  const auto check_readers = [&](int since) {
    Read all, tagged_ones;
    reader.query(w).for_each([&](Ref<Hp> hp) { note(all, hp); });
    tagged_reader.query(w).for_each([&](Entity, Ref<Hp> hp) { note(tagged_ones, hp); });
    EXPECT_EQ(all.visited, live());
    EXPECT_EQ(all.changed, expected(since));
    EXPECT_EQ(tagged_ones.visited, only_tagged(live()));
    EXPECT_EQ(tagged_ones.changed, only_tagged(expected(since)));
  };
  EXPECT_EQ(seen(fast), expected(-1));
  EXPECT_EQ(seen(slow), expected(-1));
  check_readers(-1);

  const auto all = [](int) { return true; };
  // slow looks in frames 3, 5, 8 and 11. In frame 3 it must still find everything written in frame
  // 1, and in frame 11 the writes of frames 9 and 10 that survived, while fast then finds nothing.
  const std::vector<Frame> frames = {
      {.name = "every entity", .dense = all},
      {.name = "every third", .dense = [](int id) { return id % 3 == 0; }},
      {.name = "only read", .dense = [](int) { return false; }, .both_watch = true},
      {.name = "others of the same runs", .dense = [](int id) { return id % 3 == 1; }},
      {.name = "a pass, then a second pass over other ones",
       .dense = [](int id) { return id < 100; },
       .dense_again = [](int id) { return id % 5 == 0; },
       .both_watch = true},
      {.name = "the partial run only", .dense = [](int id) { return id >= 192; }},
      {.name = "written from elsewhere after a pass",
       .dense = [](int id) { return id % 2 == 0; },
       .get_mut = {7, 64}},
      {.name = "tagged through a sparse query", .tagged = true, .both_watch = true},
      {.name = "despawns move written and unwritten slots",
       .dense = [](int id) { return id % 4 == 0; },
       .despawn = {0, 65, 130, 199}},
      {.name = "spawns into the partial run", .dense = [](int id) { return id == 8; }, .spawn = {300, 301}},
      {.name = "nothing at all", .both_watch = true},
  };
  int slow_since = 0, fast_since = 0;
  for (int f = 0; f < static_cast<int>(frames.size()); ++f) {
    const Frame& frame = frames[static_cast<std::size_t>(f)];
    SCOPED_TRACE(frame.name);
    // Frame 0 stands for the initial spawns, so the writes here count from 1.
    const int now = f + 1;
    if (frame.dense) pass(frame.dense, now);
    if (frame.dense_again) pass(frame.dense_again, now);
    if (frame.tagged) {
      tagged.query(w).for_each([&](Mut<Hp> h) {
        h->value += 1;
        written_in[h.get().id] = now;
      });
    }
    // Gives the writes below a later tick than the passes above, so a single entity can be newer
    // than the rest of its run.
    w.increment_change_tick();
    for (int id : frame.get_mut) {
      w.get_mut<Hp>(entity[id])->value += 1;
      written_in[id] = now;
    }
    for (int id : frame.despawn) {
      w.despawn(entity[id]);
      // Takes the id out of the expected sets as well: a despawned entity must not be reported,
      // even if it was written earlier in this frame.
      written_in.erase(id);
    }
    for (int id : frame.spawn) spawn(id, now);
    // The whole-storage scan agrees slot by slot with each slot's tick, for every last run.
    const auto& hps = w.storage<Hp>();
    // One byte per slot. The comparison below asks for exactly 1 where the slot is newer and 0
    // where it isn't.
    std::vector<std::uint8_t> bytes(hps.size());
    for (Tick last = 0; last <= w.change_tick(); ++last) {
      hps.changed_since(last, w.change_tick(), bytes.data());
      for (std::uint32_t i = 0; i < hps.size(); ++i)
        ASSERT_EQ(bytes[i], is_newer(hps.changed_tick(i), last, w.change_tick())) << "slot " << i;
    }
    EXPECT_EQ(seen(fast), expected(fast_since));
    check_readers(fast_since);
    fast_since = now;
    if (frame.both_watch) {
      EXPECT_EQ(seen(slow), expected(slow_since));
      // Moves on only when slow has looked, so the writes of the frames it skipped stay expected
      // until then.
      slow_since = now;
    }
  }
}

namespace {
// A session that ran `ticks` more systems, as the app's frames would: the stored ticks are
// brought up to their oldest age as the counter passes.
void play_for(World& w, std::uint64_t ticks) {
  // Stays under the check interval, so no stored tick gets too old between two calls of
  // clear_trackers. One big skip would miss those checks.
  constexpr Tick hop = check_tick_interval / 2;
  for (; ticks > hop; ticks -= hop) {
    w.skip_change_ticks(hop);
    w.clear_trackers();
  }
  // At most one hop is left here, so the cast down to Tick loses nothing.
  w.skip_change_ticks(static_cast<Tick>(ticks));
  w.clear_trackers();
}
}  // namespace

// The counter wraps after 2^32 ticks; a long session (rows near and past a wrap) must neither
// report old changes as new nor miss new ones.
TEST(ChangeDetection, ChangesAfterALongSessionAreSeenOnlyWhenNew) {
  struct Row {
    const char* name;
    std::uint64_t ticks;
    std::function<void(World&, Entity)> write;
    int added, changed;
    bool resource_changed;
  };
  // 64 bits wide, as the rows need counts past the 32-bit counter: the last one is 4 × 2^32 - 1.
  constexpr std::uint64_t wrap = std::uint64_t{1} << 32;
  const auto nothing = [](World&, Entity) {};
  const auto component = [](World& w, Entity e) { w.get_mut<Health>(e)->value = 2; };
  const auto resource = [](World& w, Entity) { w.resource_mut<Gold>()->amount = 3; };
  const auto spawn = [](World& w, Entity) { w.spawn(Health{3}); };
  // Near a whole number of wraps the counter is back close to where it was, which is where an old
  // tick is easiest to mistake for a new one. The rows with nothing written look for false
  // reports, the others for lost ones.
  const std::vector<Row> rows = {
      {"half a wrap, nothing", wrap / 2, nothing, 0, 0, false},
      {"just short of a wrap, nothing", wrap - 3, nothing, 0, 0, false},
      {"just short of a wrap, component", wrap - 3, component, 0, 1, false},
      {"just short of a wrap, resource", wrap - 3, resource, 0, 0, true},
      {"just past a wrap, nothing", wrap + 5, nothing, 0, 0, false},
      {"three and a half wraps, nothing", wrap * 3 + wrap / 2, nothing, 0, 0, false},
      {"three and a half wraps, new entity", wrap * 3 + wrap / 2, spawn, 1, 1, false},
      {"four wraps less one, component", wrap * 4 - 1, component, 0, 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fixture f;
    f.app.update();
    // The second frame leaves the watcher with nothing new to report, so whatever it sees later
    // comes from the row's write or from the wrap.
    f.app.update();
    play_for(f.app.world(), row.ticks);
    row.write(f.app.world(), f.e);
    f.app.update();
    EXPECT_EQ(f.seen().added, row.added);
    EXPECT_EQ(f.seen().changed, row.changed);
    EXPECT_EQ(f.seen().resource_changed, row.resource_changed);
    // A further frame shows that the change is reported once and does not come back.
    f.app.update();
    EXPECT_EQ(f.seen().changed, 0);
  }
}
