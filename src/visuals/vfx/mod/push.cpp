/*
 * Builds the records behind one-frame sprites and light requests: a sprite is a particle at age 0
 * that later drawing code treats like any other, and a light waits in its queue until the
 * flash-light system drains it.
 */
#include "visuals/vfx/mod/vfx.hpp"

namespace kestrune::visuals::vfx {

VfxParticle make_sprite(glm::vec3 position, std::uint8_t cell, float size, glm::vec4 color, float rotation,
                        ParticleKind kind) {
  VfxParticle sprite;
  // Equal stops make ramp_color return the same colour at whatever age it is asked for.
  sprite.ramp = ColorRamp{color, color, color, 0.5f};
  sprite.position = position;
  sprite.age = 0.0f;
  sprite.lifetime = 1.0f;
  sprite.size = size;
  sprite.end_size = size;
  sprite.rotation = rotation;
  sprite.cell = cell;
  sprite.kind = kind;
  return sprite;
}

void Vfx::push_sprite(glm::vec3 position, std::uint8_t cell, float size, glm::vec4 color, float rotation) {
  additive_sprites.push_back(make_sprite(position, cell, size, color, rotation, ParticleKind::Ground));
}

void Vfx::push_light(glm::vec3 position, engine::render::Color color, float intensity, float range,
                     float lifetime) {
  lights.push_back(VfxLight{color, position, intensity, range, lifetime});
}

}  // namespace kestrune::visuals::vfx
