/*
 * Makes the shapes of the keep and the gate and spawns the ones used repeatedly, such as towers
 * and windows. Layout functions first work out plain lists of struts, spikes and boulders from an
 * index and a seed, and the mesh functions then turn those lists into geometry. All variation
 * comes from landmark_hash, so the same seed gives the same landmark every time. The spawning
 * functions go through LandmarkMeshes, which builds a mesh once per key and hands out the same
 * handle afterwards. Heights are measured along +Y from the landmark's root, and the gate's portal
 * looks toward +Z.
 */
#include "visuals/landmarks/part_meshes.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "engine/render/components.hpp"
#include "visuals/meshgen/masonry.hpp"
#include "visuals/meshgen/primitives.hpp"
#include "visuals/mod/color_ops.hpp"

namespace kestrune::visuals::landmarks {

using engine::render::Color;
using engine::ecs::Entity;
using meshgen::MeshBuilder;

namespace {

constexpr float pi = 3.14159265358979f;
constexpr glm::vec3 y_axis{0.0f, 1.0f, 0.0f};

glm::quat yaw(float angle) { return yaw_rotation(angle); }
MeshBuilder builder(float uv_scale, Color color = Color::white()) { return colored_builder(uv_scale, color); }

void add_struts(MeshBuilder& target, const std::vector<StrutSpec>& struts) {
  for (const StrutSpec& s : struts) meshgen::strut(target, s.from, s.to, s.width, s.depth, s.bevel);
}

Entity spawn_piece(const Spawner& at, const MeshHandle& mesh, const MaterialHandle& material, glm::vec3 translation,
                   glm::quat rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f), bool casts_shadows = true) {
  return tower_models::spawn_mesh_part(at, mesh, material,
                                       {.translation = translation, .rotation = rotation, .casts_shadows = casts_shadows});
}

}  // namespace

glm::quat yaw_rotation(float angle) { return glm::angleAxis(angle, y_axis); }

MeshBuilder colored_builder(float uv_scale, Color color) {
  MeshBuilder b(uv_scale);
  b.color = color.to_vec4();
  return b;
}

// The box is built around the origin in a builder of its own, because append turns and moves a
// whole piece. It takes over the target's uv_scale, so the texture keeps one density.
void place_box(MeshBuilder& target, glm::vec3 size, float bevel, Color color, glm::vec3 at, glm::quat rotation) {
  MeshBuilder piece = colored_builder(target.uv_scale, color);
  meshgen::bevel_box(piece, size, bevel);
  target.append(piece, at, rotation);
}

// Gives a value from 0 to 1, both ends included, as the low 16 bits are divided by 65535. The
// unsigned products are meant to wrap. Callers use a different salt for each property, so that one
// index gives unrelated values; changing a salt reshapes what is drawn from it.
float landmark_hash(std::uint32_t n, std::uint32_t seed, std::uint32_t salt) {
  std::uint32_t h = (n * 0x9E3779B9u) ^ (seed * 0x85EBCA6Bu + salt);
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return static_cast<float>(h & 0xFFFFu) / 65535.0f;
}

// Hundredths of r, cut off toward zero: 0.259 gives 25. Casting a float outside the target's range
// is undefined, so both ends are caught first; the negated test also sends NaN to 0.
std::uint32_t sat100(float r) {
  const float v = r * 100.0f;
  if (!(v > 0.0f)) return 0;
  if (v >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(v);
}

Color light_stone() { return Color::srgb(0.56f, 0.555f, 0.54f); }
Color dark_stone() { return Color::srgb(0.36f, 0.34f, 0.33f); }

MeshHandle add_part_mesh(engine::assets::Assets<engine::render::Mesh>& meshes, MeshBuilder builder) {
  return meshes.add(std::move(builder).build());
}

MeshHandle LandmarkMeshes::get(const std::string& key, const std::function<MeshBuilder()>& make) {
  return get_mesh(key, [&] { return make().build(); });
}

// Calls make only when the key is new. The key must therefore name every value the mesh depends
// on, or a later caller gets the first one's shape.
MeshHandle LandmarkMeshes::get_mesh(const std::string& key, const std::function<engine::render::Mesh()>& make) {
  const auto found = shared.find(key);
  if (found != shared.end()) return found->second;
  return shared.emplace(key, store.add(make())).first->second;
}

// The points a and b lie at the foot of the stones. A length of 0.8 gives six steps of 0.133 and
// stones at 0, 0.27, 0.53 and 0.8; with an odd number of steps the last stone stops one step short
// of b. If a and b coincide, a single stone stands at a.
void crenel_row(MeshBuilder& target, glm::vec3 a, glm::vec3 b, glm::vec3 size) {
  const float length = glm::length(b - a);
  const auto m = std::max<std::uint32_t>(static_cast<std::uint32_t>(std::floor(length / 0.13f)), 1u);
  const glm::vec3 e = meshgen::normalize_or(b - a, {0.0f, 0.0f, 1.0f});
  // Turns the box's Z along the row, so size.z is the length of a stone and size.x its thickness.
  const glm::quat turn = yaw(std::atan2(e.x, e.z));
  for (std::uint32_t i = 0; i <= m; i += 2) {
    const glm::vec3 at = a + (static_cast<float>(i) * length / static_cast<float>(m)) * e + glm::vec3(0.0f, size.y / 2.0f, 0.0f);
    place_box(target, size, 0.015f, light_stone(), at, turn);
  }
}

// Keeps the stones near 0.085 high and 0.11 wide whatever the tower's size. A radius of 0.3 gives
// 17 stones around. The lower limits keep a small tower round and layered.
DrumLayout roofed_tower_layout(float radius, float height) {
  const auto rounded = [](float x) { return static_cast<std::uint32_t>(std::max(std::lround(x), 0l)); };
  return {std::max(rounded(height / 0.085f), 3u), std::max(rounded(2.0f * pi * radius / 0.11f), 8u)};
}

// Stacks body, roof and finial on base and returns the roof's tip, not the finial's top.
glm::vec3 spawn_roofed_tower(const Spawner& at, LandmarkMeshes& meshes, const KeepMaterials& materials, glm::vec3 base,
                             float r, float h, float q, std::uint32_t seed) {
  const MeshHandle body = meshes.get(fmt::format("tower_body {} {} {}", r, h, seed), [&] {
    MeshBuilder b = builder(0.3f);
    const DrumLayout layout = roofed_tower_layout(r, h);
    meshgen::masonry_drum(b, r, 0.0f, h, layout.courses, layout.stones, 0.06f, light_stone(), seed);
    b.color = darker(light_stone(), 0.08f).to_vec4();
    const glm::vec2 parapet[] = {{r, h - 0.02f}, {1.18f * r, h + 0.06f}, {1.18f * r, h + 0.1f}};
    meshgen::lathe(b, parapet, 16, false, false);
    for (int k = 0; k < 8; ++k) {
      const float a = 2.0f * pi * static_cast<float>(k) / 8.0f;
      // The parapet ends at h + 0.1 and a box is 0.09 high, so a centre at h + 0.145 sets it right
      // on top. The yaw turns the box's thin Z side outward.
      place_box(b, {0.07f, 0.09f, 0.05f}, 0.015f, light_stone(),
                {1.12f * r * std::cos(a), h + 0.145f, 1.12f * r * std::sin(a)}, yaw(pi / 2.0f - a));
    }
    return b;
  });
  spawn_piece(at, body, materials[slot::stone], base);
  const MeshHandle cone = meshes.get(fmt::format("tower_roof {} {}", r, q), [&] {
    MeshBuilder b = builder(0.35f);
    // The eaves reach 1.2992 r, past the parapet's 1.18 r. From the second ring up the slope grows
    // steeper, which gives the roof its hollow curve.
    const glm::vec2 profile[] = {{1.2992f * r, 0.0f}, {1.1832f * r, 0.08f * q}, {0.8352f * r, 0.3f * q},
                                 {0.4176f * r, 0.62f * q}, {0.0f, q}};
    meshgen::lathe(b, profile, 16, false, true);
    return b;
  });
  spawn_piece(at, cone, materials[slot::roof], base + glm::vec3(0.0f, h + 0.08f, 0.0f));
  const MeshHandle finial = meshes.get("tower_finial", [] {
    MeshBuilder b = builder(0.2f);
    const glm::vec2 profile[] = {{0.022f, 0.0f}, {0.035f, 0.05f}, {0.012f, 0.1f}, {0.0f, 0.2f}};
    meshgen::lathe(b, profile, 8, true, false);
    return b;
  });
  // Starts 0.02 below the roof's tip, so that no gap shows where the cone narrows to a point.
  spawn_piece(at, finial, materials[slot::gold], base + glm::vec3(0.0f, h + 0.08f + q - 0.02f, 0.0f));
  return base + glm::vec3(0.0f, h + 0.08f + q, 0.0f);
}

// Expects outward to be a horizontal unit vector, since it gives both the turn and the pane's
// offset.
void spawn_lit_window(const Spawner& at, LandmarkMeshes& meshes, const KeepMaterials& materials, glm::vec3 centre,
                      glm::vec3 outward, float w, float v) {
  const glm::quat turn = yaw(std::atan2(outward.x, outward.z));
  const MeshHandle frame = meshes.get(fmt::format("window_frame {} {}", w, v), [&] {
    MeshBuilder b = builder(0.3f, dark_stone());
    meshgen::bevel_box(b, {w + 0.05f, v + 0.05f, 0.03f}, 0.008f);
    return b;
  });
  spawn_piece(at, frame, materials[slot::stone], centre, turn);
  const MeshHandle pane = meshes.get(fmt::format("window_pane {} {}", w, v), [&] {
    MeshBuilder b = builder(0.3f);
    meshgen::bevel_box(b, {w, v, 0.035f}, 0.004f);
    return b;
  });
  // The pane is thicker than the frame and moved out by 0.004, so its face lies 0.0065 in front of
  // the frame's. On one plane the two would flicker. It casts no shadow.
  spawn_piece(at, pane, materials[slot::window_glow], centre + 0.004f * outward, turn, false);
}

// Follows one horn from root to tip; s is 1 or -1 and mirrors only x. The root is at x 0.95 and
// height 0.18, the tip at about x 0.27 and height 2.0, so a pair leaves a gap at the top.
std::array<glm::vec3, 10> horn_curve_points(float s) {
  std::array<glm::vec3, 10> points;
  for (int i = 0; i < 10; ++i) {
    const float c = static_cast<float>(i) / 9.0f;
    points[i] = {s * (0.95f - 0.42f * (1.0f - std::cos(1.9f * c)) - 0.12f * c),
                 0.18f + 1.55f * std::sin(1.9f * c) + 0.35f * c, 0.05f * std::sin(3.0f * c)};
  }
  return points;
}

std::vector<StrutSpec> gate_crack_struts(std::uint32_t g) {
  std::vector<StrutSpec> struts;
  for (std::uint32_t c = 0; c < 7; ++c) {
    // The random part is at most 0.6 of a seventh of the circle, so no two cracks start at the
    // same angle.
    float theta = 2.0f * pi * (static_cast<float>(c) + 0.6f * landmark_hash(c, g, 0x72C36B23u)) / 7.0f;
    float r = 0.25f;
    glm::vec3 current{0.25f * std::cos(theta), 0.226f, 0.25f * std::sin(theta)};
    while (r < 1.15f) {
      // The radius is part of the hash index, so each step draws a new value. It grows by at least
      // 0.12, which ends the loop. The turn below uses the radius already grown, so swapping the
      // two lines would change every crack.
      r += 0.12f + 0.08f * landmark_hash(c + sat100(r), g, 0x7E9AFFF9u);
      theta += (landmark_hash(c + sat100(r), g, 0x964A29A5u) - 0.5f) * 0.35f;
      // Keeps the crack just above the stone of gate_dais: its slabs reach 0.223 and the lower
      // step lies at 0.118.
      const float y = r > 0.97f ? 0.124f : 0.226f;
      // The last step may carry r to almost 1.35; the limit keeps the crack on the dais, whose
      // radius is 1.25.
      const float reach = std::min(r, 1.22f);
      const glm::vec3 next{reach * std::cos(theta), y, reach * std::sin(theta)};
      struts.push_back({current, next, std::max(1.25f - r, 0.2f) * 0.026f, 0.006f, 0.0f});
      current = next;
    }
  }
  return struts;
}

std::vector<SpikeSpec> gate_spikes(std::uint32_t g) {
  std::vector<SpikeSpec> spikes;
  for (std::uint32_t k = 0; k < 7; ++k) {
    // +Z is at an angle of pi / 2, about 1.57. For k = 1 the angle lies between 1.35 and 1.62 and
    // is always left out; its neighbours stay at least 0.67 away. That leaves six groups of three
    // spikes.
    const float theta = 2.0f * pi * (static_cast<float>(k) + 0.5f + 0.3f * landmark_hash(k, g, 0xADF95351u)) / 7.0f;
    // The portal faces +Z: nothing stands in front of it.
    if (std::abs(theta - pi / 2.0f) < 0.6f) continue;
    const glm::vec3 ray{std::cos(theta), 0.0f, std::sin(theta)};
    const glm::vec3 tangent{-std::sin(theta), 0.0f, std::cos(theta)};
    for (std::uint32_t j = 0; j < 3; ++j) {
      const std::uint32_t n = 3 * k + j;
      const float jf = static_cast<float>(j);
      SpikeSpec spike;
      spike.height = (0.5f - 0.14f * jf) * (0.75f + 0.5f * landmark_hash(n, g, 0xB9D0E827u));
      // The third spike of a group steps aside along the ring, so the three don't stand in one
      // line.
      spike.base = (1.32f + 0.06f * jf) * ray + (j == 2 ? 0.13f * tangent : glm::vec3(0.0f));
      const glm::quat spin = glm::angleAxis(2.0f * pi * landmark_hash(n, g, 0xE92F3B7Fu), y_axis);
      const glm::quat tilt = glm::angleAxis((landmark_hash(n, g, 0xDD57A6A9u) - 0.5f) * 0.6f, ray);
      const glm::quat lean = glm::angleAxis(0.3f + 0.35f * landmark_hash(n, g, 0xD18011D3u), tangent);
      // Applied from right to left: the spike spins about its own axis, tilts sideways, then leans
      // by 0.3 to 0.65 radians toward the gate's centre.
      spike.rotation = lean * tilt * spin;
      spikes.push_back(spike);
    }
  }
  return spikes;
}

std::vector<StrutSpec> gate_horn_struts(float side, std::uint32_t g) {
  // Gives the two horns of a gate different seeds that no other gate shares: 10 and 9 for gate 1,
  // 20 and 19 for gate 2. For gate 0 the subtraction wraps, which unsigned numbers allow.
  const std::uint32_t hs = side < 0.0f ? 10u * g : 10u * g - 1u;
  const auto p = horn_curve_points(side);
  std::vector<StrutSpec> struts;
  for (std::uint32_t i = 0; i < 9; ++i) {
    const glm::vec3 e = meshgen::normalize_or(p[i + 1] - p[i], y_axis);
    // Narrows from 0.44 at the root to about 0.11 at the last piece, give or take a tenth.
    const float w = 0.44f * (1.0f - 0.85f * static_cast<float>(i) / 9.0f) * (0.9f + 0.2f * landmark_hash(i, hs, 0x0BD794D6u));
    // Both ends run on by 0.02, so that neighbouring pieces overlap and the bends show no gaps.
    struts.push_back({p[i] - 0.02f * e, p[i + 1] + 0.02f * e, w, 0.8f * w, 0.02f});
    // A little under half of the joints get a thorn, sized by the horn's width there. The fixed
    // 0.3 in its direction makes it point upward.
    if (landmark_hash(i, hs, 0x9D9AF417u) > 0.55f) {
      const glm::vec3 out{landmark_hash(i, hs, 0xA97288EDu) - 0.5f, 0.3f, landmark_hash(i, hs, 0xB54A1DC3u) - 0.5f};
      struts.push_back({p[i], p[i] + 1.4f * w * meshgen::normalize_or_up(out), 0.35f * w, 0.3f * w, 0.01f});
    }
  }
  return struts;
}

// The seed is always 0, so every keep has the same boulders. They stand 0.45 radians apart and
// shift by at most 0.3, so they keep their order around the ring. Their centres lie just inside
// the plinth's edge, leaving them partly sunk.
BoulderSpec keep_boulder(std::uint32_t i) {
  const auto hash = [i](std::uint32_t salt) { return landmark_hash(i, 0, salt); };
  BoulderSpec b;
  b.color = darker(dark_stone(), 0.05f + 0.1f * hash(0xA97288EDu));
  b.size = {0.22f + 0.12f * hash(0xB54A1DC3u), 0.14f + 0.1f * hash(0xC121B299u), 0.18f + 0.1f * hash(0xCCF9476Fu)};
  const float a = 2.0f * pi * static_cast<float>(i) / 14.0f + 0.3f * hash(0x91C35F41u);
  const float d = 1.25f + 0.08f * hash(0x9D9AF417u);
  b.position = {d * std::cos(a), 0.04f, d * std::sin(a)};
  b.rotation = glm::angleAxis(2.0f * pi * hash(0xE4A8711Bu), y_axis) *
               glm::angleAxis(0.4f * hash(0xF08005F1u) - 0.2f, glm::vec3(1.0f, 0.0f, 0.0f)) *
               glm::angleAxis(0.4f * hash(0x082F2F9Du) - 0.2f, glm::vec3(0.0f, 0.0f, 1.0f));
  return b;
}

MeshBuilder gate_dais(std::uint32_t g) {
  const Color d = darker(dark_stone(), 0.15f);
  MeshBuilder b = builder(0.4f);
  // The drum reaches from -0.05 up to 0.12, where the second one starts. The factor 7 keeps the
  // seeds of different gates apart.
  meshgen::masonry_drum(b, 1.25f, -0.05f, 0.17f, 2, 40, 0.1f, d, 7 * g + 1);
  meshgen::masonry_drum(b, 1.02f, 0.12f, 0.1f, 1, 32, 0.08f, d, 7 * g + 2);
  b.color = darker(d, 0.1f).to_vec4();
  // These two flat rings close the tops: the tread at 0.118, and at 0.2 the darker bed seen in the
  // joints between the slabs.
  const glm::vec2 step[] = {{1.21f, 0.118f}, {0.97f, 0.118f}};
  const glm::vec2 floor[] = {{0.99f, 0.2f}, {0.0f, 0.2f}};
  meshgen::lathe(b, step, 32, false, false);
  meshgen::lathe(b, floor, 32, false, false);
  struct Ring {
    float inner, outer;
    std::uint32_t count;
    float offset;
  };
  // The offset of half a slab staggers the outer ring's joints against the inner ring's.
  const Ring rings[] = {{0.22f, 0.58f, 9, 0.0f}, {0.58f, 0.96f, 14, 0.5f}};
  for (std::uint32_t k = 0; k < 2; ++k) {
    const Ring& ring = rings[k];
    const float ri = ring.inner + 0.012f, ro = ring.outer - 0.012f;
    for (std::uint32_t i = 0; i < ring.count; ++i) {
      // Both rings hold fewer than 100 slabs, so no two slabs share an index.
      const std::uint32_t n = 100 * k + i;
      const float bright = 0.8f + 0.35f * landmark_hash(n, g, 0x378D82F5u);
      b.color = {d.r * bright, d.g * bright, d.b * bright, 1.0f};
      const float y = 0.215f + 0.008f * landmark_hash(n, g, 0x436517CBu);
      const float count = static_cast<float>(ring.count), fi = static_cast<float>(i);
      const float a0 = 2.0f * pi * (fi + 0.04f + ring.offset) / count;
      const float a1 = 2.0f * pi * (fi + 0.96f + ring.offset) / count;
      const auto at = [y](float radius, float angle) {
        return glm::vec3(radius * std::cos(angle), y, radius * std::sin(angle));
      };
      for (int third = 0; third < 3; ++third) {
        const float t0 = a0 + (a1 - a0) * static_cast<float>(third) / 3.0f;
        const float t1 = a0 + (a1 - a0) * static_cast<float>(third + 1) / 3.0f;
        // The corners run counterclockwise as seen from above, so the slab faces up. Three quads
        // per slab follow the curve of the ring.
        b.quad(at(ri, t1), at(ro, t1), at(ro, t0), at(ri, t0));
      }
    }
  }
  b.color = d.to_vec4();
  const glm::vec2 boss[] = {{0.205f, 0.2f}, {0.2f, 0.225f}, {0.0f, 0.228f}};
  meshgen::lathe(b, boss, 16, false, false);
  return b;
}

MeshBuilder gate_cracks(std::uint32_t g) {
  MeshBuilder b = builder(0.2f);
  add_struts(b, gate_crack_struts(g));
  return b;
}

MeshBuilder gate_spikes_mesh(std::uint32_t g) {
  MeshBuilder b = builder(0.3f);
  for (const SpikeSpec& spike : gate_spikes(g)) {
    MeshBuilder shape = builder(0.3f);
    const float t = spike.height;
    // The foot starts 0.06 below the base point, so a leaning spike doesn't lift off the ground.
    const glm::vec2 profile[] = {{0.2f * t, -0.06f}, {0.17f * t, 0.62f * t}, {0.0f, t}};
    meshgen::lathe(shape, profile, 5, false, true);
    b.append(shape, spike.base, spike.rotation);
  }
  return b;
}

MeshBuilder gate_horn(float side, std::uint32_t g) {
  MeshBuilder b = builder(0.3f);
  add_struts(b, gate_horn_struts(side, g));
  return b;
}

MeshBuilder gate_vein(float side) {
  MeshBuilder b = builder(0.25f);
  auto p = horn_curve_points(side);
  // Moves the curve toward the middle of the gate on either side, as the sign follows side.
  for (auto& point : p) point.x -= 0.13f * side;
  // Eight pieces where the horn has nine: the vein ends one piece before the tip.
  for (std::size_t i = 0; i + 1 < 9; ++i) meshgen::strut(b, p[i], p[i + 1], 0.035f, 0.05f, 0.008f);
  return b;
}

MeshBuilder keep_plinth() {
  MeshBuilder b = builder(0.4f, dark_stone());
  const glm::vec2 profile[] = {{1.38f, -0.05f}, {1.34f, 0.08f}, {1.22f, 0.16f}, {1.18f, 0.2f}};
  meshgen::lathe(b, profile, 10, false, true);
  for (std::uint32_t i = 0; i < 14; ++i) {
    const BoulderSpec boulder = keep_boulder(i);
    MeshBuilder stone = builder(0.3f, boulder.color);
    meshgen::bevel_box(stone, boulder.size, 0.04f);
    b.append(stone, boulder.position, boulder.rotation);
  }
  return b;
}

MeshBuilder keep_gate_arch() {
  const Color c = darker(light_stone(), 0.05f);
  MeshBuilder b = builder(0.3f, c);
  // Has to equal the curve's point at k = 0. The nine struts then follow half an ellipse down to x
  // = -0.29, with its crown near 0.9.
  glm::vec3 previous{0.29f, 0.7f, 1.07f};
  for (int k = 1; k < 10; ++k) {
    const float a = pi * static_cast<float>(k) / 9.0f;
    const glm::vec3 next{0.29f * std::cos(a), 0.7f + 0.203f * std::sin(a), 1.07f};
    meshgen::strut(b, previous, next, 0.09f, 0.1f, 0.012f);
    previous = next;
  }
  place_box(b, {0.62f, 0.1f, 0.2f}, 0.015f, c, {0.0f, 1.06f, 1.01f});
  return b;
}

MeshBuilder flag_mesh() {
  MeshBuilder b = builder(1.0f);
  // The lower edge lies at -0.4 for the first 70 % of the width, then rises in a straight line to
  // -0.26 at the free end, x = 0.66.
  const auto bottom = [](float x) { return -0.4f + 0.14f * std::max(0.0f, x / 0.66f - 0.7f) / 0.3f; };
  for (int c = 0; c < 8; ++c) {
    const float x0 = 0.0825f * static_cast<float>(c), x1 = 0.0825f * static_cast<float>(c + 1);
    b.quad({x0, bottom(x0), 0.0f}, {x1, bottom(x1), 0.0f}, {x1, 0.0f, 0.0f}, {x0, 0.0f, 0.0f});
  }
  return b;
}

// A strip of width a and length l that hangs from y = 0 and ends in a point 0.45 a lower. The
// width must not be zero, as the texture coordinates divide by it.
engine::render::Mesh pennant_banner(float a, float l) {
  engine::render::Mesh mesh;
  const float tip = l + 0.45f * a;
  mesh.positions = {{-a / 2.0f, 0.0f, 0.0f}, {a / 2.0f, 0.0f, 0.0f}, {a / 2.0f, -l, 0.0f}, {-a / 2.0f, -l, 0.0f},
                    {0.0f, -tip, 0.0f}};
  mesh.normals.assign(5, {0.0f, 0.0f, 1.0f});
  // Measured against the full length, so the image runs on into the point: with a = 0.4 and l = 1
  // the tip is at 1.18 and the straight part ends at 0.85 of the image.
  for (const glm::vec3& p : mesh.positions) mesh.uv0.push_back({p.x / a + 0.5f, -p.y / tip});
  // All three triangles run counterclockwise as seen from +Z, to match the normals.
  mesh.indices = {0, 3, 2, 0, 2, 1, 3, 4, 2};
  return mesh;
}

}  // namespace kestrune::visuals::landmarks
