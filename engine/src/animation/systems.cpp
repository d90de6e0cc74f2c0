#include "engine/animation/animation_plugin.hpp"

#include "engine/assets/plugin.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/tasks/scope.hpp"
#include "engine/time/time.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/transform_plugin.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <vector>

namespace engine::animation {

void AnimationPlugin::build(app::App& app) {
  assets::init_asset<AnimationClip>(app);
  assets::init_asset<AnimationGraph>(app);
  app.add_systems(app::PostUpdate, ecs::system(&animate_targets, "animate_targets")
                                       .in_set(AnimationSystems::animate)
                                       .before(transform::TransformSystems::propagate));
}

namespace {

// The curves each target has in the clips at the first playing places, kept between frames, as
// finding them is a hash look-up per target and clip. An entry holds while the clip store's
// revision does (no clip stored anew, changed or freed) and its dense place holds the same
// target with the same id; a clip at a place replaces what the entry found for another.
struct TargetCurvesCache {
  static constexpr std::size_t places = 2;
  struct Entry {
    ecs::Entity target;
    TargetId id = 0;
    std::array<const AnimationClip*, places> clips{};
    std::array<const TargetCurves*, places> curves{};
  };
  std::uint64_t clips_revision = 0;
  std::vector<Entry> entries;  // by the targets' dense index
  // By the same index: the transform a pass wrote, or npos.
  std::vector<std::uint32_t> written;
};

// The target's curves in each playing clip, into `out`; false when no clip animates it.
bool find_target_curves(TargetCurvesCache::Entry& entry, ecs::Entity target, TargetId id,
                        std::span<const PlayingClip> playing, std::vector<const TargetCurves*>& out) {
  if (entry.target != target || entry.id != id) entry = TargetCurvesCache::Entry{target, id, {}, {}};
  out.resize(playing.size());
  bool any = false;
  for (std::size_t i = 0; i < playing.size(); ++i) {
    const AnimationClip* clip = playing[i].clip;
    if (i >= TargetCurvesCache::places) {
      out[i] = find_curves(*clip, id);
    } else {
      if (entry.clips[i] != clip) {
        entry.clips[i] = clip;
        entry.curves[i] = find_curves(*clip, id);
      }
      out[i] = entry.curves[i];
    }
    any |= out[i] != nullptr;
  }
  return any;
}

// Targets a range takes at least: below twice this the loop stays on the calling thread, as
// waking the workers costs more than they save.
constexpr std::size_t pose_range = 256;

}  // namespace

void animate_targets(ecs::World& world) { animate_targets_in_ranges(world, pose_range); }

void animate_targets_in_ranges(ecs::World& world, std::size_t min_range) {
  auto& cache = world.init_resource<TargetCurvesCache>();
  const auto* clips = world.find_resource<assets::Assets<AnimationClip>>();
  const auto* graphs = world.find_resource<assets::Assets<AnimationGraph>>();
  const auto* time = world.find_resource<time::Time>();
  if (!clips || !graphs) return;
  const float dt = time ? time->delta_secs() : 0.0f;

  if (auto* players = world.find_storage<AnimationPlayer>()) {
    const std::vector<ecs::Entity> entities(players->entities().begin(), players->entities().end());
    for (ecs::Entity e : entities) {
      const auto* gh = world.get<AnimationGraphHandle>(e);
      const AnimationGraph* graph = gh ? graphs->get(gh->graph) : nullptr;
      if (!graph) continue;
      auto player = world.get_mut<AnimationPlayer>(e);
      if (auto transitions = world.get_mut<AnimationTransitions>(e)) transitions->update(*player, dt);
      advance(*player, *graph, *clips, dt);
    }
  }

  auto* targets = world.find_storage<AnimationTarget>();
  auto* transforms = world.find_storage<transform::Transform>();
  if (!targets || !transforms) return;
  if (cache.clips_revision != clips->revision()) {
    cache.entries.clear();
    cache.clips_revision = clips->revision();
  }
  const std::size_t count = targets->size();
  cache.entries.resize(count);
  // Marking a change writes bits shared by 64 slots, so ranges only note what they wrote.
  cache.written.assign(count, ecs::SparseSet::npos);
  auto* player_store = world.find_storage<AnimationPlayer>();
  auto* graph_handles = world.find_storage<AnimationGraphHandle>();

  // Reads only the stores and the players; writes the range's own cache entries, transforms and
  // notes.
  auto pose = [&](std::size_t begin, std::size_t end) {
    // The targets of one player were spawned together and sit side by side, so its clips are
    // resolved once for the run of them.
    std::vector<PlayingClip> playing;
    std::vector<const TargetCurves*> curves;
    std::optional<ecs::Entity> resolved_for;
    for (std::size_t k = begin; k < end; ++k) {
      const AnimationTarget& target = targets->value(static_cast<std::uint32_t>(k));
      if (resolved_for != target.player) {
        resolved_for = target.player;
        playing.clear();
        const auto* player = player_store ? player_store->get(target.player) : nullptr;
        const auto* gh = graph_handles ? graph_handles->get(target.player) : nullptr;
        const AnimationGraph* graph = gh ? graphs->get(gh->graph) : nullptr;
        if (player && graph) resolve_playing(*player, *graph, *clips, playing);
      }
      if (playing.empty()) continue;
      const ecs::Entity e = targets->entities()[k];
      if (!find_target_curves(cache.entries[k], e, target.id, playing, curves)) continue;
      const std::uint32_t i = transforms->index_of(e);
      if (i == ecs::SparseSet::npos) continue;
      transform::Transform& current = transforms->value(i);
      const Pose p = evaluate(playing, curves, Pose{current.translation, current.rotation, current.scale});
      const transform::Transform next{p.translation, p.rotation, p.scale};
      if (current == next) continue;
      current = next;
      cache.written[k] = i;
    }
  };
  tasks::parallel_for(count, std::max<std::size_t>(1, count / std::max<std::size_t>(1, min_range)), pose);

  const ecs::Tick tick = world.change_tick();
  for (const std::uint32_t i : cache.written)
    if (i != ecs::SparseSet::npos) transforms->set_changed(i, tick);
}

}  // namespace engine::animation
