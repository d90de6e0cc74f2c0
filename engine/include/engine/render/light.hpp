#pragma once
// Lights in physical units: lux for the sun, lumens for point lights, and a fixed camera
// exposure so the two meet on screen.
#include "engine/render/color.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace engine::render {

struct CascadeShadowConfig {
  // Far bound of each cascade in view-space distance, increasing.
  std::vector<float> bounds{90.0f};
  // Share of each cascade that overlaps the previous one, 0..1.
  float overlap = 0.2f;
  float minimum_distance = 0.1f;

  friend bool operator==(const CascadeShadowConfig&, const CascadeShadowConfig&) = default;
};

// Cascade bounds from a count, near and far distance, the first far bound and an overlap.
// With more than one cascade the bounds after the first grow geometrically to `maximum_distance`.
CascadeShadowConfig build_cascades(std::uint32_t count, float minimum_distance, float maximum_distance,
                                   float first_far_bound, float overlap);

struct DirectionalLight {
  Color color = Color::white();
  float illuminance = 10000.0f;  // lux
  bool shadows_enabled = false;
  // Screen-space contact shadows, drawn for cameras that have ContactShadows.
  bool contact_shadows_enabled = false;
  // World units along the light direction.
  float shadow_depth_bias = 0.02f;
  // Multiples of a shadow texel along the surface normal.
  float shadow_normal_bias = 1.8f;
  CascadeShadowConfig cascades;
};

struct PointLight {
  Color color = Color::white();
  float intensity = 800.0f;  // lumens
  float range = 20.0f;
  float radius = 0.0f;
  // Point lights never cast shadows here; kept so callers can say so explicitly.
  bool shadows_enabled = false;
};

struct AmbientLight {
  Color color = Color::white();
  // Candela per square metre, scaled by the camera exposure like every light.
  float brightness = 80.0f;
};

enum class ShadowFilter : std::uint8_t { Hardware2x2, Gaussian };

}  // namespace engine::render
