#pragma once
// The colour ramps and burst patterns every effect preset is made of, and the records presets
// write directly (sprites and debris requests). Each pattern is one or two bursts;
// the emit direction is +Y unless a pattern takes an axis.
#include "visuals/vfx/mod/vfx.hpp"

#include "engine/render/color.hpp"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>

namespace kestrune::visuals::vfx {

inline constexpr glm::vec3 up_axis{0.0f, 1.0f, 0.0f};
// Height of ground rings, and of decals just above them so the two never fight.
inline constexpr float ground_height = 0.21f;
inline constexpr float decal_height = 0.215f;

constexpr glm::vec3 raised(glm::vec3 p, float dy) { return {p.x, p.y + dy, p.z}; }
constexpr glm::vec3 at_height(glm::vec3 p, float y) { return {p.x, y, p.z}; }

constexpr ColorRamp make_ramp(glm::vec4 start, glm::vec4 middle, float middle_at, glm::vec4 end) {
  return {start, middle, end, middle_at};
}

namespace ramps {
inline constexpr ColorRamp fire =
    make_ramp({8, 7.2, 4.8, 1}, {3.5, 1.47, 0.28, 0.85}, 0.3f, {0.5, 0.06, 0.02, 0});
inline constexpr ColorRamp grey_smoke =
    make_ramp({0.3, 0.27, 0.25, 0}, {0.26, 0.23, 0.21, 0.6}, 0.15f, {0.2, 0.19, 0.18, 0});
inline constexpr ColorRamp black_smoke =
    make_ramp({0.08, 0.07, 0.07, 0}, {0.07, 0.06, 0.06, 0.85}, 0.12f, {0.12, 0.11, 0.1, 0});
inline constexpr ColorRamp dust =
    make_ramp({0.55, 0.47, 0.37, 0}, {0.5, 0.43, 0.34, 0.5}, 0.15f, {0.45, 0.4, 0.33, 0});
inline constexpr ColorRamp ice = make_ramp({5.4, 6, 6, 1}, {1.5, 2.64, 3, 0.9}, 0.35f, {0.45, 0.9, 1.5, 0});
inline constexpr ColorRamp frost_mist =
    make_ramp({0.8, 0.92, 1, 0}, {0.75, 0.9, 1, 0.4}, 0.2f, {0.7, 0.85, 1, 0});
inline constexpr ColorRamp arcane =
    make_ramp({6.65, 5.95, 7, 1}, {2.8, 1.4, 4, 0.9}, 0.35f, {0.8, 0.2, 1.8, 0});
inline constexpr ColorRamp void_smoke =
    make_ramp({0.12, 0.04, 0.2, 0}, {0.1, 0.02, 0.16, 0.75}, 0.2f, {0.05, 0, 0.1, 0});
inline constexpr ColorRamp green_fume =
    make_ramp({0.3, 0.45, 0.15, 0}, {0.28, 0.42, 0.14, 0.5}, 0.2f, {0.22, 0.3, 0.12, 0});
inline constexpr ColorRamp gold_sparks =
    make_ramp({7, 6.65, 5.25, 1}, {4, 2.4, 0.8, 1}, 0.4f, {2, 0.6, 0.1, 0});
inline constexpr ColorRamp orange_sparks =
    make_ramp({7, 5.95, 4.9, 1}, {4, 1.4, 0.6, 1}, 0.4f, {1.4, 0.2, 0.1, 0});
inline constexpr ColorRamp ember = make_ramp({7, 5.6, 2.8, 1}, {4, 1.4, 0.2, 1}, 0.5f, {1.6, 0.2, 0, 0});
// The rolling fire of big blasts (death blasts, meteors).
inline constexpr ColorRamp blast_fire =
    make_ramp({2.6, 1.612, 0.65, 0.9}, {1.7, 0.51, 0.068, 0.8}, 0.28f, {0.21, 0.024, 0.012, 0});
}  // namespace ramps

// A bright start that settles on `c` and fades: poison, acid and spirit motes.
ColorRamp venom(glm::vec3 c);

// One burst at `position` in the direction +Y.
void emit(Vfx& vfx, const EmitterSpec& spec, glm::vec3 position);

// A short bright flash with a softer, longer glow around it.
void flash_glow(Vfx& vfx, glm::vec3 position, glm::vec3 c, float size, float lifetime);
// A ring facing the camera that grows to `size` x `end_size`.
void shock_ring(Vfx& vfx, glm::vec3 position, glm::vec3 c, float size, float lifetime, float end_size);
// A ring lying on the ground below `position`, growing sevenfold.
void ground_ring(Vfx& vfx, glm::vec3 position, glm::vec3 c, float alpha, float size, float lifetime);
// A mark lying on the ground below `position` for `lifetime` seconds.
void ground_decal(Vfx& vfx, glm::vec3 position, glm::vec3 c, float alpha, std::uint8_t cell, float size,
                  float lifetime, bool blended);
// Rising, spreading smoke.
void puff(Vfx& vfx, glm::vec3 position, const ColorRamp& ramp, std::uint32_t count, float lifetime,
          float size, float rise);
// Small glowing points that slow down and shrink.
void motes(Vfx& vfx, glm::vec3 position, const ColorRamp& ramp, std::uint32_t count, float lifetime,
           float size, glm::vec2 speed);
// A flat ring of dust thrown outward along the ground.
void dust_ring(Vfx& vfx, glm::vec3 position, std::uint32_t count, glm::vec2 lifetime, glm::vec2 size,
               glm::vec2 speed, float end_size, float drag, float spin);
// One particle lying flat (runes, rims, glows under an effect), turning at `spin`.
void lying_flat(Vfx& vfx, glm::vec3 position, const ColorRamp& ramp, std::uint8_t cell, float lifetime,
                float size, float end_size, float spin);
// Falling, bouncing streaks; `axis` only matters for the Cone shape.
void sparks(Vfx& vfx, glm::vec3 position, const ColorRamp& ramp, std::uint32_t count, float size,
            glm::vec2 speed, EmitShape shape, float cone_angle = 0.0f, glm::vec3 axis = up_axis);

// A uniform draw below `probability`: about `rate` emissions a second for probability rate x dt.
bool chance(Vfx& vfx, float probability);
// An additive billboard sprite for this frame, turned at random.
void add_sprite(Vfx& vfx, glm::vec3 position, glm::vec4 color, float size, std::uint8_t cell = 0);
// A debris request of max(round(count x density), 1) pieces landing on the effect floor.
void add_debris(Vfx& vfx, glm::vec3 position, std::uint32_t count, float speed, float size,
                std::uint8_t look);

}  // namespace kestrune::visuals::vfx
