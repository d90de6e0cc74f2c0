/*
 * Both builders set the dark core colour, lay a core, then walk the courses from the bottom up and
 * place one bevelled box per stone. A running stone number becomes a key, and that key hashed with
 * seed-derived salts picks the stone's colour and, on the drum, its size, angle and tilt as well,
 * so equal arguments give equal geometry. Each stone is modelled at the origin in a reused scratch
 * builder and then moved into place. Keys follow the visiting order, so reordering the loops
 * changes which stone gets which look.
 */
#include "visuals/meshgen/masonry.hpp"

#include "visuals/meshgen/primitives.hpp"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace kestrune::visuals::meshgen {
namespace {

constexpr float two_pi = 6.2831855f;
constexpr float half_pi = 1.5707964f;

// Rounded half away from zero, at most the masonry bound.
std::uint32_t round_count(float v) {
  // The bounds are tested before the cast because converting an out-of-range float to an integer
  // is undefined. The negated comparison also sends NaN to 0, and infinity ends at the bound.
  const float r = std::round(v);
  if (!(r > 0.0f)) return 0;
  if (r >= static_cast<float>(max_masonry_count)) return max_masonry_count;
  return static_cast<std::uint32_t>(r);
}

// With q spread evenly over 0..1, about 14% of stones turn warm, 12% cool and the rest keep the
// base hue.
glm::vec3 tint(float q) {
  if (q < 0.14f) return {1.1f, 1.0f, 0.82f};
  if (q < 0.26f) return {0.9f, 0.96f, 1.08f};
  return {1.0f, 1.0f, 1.0f};
}

// Builds one stone in `scratch` (reused, so its lists keep their capacity) and merges it.
void add_stone(MeshBuilder& builder, MeshBuilder& scratch, glm::vec3 size, float bevel, glm::vec4 color,
               glm::vec3 at, glm::quat rotation) {
  // Merging copies the whole scratch builder, so anything left from the previous stone would be
  // added again.
  scratch.positions.clear();
  scratch.normals.clear();
  scratch.uvs.clear();
  scratch.colors.clear();
  scratch.indices.clear();
  scratch.color = color;
  bevel_box(scratch, size, bevel);
  builder.append(scratch, at, rotation);
}

}  // namespace

float stone_hash(std::uint32_t key, std::uint32_t salt) {
  std::uint32_t x = key ^ salt;
  x ^= x >> 15;
  x *= 0x2C1B3C6Du;
  x ^= x >> 12;
  // Only the low 16 bits are kept, which gives 65536 steps with both 0 and 1 reachable.
  return static_cast<float>(x & 0xFFFFu) / 65535.0f;
}

MasonrySalts masonry_salts(std::uint32_t seed) {
  const std::uint32_t c = seed * 0x85EBCA6Bu;
  // The values fill the struct in declaration order. Each stream has its own offset from c, so one
  // key draws different values for brightness, tint and so on, even when seed is 0.
  return {
      c, c - 0x568D7713u, c - 0x3A86539u, c + 0x82F2F9Du, c - 0x4AB5E23Du, c - 0x6E3CA0BFu, c - 0x62650BE9u};
}

glm::vec4 stone_color(engine::render::Color base, std::uint32_t key, const MasonrySalts& salts,
                      std::uint32_t course, std::uint32_t courses) {
  // f fades from 1 at the bottom course to 0 at 30% of the height. Of 10 courses, course 0 is
  // darkened to 0.78, course 1 to about 0.85 and course 3 upwards not at all. `courses` must not
  // be 0; both builders return before that.
  const float f =
      std::clamp(1.0f - (static_cast<float>(course) / static_cast<float>(courses)) / 0.3f, 0.0f, 1.0f);
  const float darkening = 1.0f - 0.22f * f;
  const float green_amplitude = 0.1f * f;
  const float brightness = 0.82f + 0.3f * stone_hash(key, salts.brightness);
  const glm::vec3 t = tint(stone_hash(key, salts.tint));
  const float green = 1.0f + stone_hash(key, salts.green) * green_amplitude;
  return {base.r * brightness * t.r * darkening, base.g * brightness * t.g * darkening * green,
          base.b * brightness * t.b * darkening, 1.0f};
}

glm::vec4 core_color(engine::render::Color base) {
  const float l = 0.2126f * base.r + 0.7152f * base.g + 0.0722f * base.b;
  // Scaling all channels alike keeps the hue: luminance 0.25 gives k = 0.8, and 0.05 or less gives
  // black. The test avoids dividing by zero.
  const float k = l > 0.0f ? std::max(l - 0.05f, 0.0f) / l : 0.0f;
  return {base.r * k, base.g * k, base.b * k, base.a};
}

void masonry_block(MeshBuilder& builder, glm::vec3 size, glm::vec3 centre, std::uint32_t courses,
                   float stone_length, engine::render::Color color, std::uint32_t seed) {
  builder.color = core_color(color);
  {
    MeshBuilder core(builder.uv_scale);
    core.color = builder.color;
    // The core's sides lie 0.03 behind the block's faces. Stones are 0.09 thick and centred on
    // those faces, so they sink 0.015 into the core and the joints show it instead of a gap.
    bevel_box(core, {size.x - 0.06f, size.y, size.z - 0.06f}, 0.02f);
    builder.append(core, centre);
  }
  if (courses == 0) return;
  courses = std::min(courses, max_masonry_count);
  const MasonrySalts salts = masonry_salts(seed);
  const float h = size.y / static_cast<float>(courses);
  const glm::quat turned = glm::angleAxis(half_pi, glm::vec3(0, 1, 0));
  MeshBuilder scratch(builder.uv_scale);
  std::uint32_t g = 0;
  for (std::uint32_t r = 0; r < courses; ++r) {
    const float y = centre.y - size.y / 2.0f + (static_cast<float>(r) + 0.5f) * h;
    for (int side = 0; side < 4; ++side) {
      const float v = side % 2 == 0 ? size.x : size.z;
      const std::uint32_t count = std::max(round_count(v / stone_length), 1u);
      const float p = v / static_cast<float>(count);
      const float shift = r % 2 == 1 ? p / 2.0f : 0.0f;
      // g advances even when a stone is skipped, so the keys of later stones do not depend on the
      // skip.
      for (std::uint32_t k = 0; k < count; ++k, ++g) {
        const float f = (static_cast<float>(k) + 0.5f) * p - v / 2.0f + shift;
        // Odd courses shift by half a stone, which puts their last stone's centre on the corner.
        // For v = 4 and p = 1 the even centres are -1.5 to 1.5; the odd ones are -1, 0, 1 and 2,
        // and 2 exceeds the limit of 1.75.
        if (std::abs(f) > v / 2.0f - p / 4.0f) continue;
        const std::uint32_t key = stone_key(g);
        glm::vec3 at;
        switch (side) {
          case 0: at = {centre.x + f, y, centre.z + size.z / 2.0f}; break;
          case 1: at = {centre.x + size.x / 2.0f, y, centre.z + f}; break;
          case 2: at = {centre.x + f, y, centre.z - size.z / 2.0f}; break;
          default: at = {centre.x - size.x / 2.0f, y, centre.z + f}; break;
        }
        add_stone(builder, scratch, {0.965f * p, 0.93f * h, 0.09f}, 0.01f,
                  stone_color(color, key, salts, r, courses), at,
                  side % 2 == 0 ? glm::quat(1, 0, 0, 0) : turned);
      }
    }
  }
}

void masonry_drum(MeshBuilder& builder, float radius, float base, float height, std::uint32_t courses,
                  std::uint32_t stones, float depth, engine::render::Color color, std::uint32_t seed) {
  builder.color = core_color(color);
  if (stones == 0) return;  // a core of no segments has no faces
  stones = std::min(stones, max_masonry_count);
  // The thinnest stone reaches 0.46 of `depth` inwards from `radius`, just past this surface, so
  // the middle of its back stays buried.
  const float core_radius = radius - 0.45f * depth;
  const glm::vec2 profile[] = {{core_radius, base}, {core_radius, base + height}};
  lathe(builder, profile, 2 * stones, false, false);
  if (courses == 0) return;
  courses = std::min(courses, max_masonry_count);
  const MasonrySalts salts = masonry_salts(seed);
  const float h = height / static_cast<float>(courses);
  const float arc = two_pi * radius / static_cast<float>(stones);
  MeshBuilder scratch(builder.uv_scale);
  for (std::uint32_t t = 0; t < courses; ++t) {
    const float y = base + (static_cast<float>(t) + 0.5f) * h;
    const float shift = t % 2 == 1 ? 0.5f : 0.0f;
    for (std::uint32_t i = 0; i < stones; ++i) {
      const std::uint32_t key = stone_key(t * stones + i);
      // One value in -0.5..0.5 drives both the shift along the ring, up to 0.06 of a stone's
      // pitch, and the tilt, up to 0.03 radians.
      const float j = stone_hash(key, salts.angle) - 0.5f;
      const float theta = ((static_cast<float>(i) + shift + 0.12f * j) / static_cast<float>(stones)) * two_pi;
      const glm::vec3 size{arc * (0.95f + 0.04f * stone_hash(key, salts.length)),
                           h * (0.92f + 0.05f * stone_hash(key, salts.height)),
                           depth * (0.92f + 0.16f * stone_hash(key, salts.depth))};
      // The tilt acts first, about the stone's own length; the turn then points its depth (local
      // z) radially outwards at theta.
      const glm::quat rotation =
          glm::angleAxis(half_pi - theta, glm::vec3(0, 1, 0)) * glm::angleAxis(0.06f * j, glm::vec3(1, 0, 0));
      add_stone(builder, scratch, size, 0.012f, stone_color(color, key, salts, t, courses),
                {radius * std::cos(theta), y, radius * std::sin(theta)}, rotation);
    }
  }
}

}  // namespace kestrune::visuals::meshgen
