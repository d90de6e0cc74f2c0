#include "engine/animation/animation_plugin.hpp"

#include "one_clip.hpp"

#include "engine/assets/plugin.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/tasks/scope.hpp"
#include "engine/time/time.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/transform_plugin.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <span>
#include <unordered_map>
#include <unordered_set>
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
  // What a target under one clip reads and writes, in two cache lines: the data is cold every
  // frame, so each line an entry spans costs more than the work on it.
  struct alignas(64) Entry {
    TargetId id = 0;
    const AnimationClip* clip = nullptr;  // at the first place
    const TargetCurves* curves = nullptr;
    // The player the last pass posed the target for, and the transform it left it with; the
    // placeholder when it did not pose it (a player it poses for always has a place).
    ecs::Entity posed_for;
    KeyHints hints;
    // Where the target's transform and its player sat last time; checked before use.
    std::uint32_t transform_place = ecs::SparseSet::npos;
    std::uint32_t player_place = ecs::SparseSet::npos;
    transform::Transform left;
  };
  static_assert(sizeof(Entry) == 128);
  // The second place's, beside the entries: read only under two clips or more.
  struct Second {
    const AnimationClip* clip = nullptr;
    const TargetCurves* curves = nullptr;
    KeyHints hints;
  };
  // A player's clips as the last pass sampled them, and whether this pass samples them the same.
  struct PlayerEntry {
    ecs::Entity player;
    std::vector<PlayingClip> playing;
    bool still = false;
  };
  std::uint64_t clips_revision = 0;
  // The slerp terms of every span of the playing clips' rotation curves, made on the calling
  // thread before the ranges read them (a new span is met every other frame or so, and its
  // terms cost an arc cosine and a sine); they hold with the clips' revision, as the entries do.
  std::unordered_set<const AnimationClip*> spanned_clips;
  std::unordered_map<const Curve<glm::quat>*, std::vector<SlerpSpan>> slerp_spans;
  // By the targets' dense index: the entries, their second places, and the target each was kept
  // for. The targets are compared only when their store's layout moved since the last pass, as
  // until then every place holds the same target.
  std::vector<Entry> entries;
  std::vector<Second> seconds;
  std::vector<ecs::Entity> kept_for;
  std::uint64_t targets_layout = ~std::uint64_t{0};
  std::vector<PlayerEntry> players;  // by the players' dense index
  // By the targets' index: the transform this pass wrote, or npos (all npos between passes).
  std::vector<std::uint32_t> written;
};

bool same_bits(const PlayingClip& a, const PlayingClip& b) {
  return a.clip == b.clip && std::bit_cast<std::uint32_t>(a.weight) == std::bit_cast<std::uint32_t>(b.weight) &&
         std::bit_cast<std::uint32_t>(a.seek_time) == std::bit_cast<std::uint32_t>(b.seek_time);
}

void make_slerp_spans(TargetCurvesCache& cache, const AnimationClip& clip) {
  if (!cache.spanned_clips.insert(&clip).second) return;
  for (const auto& [id, curves] : clip.curves) {
    if (!curves.rotation) continue;
    std::vector<SlerpSpan> spans = slerp_spans(*curves.rotation);
    if (!spans.empty()) cache.slerp_spans.emplace(&*curves.rotation, std::move(spans));
  }
}

// Out of line: a target meets a new clip seldom.
[[gnu::noinline]] const SlerpSpan* slerp_spans_of(const TargetCurvesCache& cache, const TargetCurves* curves) {
  if (!curves || !curves->rotation) return nullptr;
  const auto it = cache.slerp_spans.find(&*curves->rotation);
  return it == cache.slerp_spans.end() ? nullptr : it->second.data();
}

// Advances every player with a graph by `dt`, its transitions first, marking both as a mutable
// access would; then resolves its clips for this pass and notes which play exactly as at the
// last one (the same clip pointers; a clip changed in place changes the store's revision, which
// clears the targets' entries and so what they were posed with). Makes the slerp terms of clips
// a player did not play last time, or of all its clips when `every_clip`. In storage order:
// nothing here adds or removes components, so the places hold through the walk.
void advance_players(TargetCurvesCache& cache, ecs::World& world, const assets::Assets<AnimationGraph>& graphs,
                     const assets::Assets<AnimationClip>& clips, float dt, bool every_clip) {
  auto* players = world.find_storage<AnimationPlayer>();
  auto* graph_handles = world.find_storage<AnimationGraphHandle>();
  auto* transitions = world.find_storage<AnimationTransitions>();
  const ecs::Tick tick = world.change_tick();
  const std::size_t count = players ? players->size() : 0;
  cache.players.resize(count);
  std::vector<PlayingClip> now;
  for (std::uint32_t k = 0; k < count; ++k) {
    TargetCurvesCache::PlayerEntry& entry = cache.players[k];
    const ecs::Entity e = players->entities()[k];
    const auto* gh = graph_handles ? graph_handles->get(e) : nullptr;
    const AnimationGraph* graph = gh ? graphs.get(gh->graph) : nullptr;
    now.clear();
    if (graph) {
      AnimationPlayer& player = players->value(k);
      players->set_changed(k, tick);
      if (const std::uint32_t i = transitions ? transitions->index_of(e) : ecs::SparseSet::npos;
          i != ecs::SparseSet::npos) {
        transitions->set_changed(i, tick);
        transitions->value(i).update(player, dt);
      }
      advance_and_resolve(player, *graph, clips, dt, now);
    }
    // Only the clips at the places an entry keeps take their hints, and so the terms.
    for (std::size_t i = 0; i < now.size() && i < TargetCurvesCache::places; ++i) {
      const auto was = entry.playing.begin();
      const bool played =
          std::any_of(was, was + static_cast<std::ptrdiff_t>(std::min(entry.playing.size(), TargetCurvesCache::places)),
                      [&](const PlayingClip& p) { return p.clip == now[i].clip; });
      if (every_clip || !played) make_slerp_spans(cache, *now[i].clip);
    }
    entry.still = entry.player == e &&
                  std::equal(now.begin(), now.end(), entry.playing.begin(), entry.playing.end(), same_bits);
    entry.player = e;
    entry.playing.swap(now);
  }
}

// The target's curves in each playing clip (null where a clip does not animate it): the entry's
// own under one clip, else copied into `more` with the second place's and the rest; empty when no
// clip animates it.
std::span<const TargetCurves* const> find_target_curves(const TargetCurvesCache& cache, TargetCurvesCache::Entry& entry,
                                                        TargetCurvesCache::Second& second, TargetId id,
                                                        std::span<const PlayingClip> playing,
                                                        std::vector<const TargetCurves*>& more) {
  if (entry.clip != playing[0].clip) {
    entry.clip = playing[0].clip;
    entry.curves = find_curves(*entry.clip, id);
    entry.hints = {};
    entry.hints.rotation_spans = slerp_spans_of(cache, entry.curves);
  }
  if (playing.size() == 1)
    return entry.curves ? std::span<const TargetCurves* const>(&entry.curves, 1) : std::span<const TargetCurves* const>{};
  if (second.clip != playing[1].clip) {
    second.clip = playing[1].clip;
    second.curves = find_curves(*second.clip, id);
    second.hints = {};
    second.hints.rotation_spans = slerp_spans_of(cache, second.curves);
  }
  more.assign({entry.curves, second.curves});
  bool any = entry.curves || second.curves;
  for (std::size_t i = TargetCurvesCache::places; i < playing.size(); ++i) {
    more.push_back(find_curves(*playing[i].clip, id));
    any |= more.back() != nullptr;
  }
  return any ? std::span<const TargetCurves* const>(more) : std::span<const TargetCurves* const>{};
}

// The blend of two clips or more, the first two with their places' hints.
Pose blend_pose(std::span<const PlayingClip> playing, std::span<const TargetCurves* const> curves,
                TargetCurvesCache::Entry& entry, TargetCurvesCache::Second& second, const Pose& base) {
  std::array<KeyHints, TargetCurvesCache::places> hints{entry.hints, second.hints};
  const Pose pose = evaluate(playing, curves, hints, base);
  entry.hints = hints[0];
  second.hints = hints[1];
  return pose;
}

// The entity's dense place in the storage (npos when it has none), trying `hint` first.
std::uint32_t place_in(const ecs::SparseSet& storage, ecs::Entity e, std::uint32_t& hint) {
  if (hint >= storage.size() || storage.entities()[hint] != e) hint = storage.index_of(e);
  return hint;
}

// A transform's values as a pose, copied whole: field by field, the copy's narrow stores stall
// the wide loads that read it straight after.
static_assert(sizeof(Pose) == sizeof(transform::Transform) && offsetof(Pose, rotation) == offsetof(transform::Transform, rotation) &&
              offsetof(Pose, scale) == offsetof(transform::Transform, scale));
Pose pose_of(const transform::Transform& t) {
  Pose p;
  std::memcpy(static_cast<void*>(&p), &t, sizeof p);
  return p;
}

// Targets a range takes at least: below twice this the loop stays on the calling thread. A
// worker's range costs it two to three times what the calling thread spends on it (cold caches,
// cores shared with the rasteriser's threads), so a battle's two thousand targets take two ranges.
constexpr std::size_t pose_range = 1024;

}  // namespace

void animate_targets(ecs::World& world) { animate_targets_in_ranges(world, pose_range); }

void animate_targets_in_ranges(ecs::World& world, std::size_t min_range) {
  auto& cache = world.init_resource<TargetCurvesCache>();
  const auto* clips = world.find_resource<assets::Assets<AnimationClip>>();
  const auto* graphs = world.find_resource<assets::Assets<AnimationGraph>>();
  const auto* time = world.find_resource<time::Time>();
  if (!clips || !graphs) return;
  const float dt = time ? time->delta_secs() : 0.0f;

  const bool new_revision = cache.clips_revision != clips->revision();
  if (new_revision) {
    cache.entries.clear();
    cache.seconds.clear();
    cache.kept_for.clear();
    cache.spanned_clips.clear();
    cache.slerp_spans.clear();
    cache.clips_revision = clips->revision();
  }
  advance_players(cache, world, *graphs, *clips, dt, new_revision);

  auto* targets = world.find_storage<AnimationTarget>();
  auto* transforms = world.find_storage<transform::Transform>();
  if (!targets || !transforms) return;
  const std::size_t count = targets->size();
  cache.entries.resize(count);
  cache.seconds.resize(count);
  cache.kept_for.resize(count);
  const bool reordered = new_revision || cache.targets_layout != targets->layout_version();
  cache.targets_layout = targets->layout_version();
  // Marking a change writes bits shared by 64 slots, so ranges only note what they wrote; the
  // marking clears the notes again.
  if (cache.written.size() != count) cache.written.assign(count, ecs::SparseSet::npos);
  auto* player_store = world.find_storage<AnimationPlayer>();

  // Reads only the stores and the players' entries; writes the range's own cache entries,
  // transforms and notes.
  auto pose = [&](std::size_t begin, std::size_t end) {
    std::vector<const TargetCurves*> more_curves;  // for a target of more clips than one
    for (std::size_t k = begin; k < end; ++k) {
      const AnimationTarget& target = targets->value(static_cast<std::uint32_t>(k));
      TargetCurvesCache::Entry& entry = cache.entries[k];
      const std::uint32_t p =
          player_store ? place_in(*player_store, target.player, entry.player_place) : ecs::SparseSet::npos;
      if (p == ecs::SparseSet::npos) continue;
      const TargetCurvesCache::PlayerEntry& player = cache.players[p];
      if (player.playing.empty()) continue;
      const ecs::Entity e = targets->entities()[k];
      if ((reordered && cache.kept_for[k] != e) || entry.id != target.id) {
        cache.kept_for[k] = e;
        entry = TargetCurvesCache::Entry{};
        entry.id = target.id;
        cache.seconds[k] = TargetCurvesCache::Second{};
      }
      TargetCurvesCache::Second& second = cache.seconds[k];
      const auto curves = find_target_curves(cache, entry, second, target.id, player.playing, more_curves);
      const std::uint32_t i = curves.empty() ? ecs::SparseSet::npos : place_in(*transforms, e, entry.transform_place);
      if (i == ecs::SparseSet::npos) {
        entry.posed_for = ecs::Entity::placeholder();
        continue;
      }
      transform::Transform& current = transforms->value(i);
      // The same curves at the same times and weights over the pose they gave last time give it
      // again: nothing to write.
      if (player.still && entry.posed_for == target.player && current == entry.left) continue;
      const Pose base = pose_of(current);
      // A lone clip is posed here, as evaluate would, without a call.
      const Pose pose = player.playing.size() != 1 ? blend_pose(player.playing, curves, entry, second, base)
                        : entry.curves ? detail::one_clip(*entry.curves, player.playing[0].weight,
                                                          player.playing[0].seek_time, entry.hints, base)
                                       : base;
      const transform::Transform next{pose.translation, pose.rotation, pose.scale};
      entry.posed_for = target.player;
      if (current == next) {
        entry.left = current;
        continue;
      }
      current = next;
      entry.left = next;
      cache.written[k] = i;
    }
  };
  tasks::parallel_for(count, std::max<std::size_t>(1, count / std::max<std::size_t>(1, min_range)), pose);

  const ecs::Tick tick = world.change_tick();
  for (std::uint32_t& i : cache.written) {
    if (i == ecs::SparseSet::npos) continue;
    transforms->set_changed(i, tick);
    i = ecs::SparseSet::npos;
  }
}

}  // namespace engine::animation
