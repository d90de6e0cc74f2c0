#include "engine/transform/transform_plugin.hpp"

#include "engine/ecs/schedule.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/transform/matrix.hpp"
#include "engine/transform/transform.hpp"

#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace engine::transform {

using ecs::Entity;
using ecs::World;
using hierarchy::Children;
using hierarchy::Parent;

namespace {

constexpr std::uint32_t none = 0xffffffffu;

// One entity in the kept order. The dense indices are where the entity sat when last seen and
// are checked before use, so storage reshuffles only cost a look-up.
struct Slot {
  Entity entity;
  std::uint32_t parent = none;  // the parent's slot, none for a root
  std::uint32_t own = 0;
  std::uint32_t out = 0;
};

// What a slot's entity is: `placed` (its value moved) or `settled` (placed, its value as before)
// only during the pass that placed it, `must_place` for one the coming pass places (it changed,
// is new or lost its `Out`). Below a settled parent only marked children are placed: the others'
// values were composed from the value it still holds.
constexpr std::uint8_t still = 0, placed = 1, gone = 2, must_place = 3, settled = 4;

// Kept between passes of one propagation, one per propagated component: every entity with
// `Own` in an order where parents come before their children, so a pass is one walk in order
// instead of a search up and down the hierarchy. New entities are appended; the order is built
// anew when the hierarchy changes under entities already in it.
template <class Own>
struct Propagation {
  bool ran = false;
  ecs::Tick seen = 0;
  std::uint64_t clamps = 0;  // the world's clamp count at `seen`
  std::size_t parent_removals = 0;
  std::size_t own_removals = 0;
  std::size_t out_removals = 0;
  std::vector<Slot> order;
  std::vector<std::uint8_t> state;     // by slot
  std::vector<std::uint32_t> slot_of;  // by entity index; valid where the slot names the entity
  std::size_t gone = 0;
  // Scratch, kept to spare the allocations.
  std::vector<std::pair<Entity, std::uint32_t>> stack;
  std::vector<Entity> chain;
  std::vector<std::uint32_t> lost_out;
  std::vector<std::uint8_t> own_changed;     // by dense index of `Own`
  std::vector<std::uint8_t> parent_changed;  // by dense index of `Parent`
};

// Whether a placed value equals the one it would replace, as `==` says.
bool same_value(const glm::mat4& a, const glm::mat4& b) { return same_values(a, b); }
bool same_value(bool a, bool b) { return a == b; }

// Calls f(i) for each set flag in order until f returns false, skipping eight clear flags at a
// time: most frames change few entities.
template <class F>
void for_each_set(const std::vector<std::uint8_t>& flags, F&& f) {
  const std::uint8_t* at = flags.data();
  const std::size_t n = flags.size();
  for (std::size_t i = 0; i < n; i += 8) {
    const std::size_t end = n - i < 8 ? n : i + 8;
    if (end == i + 8) {
      std::uint64_t word;
      std::memcpy(&word, at + i, sizeof word);
      if (word == 0) continue;
    }
    for (std::size_t j = i; j < end; ++j)
      if (at[j] && !f(static_cast<std::uint32_t>(j))) return;
  }
}

// Reads the log's unread entries; false when some were dropped unread.
template <class F>
bool read_removals(const ecs::Messages<Entity>& log, std::size_t& cursor, F&& f) {
  const bool complete = cursor >= log.oldest_id();
  for (Entity e : ecs::read_messages(log, cursor)) f(e);
  return complete;
}

// Resolves `Own` into `Out` down the hierarchy: an entity's value is `compute(own, above)`, where
// `above` is its parent's value, or `root` when the parent has no `Own`. A pass places anew, with
// their subtrees, only the entities that may be out of date: whose `Own` changed since the last
// pass, that are new, that lost their `Out`, or all of them when the hierarchy changed under the
// kept order (and on the first pass, or after a removal log dropped entries unread).
template <class Own, class Out, class Value, class Compute>
void propagate(World& world, Value Out::*field, const Value& root, Compute compute) {
  auto& owns = world.storage<Own>();
  auto& outs = world.storage<Out>();
  auto& parents = world.storage<Parent>();
  auto& children = world.storage<Children>();
  const ecs::Tick tick = world.change_tick();
  auto& st = world.init_resource<Propagation<Own>>();
  auto& order = st.order;
  auto& state = st.state;

  auto own_parent = [&](Entity e) -> std::optional<Entity> {
    const Parent* p = parents.get(e);
    if (p && owns.contains(p->entity)) return p->entity;
    return std::nullopt;
  };
  auto slot_of = [&](Entity e) -> std::uint32_t {
    if (e.index >= st.slot_of.size()) return none;
    const std::uint32_t s = st.slot_of[e.index];
    return s < order.size() && order[s].entity == e ? s : none;
  };
  auto add_slot = [&](Entity e, std::uint32_t parent) {
    if (e.index >= st.slot_of.size()) st.slot_of.resize(std::size_t{e.index} + 1, none);
    st.slot_of[e.index] = static_cast<std::uint32_t>(order.size());
    order.push_back({e, parent, owns.index_of(e), 0});
    state.push_back(must_place);
  };
  // Whether the slot still sits below the parent the hierarchy now gives it.
  auto parent_holds = [&](std::uint32_t s) {
    const auto p = own_parent(order[s].entity);
    return order[s].parent == (p ? slot_of(*p) : none);
  };

  // After a pass so long ago that the world clamped its ticks twice since, `seen` may have
  // wrapped: place everything.
  bool rebuild = !st.ran || world.clamp_count() - st.clamps > 1;
  auto check_parent = [&](Entity e) {
    if (!world.contains(e)) return;
    const std::uint32_t s = slot_of(e);
    if (s != none && !parent_holds(s)) rebuild = true;
  };
  const bool parents_read =
      read_removals(world.removals(ecs::type_id<Parent>()), st.parent_removals, check_parent);
  // The walk starts at the first slot marked (new slots come after all of them): slots before it
  // and their parents are still.
  std::uint32_t first = static_cast<std::uint32_t>(order.size());
  auto mark = [&](std::uint32_t s, std::uint8_t to) {
    state[s] = to;
    first = s < first ? s : first;
  };
  bool any_changed = false;
  // An entity alive without `Own` leaves its children as roots: rare enough to build anew. A dead
  // one is gone from its slot, so the walk need not look each entity up to find out.
  const bool owns_read = read_removals(world.removals(ecs::type_id<Own>()), st.own_removals, [&](Entity e) {
    const std::uint32_t s = slot_of(e);
    if (s == none) return;
    if (world.contains(e)) {
      rebuild = true;
    } else if (state[s] != gone) {
      mark(s, gone);
      ++st.gone;
      any_changed = true;
    }
  });
  auto& lost_out = st.lost_out;
  lost_out.clear();
  const bool outs_read = read_removals(world.removals(ecs::type_id<Out>()), st.out_removals, [&](Entity e) {
    if (const std::uint32_t s = slot_of(e); s != none) lost_out.push_back(s);
  });
  rebuild = rebuild || !parents_read || !owns_read || !outs_read;
  const ecs::Tick since = st.seen;
  st.ran = true;
  st.seen = tick;
  st.clamps = world.clamp_count();
  // Changed at or after the tick of the last pass (its own writes are to `Out` only).
  auto newer = [&](ecs::Tick t) { return ecs::is_newer(t, since - 1, tick); };

  if (!rebuild) {
    const auto placed_below = parents.entities();
    st.parent_changed.resize(parents.size());
    parents.changed_since(since - 1, tick, st.parent_changed.data());
    for_each_set(st.parent_changed, [&](std::uint32_t i) {
      check_parent(placed_below[i]);
      return !rebuild;
    });
  }
  any_changed = any_changed || !lost_out.empty();
  // What changed in `Own` since the last pass, by dense index; new slots only append to the
  // order, so the dense indices hold for the pass.
  st.own_changed.resize(owns.size());
  owns.changed_since(since - 1, tick, st.own_changed.data());
  if (!rebuild) {
    // New entities go to the end, each after its ancestors; one that becomes the parent of an
    // entity already in the order changes the order.
    const auto all = owns.entities();
    const ecs::Tick* added = owns.added_ticks();
    for_each_set(st.own_changed, [&](std::uint32_t i) {
      any_changed = true;
      if (const std::uint32_t s = slot_of(all[i]); s != none) {
        mark(s, must_place);
        return true;
      }
      if (!newer(added[i])) return true;
      auto& chain = st.chain;
      chain.clear();
      for (std::optional<Entity> at = all[i]; at && slot_of(*at) == none; at = own_parent(*at))
        chain.push_back(*at);
      for (auto it = chain.rbegin(); it != chain.rend() && !rebuild; ++it) {
        if (const Children* c = children.get(*it))
          for (Entity child : *c) rebuild = rebuild || slot_of(child) != none;
        const auto p = own_parent(*it);
        add_slot(*it, p ? slot_of(*p) : none);
      }
      return !rebuild;
    });
  }
  if (rebuild) {
    order.clear();
    state.clear();
    st.gone = 0;
    first = 0;
    auto& stack = st.stack;
    for (Entity top : owns.entities()) {
      if (own_parent(top)) continue;
      stack.assign(1, {top, none});
      while (!stack.empty()) {
        const auto [e, parent] = stack.back();
        stack.pop_back();
        const auto s = static_cast<std::uint32_t>(order.size());
        add_slot(e, parent);
        if (const Children* c = children.get(e))
          for (Entity child : *c)
            if (owns.contains(child)) stack.emplace_back(child, s);
      }
    }
    any_changed = true;
  }
  if (!rebuild)
    for (std::uint32_t s : lost_out)
      if (state[s] != gone) mark(s, must_place);
  if (!any_changed) return;

  auto index_in = [](const ecs::SparseSet& set, std::uint32_t& cached, Entity e) {
    const auto dense = set.entities();
    if (cached >= dense.size() || dense[cached] != e) cached = set.index_of(e);
    return cached;
  };
  // Slots are placed when marked or below one placed in this pass; others are not looked up. The
  // walk reads through plain pointers: its byte stores would otherwise make the compiler reload
  // every vector's bounds after each one.
  const auto count = static_cast<std::uint32_t>(order.size());
  Slot* const slots = order.data();
  std::uint8_t* const states = state.data();
  std::uint32_t lost = 0;
  bool broken = false;
  for (std::uint32_t s = first; s < count; ++s) {
    const std::uint8_t was = states[s];
    if (was == gone) continue;
    Slot& slot = slots[s];
    const std::uint8_t above = slot.parent == none ? still : states[slot.parent];
    if (was != must_place && above != placed) {
      if (above == gone) {  // a live entity below a lost one: the checks above missed a change
        broken = true;
        break;
      }
      continue;
    }
    const std::uint32_t oi = index_in(owns, slot.own, slot.entity);
    if (oi == ecs::SparseSet::npos) {
      states[s] = gone;
      ++lost;
      continue;
    }
    if (above == gone) {
      broken = true;
      break;
    }
    Value next;
    if (slot.parent == none) {
      next = compute(owns.value(oi), root);
    } else {
      // A parent placed in this pass has checked its index already.
      Slot& up = slots[slot.parent];
      const std::uint32_t ui = above != still ? up.out : index_in(outs, up.out, up.entity);
      if (ui == ecs::SparseSet::npos) {
        broken = true;
        break;
      }
      next = compute(owns.value(oi), outs.value(ui).*field);
    }
    states[s] = placed;
    const std::uint32_t wi = index_in(outs, slot.out, slot.entity);
    if (wi == ecs::SparseSet::npos) {
      Out out{};
      out.*field = next;
      outs.insert(slot.entity, std::move(out), tick);
      slot.out = outs.index_of(slot.entity);
    } else if (Value& held = outs.value(wi).*field; !same_value(held, next)) {
      held = next;
      outs.set_changed(wi, tick);
    } else {
      states[s] = settled;
    }
  }
  st.gone += lost;
  // Every slot walked is now still, placed, settled or gone (a broken walk starts over).
  for (std::uint32_t s = first; s < count; ++s) states[s] = states[s] == gone ? gone : still;
  if (broken) {
    st.ran = false;
    propagate<Own, Out, Value, Compute>(world, field, root, compute);
    return;
  }
  // Drop the lost entities once they are a quarter of the order; parents stay before children.
  if (st.gone * 4 > order.size()) {
    std::vector<std::uint32_t> moved(order.size(), none);
    std::uint32_t kept = 0;
    for (std::uint32_t s = 0; s < order.size(); ++s) {
      if (state[s] == gone) continue;
      moved[s] = kept;
      Slot slot = order[s];
      if (slot.parent != none) slot.parent = moved[slot.parent];
      order[kept] = slot;
      state[kept] = state[s];
      st.slot_of[slot.entity.index] = kept;
      ++kept;
    }
    order.resize(kept);
    state.resize(kept);
    st.gone = 0;
  }
}

}  // namespace

void propagate_transforms(World& world) {
  propagate<Transform>(
      world, &GlobalTransform::matrix, glm::mat4(1.0f),
      [](const Transform& local, const glm::mat4& above) { return mul(above, local.compute_matrix()); });
}

void propagate_visibility(World& world) {
  propagate<Visibility>(world, &InheritedVisibility::visible, true, [](Visibility own, bool above) {
    return own == Visibility::visible || (own == Visibility::inherited && above);
  });
}

void TransformPlugin::build(app::App& app) {
  app.add_systems(
      app::PostUpdate,
      ecs::system(&propagate_transforms, "propagate_transforms").in_set(TransformSystems::propagate));
  app.add_systems(
      app::PostUpdate,
      ecs::system(&propagate_visibility, "propagate_visibility").in_set(VisibilitySystems::propagate));
}

}  // namespace engine::transform
