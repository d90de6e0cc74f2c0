/*
 * A request is reduced to a key, looked up, and answered with the stored handle; only a miss
 * builds a material and records it.
 */
#include "visuals/mod/glow_cache.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

namespace kestrune::visuals {
namespace {

std::uint32_t srgb_byte(float c) {
  const float scaled = std::clamp(c, 0.0f, 1.0f) * 255.0f;
  if (!(scaled >= 0.0f)) return 0;  // undefined channel
  return static_cast<std::uint32_t>(std::clamp(std::round(scaled), 0.0f, 255.0f));
}

}  // namespace

GlowKey glow_key(engine::render::Color color, float intensity) {
  const auto s = color.to_srgba();
  // Colours that round to the same four bytes share the material of whichever was asked for first,
  // so a tiny colour difference can be lost. Intensity is not rounded: any change in its bits,
  // even 0 against -0, makes another entry.
  const std::uint32_t packed =
      srgb_byte(s[0]) | srgb_byte(s[1]) << 8 | srgb_byte(s[2]) << 16 | srgb_byte(s[3]) << 24;
  return {packed, std::bit_cast<std::uint32_t>(intensity)};
}

engine::render::Handle<engine::render::StandardMaterial> glow_material(
    GlowCache& cache, engine::assets::Assets<engine::render::StandardMaterial>& materials,
    engine::render::Color color, float intensity) {
  const GlowKey key = glow_key(color, intensity);
  if (auto found = cache.materials.find(key); found != cache.materials.end()) return found->second;
  engine::render::StandardMaterial material;
  material.base_color = color;
  // The unrounded colour is used here, and alpha is multiplied by the intensity too.
  material.emissive = engine::render::Color::linear(color.r * intensity, color.g * intensity,
                                                    color.b * intensity, color.a * intensity);
  material.perceptual_roughness = 0.1f;
  material.unlit = true;
  const auto handle = materials.add(material);
  cache.materials.emplace(key, handle);
  return handle;
}

}  // namespace kestrune::visuals
