#pragma once
// Shared emissive materials for glowing parts: every request for the same 8-bit sRGB colour and
// the same intensity bits gets one material, so per-frame callers allocate nothing.
#include "engine/render/color.hpp"
#include "engine/render/handle.hpp"
#include "engine/render/material.hpp"
#include "engine/assets/assets.hpp"

#include <cstdint>
#include <unordered_map>

namespace kestrune::visuals {

struct GlowKey {
  // sRGB bytes packed R + G << 8 + B << 16 + A << 24.
  std::uint32_t color;
  // The exact bit pattern of the intensity.
  std::uint32_t intensity;

  friend bool operator==(const GlowKey&, const GlowKey&) = default;
};

GlowKey glow_key(engine::render::Color color, float intensity);

struct GlowKeyHash {
  std::size_t operator()(const GlowKey& k) const noexcept {
    return std::hash<std::uint64_t>{}((std::uint64_t{k.intensity} << 32) | k.color);
  }
};

// Only grows; its materials live as long as the program.
struct GlowCache {
  std::unordered_map<GlowKey, engine::render::Handle<engine::render::StandardMaterial>, GlowKeyHash>
      materials;
};

// The cached unlit emissive material of (colour, intensity), created in `materials` on first use.
engine::render::Handle<engine::render::StandardMaterial> glow_material(
    GlowCache& cache, engine::assets::Assets<engine::render::StandardMaterial>& materials,
    engine::render::Color color, float intensity);

}  // namespace kestrune::visuals
