#pragma once
// The perspective camera with its HDR settings, tone mapping, colour grading and fog,
// and the projections used for picking and for placing interface markers.
#include "engine/render/color.hpp"
#include "engine/render/light.hpp"
#include "engine/render/post.hpp"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <numbers>
#include <optional>

namespace engine::render {

struct Perspective {
  float fov_y = std::numbers::pi_v<float> / 4.0f;  // radians
  float near = 0.1f;
  float far = 1000.0f;
};

enum class Tonemapping : std::uint8_t { None, Reinhard, AgX };

struct ColorGradingSection {
  float saturation = 1.0f;
  float contrast = 1.0f;
  float gamma = 1.0f;
  float gain = 1.0f;
  float lift = 0.0f;
};

struct ColorGrading {
  // Extra exposure in stops on top of the camera's.
  float exposure = 0.0f;
  // Applied after the sections, to the whole image.
  float post_saturation = 1.0f;
  ColorGradingSection shadows;
  ColorGradingSection midtones;
  ColorGradingSection highlights;
};

struct DistanceFog {
  Color color = Color::linear(0.5f, 0.5f, 0.5f);
  // Glow towards the sun: mixed in by (view·sun)^exponent times its alpha.
  Color directional_light_color = Color::transparent();
  float directional_light_exponent = 8.0f;
  float start = 0.0f;
  float end = 100.0f;
};

struct Camera {
  // Camera-to-world; the camera looks along its -Z with +Y up.
  glm::mat4 world{1.0f};
  Perspective projection;
  Color clear_color = Color::srgb(0.17f, 0.17f, 0.17f);
  // EV100 of the fixed exposure; 9.7 maps a sunlit scene (about 10,000 lux) to mid grey.
  float exposure_ev100 = 9.7f;
  Tonemapping tonemapping = Tonemapping::AgX;
  ColorGrading grading;
  std::optional<DistanceFog> fog;
  ShadowFilter shadow_filter = ShadowFilter::Gaussian;
  PostEffects post;
};

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, -1.0f};
};

// Exposure multiplier for an EV100 value.
float exposure_from_ev100(float ev100);
glm::mat4 projection_matrix(const Perspective& p, float aspect);
// World point to viewport pixels (origin top left, y down), or none when behind the camera.
std::optional<glm::vec2> world_to_viewport(const Camera& camera, glm::vec2 viewport_size, glm::vec3 world);
// The ray from the camera through a viewport pixel, for picking. Direction is unit length.
Ray viewport_to_ray(const Camera& camera, glm::vec2 viewport_size, glm::vec2 viewport);

}  // namespace engine::render
