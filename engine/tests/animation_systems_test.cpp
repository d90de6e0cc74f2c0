/*
 * Runs animation on small worlds and checks the poses and change ticks it leaves, bit for bit.
 * Rigs builds the shared world: three clips, one graph with a node for each, and players with four
 * joints apiece. The first two tests walk a table of edits on one world, and after each edit
 * frame_and_compare sets the system's result against evaluate called afresh. The third looks at
 * the ticks of players and transitions, and the last replays one history under different splits of
 * the targets. In every frame the change tick goes up before the system runs, so a mark at the
 * current tick can only come from that frame.
 */
#include "engine/animation/animation_plugin.hpp"
#include "engine/ecs/world.hpp"
#include "engine/time/time.hpp"
#include "engine/transform/transform.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <vector>

namespace {

using namespace engine;
using namespace engine::animation;
using ecs::Entity;
using transform::Transform;

// Four joints; clips animate some of them.
constexpr TargetId arm = 1, leg = 2, tail = 3, head = 4;

Curve<glm::vec3> line(glm::vec3 from, glm::vec3 to, float seconds) {
  return {Interpolation::Linear, {0.0f, seconds}, {from, to}};
}
// glm::quat takes w first, so (1, 0, 0, 0) is the identity and the turn starts from rest. The axis
// is normalized because angleAxis needs a unit axis to give a unit quaternion.
Curve<glm::quat> turn(float radians, float seconds) {
  return {Interpolation::Linear,
          {0.0f, seconds},
          {glm::quat(1, 0, 0, 0), glm::angleAxis(radians, glm::normalize(glm::vec3(0.3f, 1, 0.2f)))}};
}

AnimationClip walk_clip() {
  AnimationClip c;
  c.add(arm, TargetCurves{.rotation = turn(1.2f, 1.0f)});
  c.add(leg, TargetCurves{.translation = line(glm::vec3(0), glm::vec3(0, 1, 0), 0.8f)});
  return c;
}
AnimationClip wave_clip() {
  AnimationClip c;
  c.add(leg, TargetCurves{.rotation = turn(-0.7f, 0.6f)});
  // A cubic spline carries three values per key, so the two key times here go with six vectors,
  // unlike the one value per key of the linear curves.
  c.add(tail, TargetCurves{.scale = Curve<glm::vec3>{Interpolation::CubicSpline,
                                                     {0.0f, 1.5f},
                                                     {glm::vec3(0), glm::vec3(1), glm::vec3(0.5f), glm::vec3(1),
                                                      glm::vec3(2), glm::vec3(0)}}});
  return c;
}
AnimationClip jump_clip() {
  AnimationClip c;
  c.add(arm, TargetCurves{.translation = line(glm::vec3(0), glm::vec3(0, 0, 3), 0.5f)});
  c.add(head, TargetCurves{.rotation = turn(2.0f, 2.0f)});
  return c;
}

// Rigs of four joint targets on a plain world; each frame advances the clock by 0.07 s and
// runs the system.
struct Rigs {
  ecs::World world;
  assets::Handle<AnimationClip> walk, wave, jump;
  assets::Handle<AnimationGraph> graph;
  AnimationNodeIndex walk_node = 0, wave_node = 0, jump_node = 0;
  std::vector<Entity> players;

  // Clips go in first because the graph's nodes hold their handles, and the graph handle is kept
  // for every rig added later. The wave node has a weight of 0.8 against 1.0 for the others, so
  // mixing up the nodes' weights would show in a blend.
  Rigs() {
    auto& clips = world.insert_resource(assets::Assets<AnimationClip>{});
    walk = clips.add(walk_clip());
    wave = clips.add(wave_clip());
    jump = clips.add(jump_clip());
    AnimationGraph g;
    walk_node = g.add_clip(walk, 1.0f);
    wave_node = g.add_clip(wave, 0.8f);
    jump_node = g.add_clip(jump, 1.0f);
    graph = world.insert_resource(assets::Assets<AnimationGraph>{}).add(std::move(g));
    world.insert_resource(time::Time{});
  }
  // Looked up on each call rather than held, since one of the tests replaces the whole clip store
  // midway.
  assets::Assets<AnimationClip>& clips() { return *world.resource_mut<assets::Assets<AnimationClip>>(); }

  // Spawns a player on the shared graph, looping the walk clip from the given start time, and its
  // four joints. The transitions and the player are set up as locals and moved into the world
  // afterwards, as play needs both at once. Each joint starts at x equal to its id, 1 to 4, so the
  // joints of a rig have distinct poses.
  Entity add_rig(float start) {
    const Entity player = world.spawn(AnimationGraphHandle{graph});
    AnimationPlayer p;
    AnimationTransitions t;
    t.play(p, walk_node, 0.0f).repeat().seek_to(start);
    world.insert(player, std::move(p));
    world.insert(player, std::move(t));
    for (TargetId id : {arm, leg, tail, head})
      world.spawn(Transform::from_xyz(static_cast<float>(id), 0, 0), AnimationTarget{id, player});
    players.push_back(player);
    return player;
  }
  // Gives the player's joints in storage order, so what [0] or [1] names can change once other
  // targets are despawned. The result is a copy, which lets callers despawn the entities while
  // looping over it. At least one target must have been spawned before, as the storage pointer is
  // dereferenced unchecked.
  std::vector<Entity> targets_of(Entity player) {
    std::vector<Entity> out;
    const auto& s = *world.find_storage<AnimationTarget>();
    for (std::uint32_t k = 0; k < s.size(); ++k)
      if (s.value(k).player == player) out.push_back(s.entities()[k]);
    return out;
  }
  // Switches through the transitions, so a blend above zero fades from what was playing. The
  // player must still have both components; neither pointer is checked.
  void play(Entity player, AnimationNodeIndex node, float blend) {
    world.get_mut<AnimationTransitions>(player)->play(*world.get_mut<AnimationPlayer>(player), node, blend);
  }
};

// Copies the ten floats into arrays so that padding in the struct cannot take part in the
// comparison. Comparing bits is stricter than ==: 0.0 and -0.0 count as different, and equal NaN
// bits count as the same.
bool same_bits(const Transform& a, const Transform& b) {
  const float fa[] = {a.translation.x, a.translation.y, a.translation.z, a.rotation.x, a.rotation.y,
                      a.rotation.z,    a.rotation.w,    a.scale.x,       a.scale.y,    a.scale.z};
  const float fb[] = {b.translation.x, b.translation.y, b.translation.z, b.rotation.x, b.rotation.y,
                      b.rotation.z,    b.rotation.w,    b.scale.x,       b.scale.y,    b.scale.z};
  return std::memcmp(fa, fb, sizeof fa) == 0;
}

// Runs one frame and checks every target's pose, bit for bit, against a fresh evaluation from
// its pose before the frame and its player as the frame left it (the system advances the
// players before it poses).
void frame_and_compare(Rigs& r, std::chrono::milliseconds step = std::chrono::milliseconds(70)) {
  // Must come before the system runs. A test's own edits carry the earlier tick, so they are not
  // mistaken for marks made by this frame.
  r.world.increment_change_tick();
  r.world.resource_mut<time::Time>()->advance_by(step);
  std::map<Entity, Transform> before;
  const auto& targets = *r.world.find_storage<AnimationTarget>();
  // Copies the poses, since the system overwrites them in place. Every target must have a
  // Transform here, so an edit that takes one away has to give it back before the next frame.
  for (Entity e : targets.entities()) before[e] = *r.world.get<Transform>(e);
  animate_targets(r.world);
  for (std::uint32_t k = 0; k < targets.size(); ++k) {
    const Entity e = targets.entities()[k];
    const AnimationTarget& target = targets.value(k);
    const Transform& base = before.at(e);
    // Stays the old pose when the player, its graph handle or the graph cannot be found: such a
    // target must be neither moved nor marked.
    Transform expected = base;
    const auto* player = r.world.get<AnimationPlayer>(target.player);
    const auto* handle = r.world.get<AnimationGraphHandle>(target.player);
    const auto* graph = handle ? r.world.resource<assets::Assets<AnimationGraph>>()->get(handle->graph) : nullptr;
    if (player && graph) {
      const Pose p = evaluate(*player, *graph, *r.world.resource<assets::Assets<AnimationClip>>(), target.id,
                              Pose{base.translation, base.rotation, base.scale});
      const Transform fresh{p.translation, p.rotation, p.scale};
      // When the fresh pose equals the old one by ==, the old bits are kept as the expectation,
      // because the checks below compare bits and an equal pose is not meant to be written.
      if (!(fresh == base)) expected = fresh;
    }
    EXPECT_TRUE(same_bits(*r.world.get<Transform>(e), expected)) << "target " << target.id << " of player "
                                                                  << target.player.index;
    // Marked changed at this frame's tick exactly when the pose moved.
    const auto& transforms = *r.world.find_storage<Transform>();
    // The tick was raised at the top of the frame, so equality means the transform was written
    // during this call and not by an earlier edit.
    const bool marked = transforms.changed_tick(transforms.index_of(e)) == r.world.change_tick();
    EXPECT_EQ(marked, !same_bits(expected, base)) << "target " << target.id << " of player " << target.player.index;
  }
}

// Each target's curves are kept between frames; through every change that could make what was
// kept wrong, the poses stay exactly those of a fresh evaluation.
TEST(AnimateTargets, KeptCurvesGiveTheFreshPoseThroughAChangingHistory) {
  Rigs r;
  // Different start times put the same clip at a different point on each rig, so curves or results
  // mixed up between players would give a wrong pose.
  const Entity a = r.add_rig(0.0f), b = r.add_rig(0.3f), c = r.add_rig(0.55f);
  struct Row {
    const char* change;
    std::function<void()> apply;
  };
  // The rows build on each other in one world, so their order matters: the arm's curve must be
  // edited before a later row erases it, and the row that adds a rig creates the players[3] that
  // later rows use.
  const Row rows[] = {
      {"nothing", [] {}},
      {"nothing again", [] {}},
      {"a clip's turn takes more keys in its own place",
       [&] {
         const glm::vec3 axis = glm::normalize(glm::vec3(0.3f, 1, 0.2f));
         // Grows the curve from two keys to six inside the same map entry, so anything kept about
         // its old arrays or key count is out of date. The negated key has a negative dot product
         // with both neighbours, which puts the sign handling of quaternion interpolation to work
         // as well.
         r.clips().get_mut(r.walk)->curves.at(arm).rotation =
             Curve<glm::quat>{Interpolation::Linear,
                              {0.0f, 0.1f, 0.25f, 0.4f, 0.6f, 1.0f},
                              {glm::quat(1, 0, 0, 0), glm::angleAxis(0.4f, axis), glm::angleAxis(2.5f, axis),
                               -glm::angleAxis(2.9f, glm::vec3(0, 0, 1)), glm::angleAxis(0.2f, axis),
                               glm::angleAxis(1.2f, axis)}};
       }},
      {"a clip's turn keys change in place",
       [&] {
         auto& keys = r.clips().get_mut(r.walk)->curves.at(arm).rotation->values;
         // Key 0 stays the identity, and the other five of the previous row's six keys become
         // turns of -0.5 to -2.5 radians about x. Key count and times stay the same, so only the
         // values reveal the change.
         for (std::size_t k = 1; k < keys.size(); ++k) keys[k] = glm::angleAxis(-0.5f * static_cast<float>(k), glm::vec3(1, 0, 0));
       }},
      {"one player blends into a second clip", [&] { r.play(a, r.wave_node, 0.5f); }},
      {"another player switches at once", [&] { r.play(b, r.jump_node, 0.0f); }},
      {"a clip gains curves for a target it did not animate",
       [&] { r.clips().get_mut(r.walk)->add(tail, TargetCurves{.translation = line(glm::vec3(1), glm::vec3(2), 0.4f)}); }},
      {"a clip loses a target's curves", [&] { r.clips().get_mut(r.walk)->curves.erase(arm); }},
      {"a clip is stored anew with other curves",
       [&] {
         AnimationClip other = jump_clip();
         other.add(leg, TargetCurves{.scale = line(glm::vec3(1), glm::vec3(3), 0.9f)});
         // Stores under the id the jump clip already has, so the graph's node needs no update
         // while the curves behind it are all new.
         r.clips().insert(r.jump.id(), std::move(other));
       }},
      {"a write that is not tracked as a change",
       [&] { r.clips().get_untracked(r.jump.id())->curves.erase(head); }},
      {"a clip is freed", [&] { r.clips().remove(r.wave.id()); }},
      {"a rig is added", [&] { r.add_rig(0.1f); }},
      {"a player is removed", [&] { r.world.remove<AnimationPlayer>(c); }},
      {"a rig's targets are despawned, moving others into their places",
       [&] {
         for (Entity e : r.targets_of(a)) r.world.despawn(e);
       }},
      {"a target's id changes", [&] { r.world.get_mut<AnimationTarget>(r.targets_of(b)[0])->id = leg; }},
      {"a target moves to another player", [&] { r.world.get_mut<AnimationTarget>(r.targets_of(b)[1])->player = r.players[3]; }},
      {"the graph points a node at another clip",
       [&] {
         // Only the node's clip changes. The players go on playing the same node index, so the
         // change can be seen only through the graph.
         r.world.resource_mut<assets::Assets<AnimationGraph>>()->get_mut(r.graph)->nodes[r.walk_node].clip = r.jump;
       }},
      {"three clips play at once",
       [&] {
         // This is the rig added by an earlier row, after the first three. The clips are started
         // on the player itself, without going through its transitions.
         auto& p = *r.world.get_mut<AnimationPlayer>(r.players[3]);
         p.play(r.walk_node).repeat();
         p.play(r.wave_node).repeat();
         p.play(r.jump_node).repeat().set_weight(0.5f);
       }},
      {"the clip store is replaced by a new one",
       [&] {
         // The new store is filled in rotated order: walk now names the wave curves, wave the jump
         // curves and jump the walk curves. If the store hands out the same ids again, each id
         // stands for other curves than before.
         auto& fresh = r.world.insert_resource(assets::Assets<AnimationClip>{});
         r.walk = fresh.add(wave_clip());
         r.wave = fresh.add(jump_clip());
         r.jump = fresh.add(walk_clip());
         // The nodes still hold handles from the old store and have to be pointed at the new ones.
         auto& g = *r.world.resource_mut<assets::Assets<AnimationGraph>>()->get_mut(r.graph);
         g.nodes[r.walk_node].clip = r.walk;
         g.nodes[r.wave_node].clip = r.wave;
         g.nodes[r.jump_node].clip = r.jump;
       }},
  };
  // Runs before the first row so that there is already something kept from a frame when the
  // changes begin.
  frame_and_compare(r);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.change);
    row.apply();
    // The first frame meets the change; the next two run on whatever was kept after it.
    for (int f = 0; f < 3; ++f) frame_and_compare(r);
  }
}

// A player whose clips play at the same times and weights as last frame leaves its targets as they
// are; whatever else moved a target, or changed what its player plays, is posed fresh, and only
// real moves are marked.
TEST(AnimateTargets, StillPlayersKeepTheFreshPoseAndMarks) {
  using std::chrono::milliseconds;
  Rigs r;
  const Entity a = r.add_rig(0.0f), b = r.add_rig(0.3f), c = r.add_rig(0.55f);
  r.play(c, r.wave_node, 0.0f);
  // Iterates by reference so that pausing reaches the player's own animations, every one it is
  // playing.
  auto pause = [&](Entity player) {
    for (auto& [node, active] : r.world.get_mut<AnimationPlayer>(player)->playing_mut()) active.pause();
  };
  struct Row {
    const char* change;
    std::function<void()> apply;
    // Clock advance for each of the row's frames. Zero holds the clips' times still, so only the
    // row's edit can alter a pose.
    milliseconds step;
  };
  // The rows share one world and add up. Up to the pausing row the clock stands still; from there
  // on it advances 70 ms a frame, and the paused players keep their clip times although time
  // passes.
  const Row rows[] = {
      {"the clock stands still", [] {}, milliseconds(0)},
      {"a posed joint is moved by another system",
       [&] { r.world.get_mut<Transform>(r.targets_of(a)[0])->translation.x += 0.5f; }, milliseconds(0)},
      {"a joint's property no clip animates is moved",
       [&] { r.world.get_mut<Transform>(r.targets_of(a)[1])->scale.y = 3.0f; }, milliseconds(0)},
      {"a clip's weight changes", [&] { r.world.get_mut<AnimationPlayer>(b)->animation_mut(r.walk_node)->set_weight(0.5f); },
       milliseconds(0)},
      {"a graph node's weight changes",
       [&] { r.world.resource_mut<assets::Assets<AnimationGraph>>()->get_mut(r.graph)->nodes[r.wave_node].weight = 0.3f; },
       milliseconds(0)},
      {"a clip is sought", [&] { r.world.get_mut<AnimationPlayer>(a)->animation_mut(r.walk_node)->seek_to(0.2f); },
       milliseconds(0)},
      {"every player pauses while the clock runs", [&] { pause(a), pause(b), pause(c); }, milliseconds(70)},
      {"a target moves to another still player",
       [&] { r.world.get_mut<AnimationTarget>(r.targets_of(a)[0])->player = b; }, milliseconds(70)},
      {"a target's transform is removed and given back",
       [&] {
         const Entity e = r.targets_of(b)[1];
         // Removal and return happen within one row because frame_and_compare reads every target's
         // Transform. The new one, at y = 2, differs from the last pose, so the player's stillness
         // alone does not make the joint's pose current.
         r.world.remove<Transform>(e);
         r.world.insert(e, Transform::from_xyz(0, 2, 0));
       },
       milliseconds(70)},
      {"a rig's targets are despawned, moving others into their places",
       [&] {
         // Three joints are left to despawn here, since an earlier row moved one of the rig's four
         // to b.
         for (Entity e : r.targets_of(a)) r.world.despawn(e);
       },
       milliseconds(70)},
      {"a player is despawned and a new one takes its place",
       [&] {
         // Only the player entity goes; its joints stay behind and still name it. The new rig is
         // paused before its first frame, so its joints have to be posed although their player has
         // been still from the start.
         r.world.despawn(b);
         pause(r.add_rig(0.3f));
       },
       milliseconds(70)},
      {"a clip played once reaches its end and stays there",
       [&] {
         auto& p = *r.world.get_mut<AnimationPlayer>(c);
         p.stop_all();
         p.play(r.jump_node).seek_to(0.45f);
       },
       milliseconds(70)},
      {"the clip store changes under still players",
       [&] { r.clips().get_mut(r.jump)->add(leg, TargetCurves{.translation = line(glm::vec3(2), glm::vec3(4), 0.5f)}); },
       milliseconds(70)},
  };
  frame_and_compare(r);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.change);
    row.apply();
    for (int f = 0; f < 3; ++f) frame_and_compare(r, row.step);
  }
}

// Advancing a player marks it, and its transitions, changed at the frame's tick exactly when
// it has a graph to advance by; players whose graph is missing are left unmarked.
TEST(AnimateTargets, AdvancingMarksPlayersAndTransitionsWithAGraph) {
  Rigs r;
  struct Row {
    const char* player;
    bool graph_handle, graph_loaded, transitions;
  };
  const Row rows[] = {
      {"graph and transitions", true, true, true},
      {"graph alone", true, true, false},
      {"a graph not loaded", true, false, true},
      {"no graph handle", false, false, true},
  };
  // Adding a graph and removing it at once leaves a handle whose graph is gone, which stands for
  // one not loaded.
  assets::Handle<AnimationGraph> missing = r.world.resource_mut<assets::Assets<AnimationGraph>>()->add(AnimationGraph{});
  r.world.resource_mut<assets::Assets<AnimationGraph>>()->remove(missing.id());
  std::vector<Entity> players;
  for (const Row& row : rows) {
    // Every rig starts complete, and the row's flags then take parts away, so the rigs differ only
    // in what the row names.
    const Entity p = r.add_rig(0.1f);
    if (!row.graph_handle) r.world.remove<AnimationGraphHandle>(p);
    if (row.graph_handle && !row.graph_loaded) r.world.get_mut<AnimationGraphHandle>(p)->graph = missing;
    if (!row.transitions) r.world.remove<AnimationTransitions>(p);
    players.push_back(p);
  }
  for (int f = 0; f < 3; ++f) {
    r.world.increment_change_tick();
    r.world.resource_mut<time::Time>()->advance_by(std::chrono::milliseconds(70));
    animate_targets(r.world);
    const auto& player_store = *r.world.find_storage<AnimationPlayer>();
    const auto& transition_store = *r.world.find_storage<AnimationTransitions>();
    for (std::size_t n = 0; n < players.size(); ++n) {
      SCOPED_TRACE(rows[n].player);
      // For "a graph not loaded" this is true and false, so neither the player nor its transitions
      // may carry the frame's tick.
      const bool advanced = rows[n].graph_handle && rows[n].graph_loaded;
      EXPECT_EQ(player_store.changed_tick(player_store.index_of(players[n])) == r.world.change_tick(), advanced);
      // A player without transitions has no slot in that storage, so there is no tick to look up.
      if (rows[n].transitions) {
        EXPECT_EQ(transition_store.changed_tick(transition_store.index_of(players[n])) == r.world.change_tick(),
                  advanced);
      }
    }
  }
}

// What a frame left on every target: its transform's bits and ticks, in storage order.
struct TargetState {
  Entity target;
  Transform pose;
  ecs::Tick added = 0, changed = 0;
};
std::vector<TargetState> target_states(ecs::World& world) {
  std::vector<TargetState> out;
  const auto& targets = *world.find_storage<AnimationTarget>();
  const auto& transforms = *world.find_storage<Transform>();
  for (Entity e : targets.entities()) {
    const std::uint32_t i = transforms.index_of(e);
    // A target without a transform still gets an entry, with a default pose and zero ticks, so
    // that index k names the same target in lists taken before and after a frame.
    if (i == ecs::SparseSet::npos) {
      out.push_back({e, {}, 0, 0});
      continue;
    }
    out.push_back({e, transforms.value(i), transforms.added_ticks()[i], transforms.changed_tick(i)});
  }
  return out;
}

// Many rigs in every state a frame meets: one clip, blends, three clips at once, no clip yet,
// no graph, targets no clip animates and targets without a transform.
void fill_many_rigs(Rigs& r) {
  // The conditions overlap on purpose, and later ones act on what earlier ones did: n = 3 plays
  // walk, wave and jump together, while n = 31 starts all three and is then stopped. With the
  // extra targets of the last two lines this makes 240 + 12 + 7 = 259 targets.
  for (int n = 0; n < 60; ++n) {
    const Entity player = r.add_rig(0.013f * static_cast<float>(n));
    if (n % 4 == 1) r.play(player, r.wave_node, 0.4f);
    if (n % 4 == 2) r.play(player, r.jump_node, 0.0f);
    if (n % 7 == 3) {
      auto& p = *r.world.get_mut<AnimationPlayer>(player);
      p.play(r.wave_node).repeat().set_speed(1.3f);
      p.play(r.jump_node).repeat().set_weight(0.25f);
    }
    if (n % 9 == 4) r.world.get_mut<AnimationPlayer>(player)->stop_all();
    if (n % 10 == 5) r.world.remove<AnimationGraphHandle>(player);
    if (n % 5 == 0) r.world.spawn(Transform::from_xyz(0, 7, 0), AnimationTarget{99, player});
    if (n % 8 == 6) r.world.spawn(AnimationTarget{arm, player});
  }
}

// Spreading the targets over ranges changes nothing: poses, change ticks and additions match a
// single range bit for bit, frame after frame, and a change is marked exactly where a pose moved.
TEST(AnimateTargets, RangesPoseAndMarkExactlyAsOneRange) {
  constexpr std::size_t one_range = std::numeric_limits<std::size_t>::max();
  constexpr int frames = 8;
  // Builds a world of its own on each call, with the same spawns and edits in the same order, so
  // entities, storage order and ticks can be compared directly between runs.
  auto run = [&](const std::function<void(ecs::World&)>& animate) {
    Rigs r;
    fill_many_rigs(r);
    std::vector<std::vector<TargetState>> out;
    for (int f = 0; f < frames; ++f) {
      // At 0.07 s a frame, a 0.3 s blend takes more than four frames, so it is under way when the
      // rig added at frame 5 lengthens the target list and shifts where ranges fall.
      if (f == 3) r.play(r.players[0], r.jump_node, 0.3f);
      if (f == 5) r.add_rig(0.2f);
      r.world.increment_change_tick();
      r.world.resource_mut<time::Time>()->advance_by(std::chrono::milliseconds(70));
      // Taken after the frame's edits, so a newly added rig is in both lists and only the system's
      // own moves count.
      const auto before = target_states(r.world);
      animate(r.world);
      out.push_back(target_states(r.world));
      const auto& after = out.back();
      for (std::size_t k = 0; k < after.size() && k < before.size(); ++k) {
        const bool moved = !same_bits(after[k].pose, before[k].pose);
        EXPECT_EQ(after[k].changed == r.world.change_tick(), moved) << "frame " << f << " target " << k;
      }
    }
    return out;
  };
  const auto expected = run([&](ecs::World& w) { animate_targets_in_ranges(w, one_range); });
  struct Split {
    const char* name;
    std::function<void(ecs::World&)> animate;
  };
  const Split splits[] = {
      {"ranges of one target", [](ecs::World& w) { animate_targets_in_ranges(w, 1); }},
      {"ranges of seven, cutting through rigs", [](ecs::World& w) { animate_targets_in_ranges(w, 7); }},
      {"the system's own split", [](ecs::World& w) { animate_targets(w); }},
  };
  for (const Split& split : splits) {
    SCOPED_TRACE(split.name);
    const auto got = run(split.animate);
    // The size checks are ASSERT, not EXPECT, because the loops below index both results by the
    // same positions.
    ASSERT_EQ(got.size(), expected.size());
    for (int f = 0; f < frames; ++f) {
      ASSERT_EQ(got[f].size(), expected[f].size());
      for (std::size_t k = 0; k < got[f].size(); ++k) {
        const TargetState &a = got[f][k], &b = expected[f][k];
        EXPECT_EQ(a.target, b.target);
        EXPECT_TRUE(same_bits(a.pose, b.pose)) << "frame " << f << " target " << k;
        EXPECT_EQ(a.added, b.added) << "frame " << f << " target " << k;
        EXPECT_EQ(a.changed, b.changed) << "frame " << f << " target " << k;
      }
    }
  }
}

}  // namespace
