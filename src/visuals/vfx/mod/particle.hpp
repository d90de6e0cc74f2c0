#pragma once
// The particle records of the effect pools and the burst description that fills them.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <optional>

namespace kestrune::visuals::vfx {

// Colour over a particle's life, linear RGBA; components above 1 feed the bloom.
struct ColorRamp {
  glm::vec4 start{1.0f};
  glm::vec4 middle{1.0f};
  glm::vec4 end{1.0f};
  // Normalised age (0 to 1) of the middle stop.
  float middle_at = 0.5f;
};

// How a burst picks each particle's direction.
enum class EmitShape : std::uint32_t {
  Sphere = 0,
  Hemisphere = 1,
  // A spherical cap of `cone_angle` around the emit direction.
  Cone = 2,
  // The horizontal unit circle; the spawn offset is kept flat too.
  Ring = 3,
};

// How a particle's quad is oriented. Any value above 1 is drawn as Ground.
enum class ParticleKind : std::uint8_t {
  Billboard = 0,
  Stretched = 1,
  Ground = 2,
};

// One burst. Pairs are (minimum, maximum).
struct EmitterSpec {
  ColorRamp ramp;
  glm::vec2 lifetime{1.0f, 1.0f};
  glm::vec2 size{1.0f, 1.0f};
  glm::vec2 speed{0.0f, 0.0f};
  // Particles per burst at density 1.
  std::uint32_t count = 0;
  // End size as a factor of the start size.
  float end_size = 1.0f;
  // Radius of the random spawn offset.
  float radius = 0.0f;
  glm::vec3 acceleration{0.0f};
  // Velocity damping per second.
  float drag = 0.0f;
  // Largest spin, radians per second; each particle gets a value in [-spin, spin].
  float spin = 0.0f;
  // Extra quad length per unit of speed (Stretched).
  float stretch = 0.0f;
  // Restitution of the ground bounce; above 0 turns the bounce on.
  float bounce = 0.0f;
  // Added to every particle's velocity.
  glm::vec3 velocity{0.0f};
  EmitShape shape = EmitShape::Sphere;
  // Half-angle of the Cone shape, radians.
  float cone_angle = 0.0f;
  // Sprite-atlas cell.
  std::uint8_t cell = 0;
  ParticleKind kind = ParticleKind::Billboard;
  // True: the alpha-blended pool; false: the additive one.
  bool blended = false;
};

// One particle or one-frame sprite. The fields the mesh writing reads come first, so most quads
// read one line of a particle; then what the plan reads beside them; then what only the step reads.
struct VfxParticle {
  glm::vec3 position{0.0f};
  // Radians.
  float rotation = 0.0f;
  std::uint8_t cell = 0;
  ParticleKind kind = ParticleKind::Billboard;
  glm::vec3 velocity{0.0f};
  float stretch = 0.0f;
  // Seconds since spawn; removed when it reaches `lifetime`.
  float age = 0.0f;
  float lifetime = 1.0f;
  // Quad edge length at age 0 and at the end of life.
  float size = 1.0f;
  float end_size = 1.0f;
  ColorRamp ramp;
  glm::vec3 acceleration{0.0f};
  float drag = 0.0f;
  // Radians per second.
  float spin = 0.0f;
  float bounce = 0.0f;
  // Height of the bounce plane; present exactly when `bounce` is above 0.
  std::optional<float> floor;
};

// The height of the bounce plane of bouncing particles.
inline constexpr float bounce_floor = 0.2f;

// The conventional sprite: shows `color` at `size` unchanged for the one frame it is drawn.
VfxParticle make_sprite(glm::vec3 position, std::uint8_t cell, float size, glm::vec4 color, float rotation,
                        ParticleKind kind);

}  // namespace kestrune::visuals::vfx
