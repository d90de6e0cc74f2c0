#include "render/draw_batches.hpp"

#include "engine/hash.hpp"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <tuple>
#include <variant>

namespace engine::render {

std::array<glm::vec4, 6> frustum_planes(const glm::mat4& m) {
  const glm::mat4 t = glm::transpose(m);
  std::array<glm::vec4, 6> p{t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[2], t[3] - t[2]};
  for (glm::vec4& plane : p) plane /= glm::length(glm::vec3(plane));
  return p;
}

WorldBox world_box(const glm::mat4& world, const Aabb& box) {
  const glm::vec3 centre = glm::vec3(world * glm::vec4((box.min + box.max) * 0.5f, 1.0f));
  const glm::vec3 half = (box.max - box.min) * 0.5f;
  const glm::mat3 basis(world);
  return {centre, glm::abs(basis[0]) * half.x + glm::abs(basis[1]) * half.y + glm::abs(basis[2]) * half.z};
}

bool in_frustum(const std::array<glm::vec4, 6>& planes, const WorldBox& box) {
  for (const glm::vec4& plane : planes) {
    const glm::vec3 n(plane);
    const float from_plane = glm::dot(n, box.centre) + plane.w;
    // The reach of the box is never negative: a centre inside the plane settles it.
    if (from_plane >= 0.0f) continue;
    if (from_plane + glm::dot(glm::abs(n), box.extent) < 0.0f) return false;
  }
  return true;
}

bool in_frustum(const CullVolume& volume, const WorldBox& box) {
  if (!volume.orthographic) return in_frustum(volume.planes, box);
  for (std::size_t axis = 0; axis < 3; ++axis) {
    const glm::vec4& a = volume.planes[2 * axis];
    const glm::vec4& b = volume.planes[2 * axis + 1];
    // The far plane's normal is the near one's negated, bit for bit, so its dot is this one's.
    const float along = glm::dot(glm::vec3(a), box.centre);
    const float from_a = along + a.w, from_b = -along + b.w;
    // The reach of the box is never negative: a centre inside a plane settles it.
    if (from_a >= 0.0f && from_b >= 0.0f) continue;
    const float reach = glm::dot(glm::abs(glm::vec3(a)), box.extent);
    if (from_a + reach < 0.0f || from_b + reach < 0.0f) return false;
  }
  return true;
}

CullVolume cull_volume(const glm::mat4& view_projection) {
  const glm::mat4& m = view_projection;
  return {frustum_planes(m), m[0][3] == 0.0f && m[1][3] == 0.0f && m[2][3] == 0.0f && m[3][3] == 1.0f};
}

bool aabb_in_frustum(const std::array<glm::vec4, 6>& planes, const glm::mat4& world, const Aabb& box) {
  return in_frustum(planes, world_box(world, box));
}

MaterialId material_id(const MaterialRef& material) {
  return {material.index(), std::visit([](const auto& h) { return h.id(); }, material)};
}

namespace {

// Corner i (0 to 7) of a box.
glm::vec3 corner(const Aabb& box, int i) {
  return {(i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y, (i & 4) ? box.max.z : box.min.z};
}

}  // namespace

ScreenRect screen_rect(const glm::mat4& view_projection, const glm::mat4& world, const Aabb& box) {
  const glm::mat4 m = view_projection * world;
  ScreenRect r{glm::vec2(std::numeric_limits<float>::infinity()),
               glm::vec2(-std::numeric_limits<float>::infinity())};
  for (int i = 0; i < 8; ++i) {
    const glm::vec4 clip = m * glm::vec4(corner(box, i), 1.0f);
    // At or behind the eye the projection folds over: the box may reach anywhere.
    if (!(clip.w > 1e-6f)) return ScreenRect{};
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    if (!std::isfinite(ndc.x) || !std::isfinite(ndc.y)) return ScreenRect{};
    r.min = glm::min(r.min, ndc);
    r.max = glm::max(r.max, ndc);
  }
  return r;
}

namespace {

// Rects this close may still share a pixel once rasterised.
constexpr float rect_margin = 2e-3f;

bool overlap(const ScreenRect& a, const ScreenRect& b) {
  return a.min.x <= b.max.x + rect_margin && b.min.x <= a.max.x + rect_margin &&
         a.min.y <= b.max.y + rect_margin && b.min.y <= a.max.y + rect_margin;
}

// Where a skinned mesh's vertices may go: each is a weighted mean of its joints' moves, or its
// rest place when it has no weights, so the boxes of every joint's move and the rest box hold it.
Aabb skinned_reach(const Aabb& box, std::span<const glm::mat4> joints) {
  Aabb reach = box;
  for (const glm::mat4& joint : joints.first(std::min(joints.size(), max_joints))) {
    for (int i = 0; i < 8; ++i) {
      const glm::vec3 moved = glm::vec3(joint * glm::vec4(corner(box, i), 1.0f));
      reach.min = glm::min(reach.min, moved);
      reach.max = glm::max(reach.max, moved);
    }
  }
  return reach;
}

// How far back in the sorted list a blended draw may look for the group it joins.
constexpr std::size_t blend_window = 512;

struct Entry {
  // A constructor, not an aggregate, so that emplace_back builds it in place on every compiler.
  Entry() = default;
  Entry(std::uint32_t state_key, std::size_t material_key, std::uint64_t mesh_key, bool mirrored, bool skinned,
        bool masked, float depth, float bias, std::uint32_t item)
      : state_key(state_key), material_key(material_key), mesh_key(mesh_key), mirrored(mirrored), skinned(skinned),
        masked(masked), depth(depth), bias(bias), item(item) {}
  std::uint32_t state_key;
  std::size_t material_key;
  std::uint64_t mesh_key;
  bool mirrored;
  bool skinned;
  bool masked;
  float depth;  // transparent sorting
  float bias;
  std::uint32_t item;
};

std::uint64_t mesh_key(const Handle<Mesh>& h) {
  return (std::uint64_t{h.id().generation} << 32) | h.id().index;
}
std::size_t material_key(const MaterialRef& m) {
  return std::visit(
      [&](const auto& h) {
        return (std::size_t{h.id().generation} << 33) ^ (std::size_t{h.id().index} << 1) ^ m.index();
      },
      m);
}

// Where an item's skinning palette sits in DrawBatches::joints.
struct Palette {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
};

// The determinant of a place's basis, as glm::determinant works it out.
float basis_determinant(const glm::mat4& m) {
  return +m[0][0] * (m[1][1] * m[2][2] - m[2][1] * m[1][2]) - m[1][0] * (m[0][1] * m[2][2] - m[2][1] * m[0][2]) +
         m[2][0] * (m[0][1] * m[1][2] - m[1][1] * m[0][2]);
}

// The instance of a draw in view, with its normal matrix: the basis's inverse transposed, term
// for term as glm::inverse works it out, from the basis's determinant (which also says whether the
// draw is mirrored, so it is worked out once).
gl::InstanceGpu make_instance(const DrawItem& item, const glm::mat4& m, float determinant, Palette palette) {
  gl::InstanceGpu inst;
  inst.model = m;
  const float d = 1.0f / determinant;
  inst.normal[0] = glm::vec4(+(m[1][1] * m[2][2] - m[2][1] * m[1][2]) * d, -(m[1][0] * m[2][2] - m[2][0] * m[1][2]) * d,
                             +(m[1][0] * m[2][1] - m[2][0] * m[1][1]) * d, item.receives_shadows ? 1.0f : 0.0f);
  inst.normal[1] = glm::vec4(-(m[0][1] * m[2][2] - m[2][1] * m[0][2]) * d, +(m[0][0] * m[2][2] - m[2][0] * m[0][2]) * d,
                             -(m[0][0] * m[2][1] - m[2][0] * m[0][1]) * d, static_cast<float>(palette.first));
  inst.normal[2] = glm::vec4(+(m[0][1] * m[1][2] - m[1][1] * m[0][2]) * d, -(m[0][0] * m[1][2] - m[1][0] * m[0][2]) * d,
                             +(m[0][0] * m[1][1] - m[1][0] * m[0][1]) * d, static_cast<float>(palette.count));
  return inst;
}

// An instance that only the shadow passes draw: their vertex stage reads its place and its
// palette, never its normals, so the normal matrix is not worked out (its columns are zero).
gl::InstanceGpu make_shadow_instance(const DrawItem& item, const glm::mat4& world, Palette palette) {
  gl::InstanceGpu inst;
  inst.model = world;
  inst.normal[0] = glm::vec4(0.0f, 0.0f, 0.0f, item.receives_shadows ? 1.0f : 0.0f);
  inst.normal[1] = glm::vec4(0.0f, 0.0f, 0.0f, static_cast<float>(palette.first));
  inst.normal[2] = glm::vec4(0.0f, 0.0f, 0.0f, static_cast<float>(palette.count));
  return inst;
}

// One still caster: its mesh, its material and its place. A cascade's hash adds these up, so it
// needs no order and is known before the casters are sorted.
std::uint64_t hash_caster(std::uint64_t mesh, std::size_t material, const glm::mat4& m) {
  Hasher h;
  h.add(mesh).add(material);
  for (int c = 0; c < 4; ++c) {
    const auto column = std::bit_cast<std::array<std::uint64_t, 2>>(m[c]);
    h.add(column[0]).add(column[1]);
  }
  return h.value();
}

struct GroupKey {
  std::uint64_t mesh;
  std::size_t material;
  std::uint32_t state;
  std::uint8_t flags;
  bool operator==(const GroupKey&) const = default;
};
GroupKey group_key(const Entry& e) {
  return {e.mesh_key, e.material_key, e.state_key,
          static_cast<std::uint8_t>(e.mirrored | (e.skinned << 1) | (e.masked << 2))};
}
std::uint64_t hash(const GroupKey& k) { return hash_words(k.mesh, k.material, k.state, k.flags); }

// A number for each group key of one pass, in open addressing. Kept between frames, so a frame
// allocates nothing for it; a new pass forgets the old keys by moving its stamp on.
class GroupTable {
 public:
  void clear() {
    if (++stamp_ == 0) {  // wrapped: no slot may look current
      std::fill(slots_.begin(), slots_.end(), Slot{});
      stamp_ = 1;
    }
    size_ = 0;
  }
  // The number stored under `key`, storing `value` when the key is new; and whether it was.
  std::pair<std::uint32_t*, bool> try_emplace(const GroupKey& key, std::uint32_t value) {
    if ((size_ + 1) * 2 > slots_.size()) grow();
    Slot* slot = find(slots_, key);
    const bool fresh = slot->stamp != stamp_;
    if (fresh) {
      *slot = {key, value, stamp_};
      ++size_;
    }
    return {&slot->value, fresh};
  }

 private:
  struct Slot {
    GroupKey key{};
    std::uint32_t value = 0;
    std::uint32_t stamp = 0;  // 0: never used
  };
  // The key's slot, or the free one where it goes.
  Slot* find(std::vector<Slot>& slots, const GroupKey& key) const {
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = hash(key) & mask;; i = (i + 1) & mask) {
      Slot& slot = slots[i];
      if (slot.stamp != stamp_ || slot.key == key) return &slot;
    }
  }
  void grow() {
    std::vector<Slot> bigger(std::max<std::size_t>(64, slots_.size() * 2));
    for (const Slot& slot : slots_)
      if (slot.stamp == stamp_) *find(bigger, slot.key) = slot;
    slots_.swap(bigger);
  }

  std::vector<Slot> slots_;  // a power of two long, at most half full
  std::size_t size_ = 0;
  std::uint32_t stamp_ = 1;
};

// Groups blended draws sorted back to front. A group is drawn where its first member sorts; a
// later draw joins the last group of its kind when no draw sorted between them whose group is
// drawn after that one overlaps it on screen: only then is every pixel blended in the same
// order. Fills `group_of` (per sorted draw) and `group_first` (per group, its first draw).
void group_blended(const std::vector<Entry>& sorted, const std::vector<ScreenRect>& rects,
                   std::vector<std::uint32_t>& group_of, std::vector<std::uint32_t>& group_first) {
  thread_local GroupTable last_group;
  last_group.clear();
  group_of.assign(sorted.size(), 0);
  group_first.clear();
  for (std::uint32_t k = 0; k < sorted.size(); ++k) {
    const auto [group, fresh] = last_group.try_emplace(group_key(sorted[k]), 0);
    bool joins = !fresh;
    if (joins) {
      const std::uint32_t g = *group;
      const std::uint32_t first = group_first[g];
      joins = k - first <= blend_window;
      const ScreenRect& rect = rects[sorted[k].item];
      for (std::uint32_t i = first + 1; joins && i < k; ++i) {
        const std::uint32_t other = group_of[i];
        // Members, and draws of groups drawn before this one, keep their order with it.
        if (other == g || group_first[other] < first) continue;
        joins = !overlap(rects[sorted[i].item], rect);
      }
    }
    if (!joins) {
      *group = static_cast<std::uint32_t>(group_first.size());
      group_first.push_back(k);
    }
    group_of[k] = *group;
  }
}

// The source's answers for one build, by asset index: each mesh and material is looked up once,
// not once per draw.
template <class Value>
class BuildLookups {
 public:
  void next_build() { ++build_; }
  template <class LookUp>
  const Value& get(assets::AssetId id, LookUp&& look_up) {
    if (id.index >= slots_.size()) slots_.resize(std::size_t{id.index} + 1);
    Slot& slot = slots_[id.index];
    if (slot.build != build_ || slot.generation != id.generation) slot = {build_, id.generation, look_up()};
    return slot.value;
  }

 private:
  struct Slot {
    std::uint64_t build = 0;  // 0: never filled
    std::uint32_t generation = 0;
    Value value{};
  };
  std::vector<Slot> slots_;
  std::uint64_t build_ = 0;
};

struct MeshInfo {
  const Aabb* bounds = nullptr;
  bool skinned = false;
};

bool state_less(const GroupKey& a, const GroupKey& b) {
  // Mirrored, then skinned, then masked: the flags' bits run the other way.
  const auto order = [](const GroupKey& k) {
    return std::tuple(k.state, k.material, k.mesh, k.flags & 1, k.flags & 2, k.flags & 4);
  };
  return order(a) < order(b);
}

// A draw in one pass: which draw, which of its family's groups, and (a caster) whether it is
// drawn from its shadow place rather than its own.
struct Member {
  std::uint32_t item;
  std::uint32_t group : 31;
  std::uint32_t shadow_place : 1;
};

// The groups of a family of passes that share keys: the view's opaque pass, or every cascade's
// still and moving casters. A draw's group is found once however many of the passes draw it.
class PassGroups {
 public:
  void clear() {
    table_.clear();
    keys_.clear();
  }
  std::uint32_t group(const GroupKey& key) {
    // Draws spawned together often follow each other: no look-up for the next of a run.
    if (!keys_.empty() && keys_[last_] == key) return last_;
    const auto [found, fresh] = table_.try_emplace(key, static_cast<std::uint32_t>(keys_.size()));
    if (fresh) keys_.push_back(key);
    return last_ = *found;
  }
  std::span<const GroupKey> keys() const { return keys_; }
  // The groups in state order; the keys are all different, so the order is total.
  const std::vector<std::uint32_t>& in_state_order() {
    order_.resize(keys_.size());
    for (std::uint32_t g = 0; g < order_.size(); ++g) order_[g] = g;
    std::sort(order_.begin(), order_.end(),
              [&](std::uint32_t a, std::uint32_t b) { return state_less(keys_[a], keys_[b]); });
    return order_;
  }

 private:
  GroupTable table_;
  std::vector<GroupKey> keys_;  // by group, in order of first appearance
  std::vector<std::uint32_t> order_;
  std::uint32_t last_ = 0;
};

// Writes one pass: its members' instances group by group in `order`, each group's in member
// order, placed straight where they go (a counting sort, as each group's size is known first). A
// group whose key is the one before it draws with it: blended groups split only by their window
// then still share a draw, which keeps their order.
void emit_pass(const Frame& frame, std::span<const Member> members, std::span<const GroupKey> keys,
               std::span<const std::uint32_t> order, std::span<const gl::InstanceGpu> own,
               std::span<const gl::InstanceGpu> shadow, DrawBatches& out, std::vector<DrawGroup>& groups) {
  thread_local std::vector<std::uint32_t> next;  // per group: its count, then its next place
  next.assign(keys.size(), 0);
  for (const Member& m : members) ++next[m.group];
  auto at = static_cast<std::uint32_t>(out.instances.size());
  const std::size_t first_group = groups.size();
  const GroupKey* last = nullptr;
  for (const std::uint32_t g : order) {
    const std::uint32_t count = next[g];
    next[g] = at;
    if (count == 0) continue;
    if (last && *last == keys[g]) {
      groups.back().instance_count += count;
    } else {
      const std::uint8_t flags = keys[g].flags;
      groups.push_back({{}, {}, (flags & 1) != 0, at, count, (flags & 2) != 0, (flags & 4) != 0});
    }
    last = &keys[g];
    at += count;
  }
  out.instances.resize(at);
  out.instance_items.resize(at);
  for (const Member& m : members) {
    const std::uint32_t k = next[m.group]++;
    // A block copy: the field by field assignment moves eight bytes at a time.
    std::memcpy(&out.instances[k], &(m.shadow_place ? shadow : own)[m.item], sizeof(gl::InstanceGpu));
    out.instance_items[k] = m.item;
  }
  // A group names the assets of its first draw.
  for (std::size_t g = first_group; g < groups.size(); ++g) {
    const DrawItem& item = frame.draws[out.instance_items[groups[g].first_instance]];
    groups[g].mesh = item.mesh.id();
    groups[g].material = material_id(item.material);
  }
}

}  // namespace

void build_batches(const Frame& frame, const glm::mat4& view, const glm::mat4& view_projection,
                   std::span<const glm::mat4> cascades, const BatchSource& source, DrawBatches& out,
                   const std::optional<glm::mat4>& drawn_view_projection,
                   std::span<const std::optional<std::uint64_t>> kept_still_hash) {
  out.instances.clear();
  out.instance_items.clear();
  out.opaque.clear();
  out.transparent.clear();
  for (auto& s : out.shadow) s.clear();
  for (auto& s : out.shadow_moving) s.clear();
  out.culled = 0;
  out.skipped = 0;
  const auto planes = frustum_planes(view_projection);

  const std::size_t cascade_count = std::min(cascades.size(), out.shadow.size());
  std::array<CullVolume, gl::max_cascades> cascade_volumes;
  for (std::size_t c = 0; c < cascade_count; ++c) cascade_volumes[c] = cull_volume(cascades[c]);
  std::array<std::uint64_t, gl::max_cascades> still_sum{};
  thread_local std::vector<Entry> transparent;
  // The opaque draws in view, and per cascade the still and the moving casters, in draw order.
  thread_local PassGroups opaque_groups, caster_groups;
  thread_local std::vector<Member> opaque;
  thread_local std::array<std::vector<Member>, gl::max_cascades> casters, moving_casters;
  // Each draw's instances are made while its item is at hand: in its own place, and where it casts
  // its shadow from when that differs. Made once for every pass that draws them.
  thread_local std::vector<gl::InstanceGpu> own_instance, shadow_instance;
  thread_local std::vector<ScreenRect> rects;  // of blended draws, by draw
  const glm::mat4& drawn = drawn_view_projection ? *drawn_view_projection : view_projection;
  out.joints.clear();
  own_instance.resize(frame.draws.size());
  shadow_instance.resize(frame.draws.size());
  rects.resize(frame.draws.size());
  opaque_groups.clear();
  caster_groups.clear();
  opaque.clear();
  transparent.clear();
  for (auto& c : casters) c.clear();
  for (auto& c : moving_casters) c.clear();

  thread_local BuildLookups<MeshInfo> mesh_info;
  thread_local std::array<BuildLookups<std::optional<MaterialTraits>>, std::variant_size_v<MaterialRef>>
      material_traits;
  mesh_info.next_build();
  for (auto& m : material_traits) m.next_build();

  for (std::uint32_t i = 0; i < frame.draws.size(); ++i) {
    const DrawItem& item = frame.draws[i];
    const MeshInfo& mesh = mesh_info.get(item.mesh.id(), [&] {
      const Aabb* box = source.mesh_bounds(item.mesh);
      return MeshInfo{box, box && source.mesh_skinned(item.mesh)};
    });
    const Aabb* bounds = mesh.bounds;
    const auto& traits = bounds ? material_traits[item.material.index()].get(
                                      std::visit([](const auto& h) { return h.id(); }, item.material),
                                      [&] { return source.material(item.material); })
                                : std::nullopt;
    if (!bounds || !traits) {
      ++out.skipped;
      continue;
    }
    const bool skinned = !item.joint_matrices.empty() && mesh.skinned;
    // A palette is copied only for a draw that some pass draws.
    Palette palette;
    const auto copy_palette = [&] {
      if (skinned && palette.count == 0) {
        const auto joints = item.joint_matrices.first(std::min(item.joint_matrices.size(), max_joints));
        palette = {static_cast<std::uint32_t>(out.joints.size()), static_cast<std::uint32_t>(joints.size())};
        out.joints.insert(out.joints.end(), joints.begin(), joints.end());
      }
    };
    bool own_made = false;
    // Its box in the world, for every pass's culling.
    const WorldBox box = world_box(item.world, *bounds);
    const bool in_view = !item.frustum_cull || in_frustum(planes, box);
    const float determinant = in_view ? basis_determinant(item.world) : 0.0f;
    const bool blended = traits->alpha_mode == AlphaMode::Blend || traits->alpha_mode == AlphaMode::Add;
    const bool masked = traits->alpha_mode == AlphaMode::Mask;
    if (item.casts_shadows && !blended) {
      // Opaque casters of one mesh share a group whatever their material; masked ones need it.
      const std::size_t caster_material = masked ? material_key(item.material) : 0;
      // A shadow cast from its own placement moves only when that placement does.
      const bool moving = skinned || (!item.shadow_world && (item.moved || item.previous_world));
      const bool shadow_place = item.shadow_world != nullptr;
      const glm::mat4& caster_world = shadow_place ? *item.shadow_world : item.world;
      const WorldBox caster_box = shadow_place ? world_box(caster_world, *bounds) : box;
      bool cast = false;
      std::uint64_t still_hash = 0;
      Member member{i, 0, shadow_place};
      for (std::size_t c = 0; c < cascade_count; ++c) {
        if (!item.frustum_cull || in_frustum(cascade_volumes[c], caster_box)) {
          if (!cast) {
            member.group = caster_groups.group({mesh_key(item.mesh), caster_material, 0u,
                                                static_cast<std::uint8_t>((skinned << 1) | (masked << 2))});
            if (!moving) still_hash = hash_caster(mesh_key(item.mesh), caster_material, caster_world);
          }
          (moving ? moving_casters : casters)[c].push_back(member);
          if (!moving) still_sum[c] += still_hash;
          cast = true;
        }
      }
      if (cast) {
        copy_palette();
        // The view pass shares a caster's instance in its own place.
        if (shadow_place)
          shadow_instance[i] = make_shadow_instance(item, caster_world, palette);
        else if (in_view)
          own_instance[i] = make_instance(item, caster_world, determinant, palette);
        else
          own_instance[i] = make_shadow_instance(item, caster_world, palette);
        own_made = !shadow_place;
      }
    }
    if (!in_view) {
      ++out.culled;
      continue;
    }
    if (!own_made) {
      copy_palette();
      own_instance[i] = make_instance(item, item.world, determinant, palette);
    }
    const bool mirrored = determinant < 0.0f;
    const float depth = blended ? -(view * glm::vec4(box.centre, 1.0f)).z : 0.0f;
    if (!blended) {
      opaque.push_back(
          {i,
           opaque_groups.group({mesh_key(item.mesh), material_key(item.material), traits->state_key,
                                static_cast<std::uint8_t>(mirrored | (skinned << 1) | (masked << 2))}),
           0});
    } else {
      // Made in place: a copy of an entry just written field by field stalls on its stores.
      transparent.emplace_back(traits->state_key, material_key(item.material), mesh_key(item.mesh), mirrored,
                               skinned, masked, depth, traits->depth_bias, i);
      // Draws that opt out of culling may reach beyond their box.
      rects[i] = !item.frustum_cull ? ScreenRect{}
                 : skinned ? screen_rect(drawn, item.world, skinned_reach(*bounds, item.joint_matrices))
                           : screen_rect(drawn, item.world, *bounds);
    }
  }

  for (std::size_t c = 0; c < cascade_count; ++c) {
    out.shadow_still_hash[c] = hash_words(still_sum[c], casters[c].size());
    out.shadow_still_kept[c] = c < kept_still_hash.size() && kept_still_hash[c] == out.shadow_still_hash[c];
    if (out.shadow_still_kept[c]) casters[c].clear();
  }
  for (std::size_t c = cascade_count; c < out.shadow_still_kept.size(); ++c) out.shadow_still_kept[c] = false;
  // Farthest first; at equal depth the more negative bias (pushed away) goes first, then
  // the order of the draw list.
  std::stable_sort(transparent.begin(), transparent.end(), [](const Entry& a, const Entry& b) {
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.bias < b.bias;
  });

  emit_pass(frame, opaque, opaque_groups.keys(), opaque_groups.in_state_order(), own_instance, shadow_instance, out,
            out.opaque);
  // Blended groups in the order of their first members, each group's draws back to front.
  thread_local std::vector<std::uint32_t> group_of, group_first, blended_order;
  thread_local std::vector<Member> blended;
  thread_local std::vector<GroupKey> blended_keys;
  group_blended(transparent, rects, group_of, group_first);
  blended.resize(transparent.size());
  for (std::size_t k = 0; k < transparent.size(); ++k) blended[k] = {transparent[k].item, group_of[k], 0};
  blended_keys.resize(group_first.size());
  blended_order.resize(group_first.size());
  for (std::uint32_t g = 0; g < group_first.size(); ++g) {
    blended_keys[g] = group_key(transparent[group_first[g]]);
    blended_order[g] = g;
  }
  emit_pass(frame, blended, blended_keys, blended_order, own_instance, shadow_instance, out, out.transparent);
  const std::vector<std::uint32_t>& caster_order = caster_groups.in_state_order();
  for (std::size_t c = 0; c < cascade_count; ++c) {
    emit_pass(frame, casters[c], caster_groups.keys(), caster_order, own_instance, shadow_instance, out,
              out.shadow[c]);
    emit_pass(frame, moving_casters[c], caster_groups.keys(), caster_order, own_instance, shadow_instance, out,
              out.shadow_moving[c]);
  }
}

}  // namespace engine::render
