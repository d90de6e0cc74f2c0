#pragma once
// Post-processing effects of a camera. Each is a plain component: present means on, absent
// means off and costs nothing. The renderer applies them to the HDR image before tone mapping.
#include <glm/vec2.hpp>

#include <cstdint>
#include <optional>

namespace engine::render {

enum class BloomCompositeMode : std::uint8_t { EnergyConserving, Additive };

// Glow around bright pixels: a chain of ever smaller blurred copies added back with weights
// that fall off with the blur's size.
struct Bloom {
  // Weight of the smallest blur; 0 shows no bloom.
  float intensity = 0.15f;
  // Extra weight for the wide blurs, shaped by the curvature (0..1, 1 = flat).
  float low_frequency_boost = 0.7f;
  float low_frequency_boost_curvature = 0.95f;
  // 0..1: which share of the blur chain contributes (1 = all of it).
  float high_pass_frequency = 1.0f;
  // Only light above the threshold blooms; the softness (0..1) rounds the knee.
  float prefilter_threshold = 0.0f;
  float prefilter_threshold_softness = 0.0f;
  BloomCompositeMode composite_mode = BloomCompositeMode::EnergyConserving;
  // Size of the largest blur's long side in pixels.
  std::uint32_t max_mip_dimension = 512;
  // Stretch of the blur along x and y.
  glm::vec2 scale{1.0f, 1.0f};
};

// The sensitivity of an edge threshold, from coarse to fine.
enum class Sensitivity : std::uint8_t { Low, Medium, High, Ultra, Extreme };

// Fast approximate anti-aliasing: blurs along luma edges.
struct Fxaa {
  bool enabled = true;
  Sensitivity edge_threshold = Sensitivity::High;
  Sensitivity edge_threshold_min = Sensitivity::High;
};

enum class SmaaPreset : std::uint8_t { Low, Medium, High, Ultra };

// Subpixel morphological anti-aliasing: finds stair-step edges and blends along the line they
// stand for.
struct Smaa {
  SmaaPreset preset = SmaaPreset::High;
};

// Temporal anti-aliasing: the view is jittered below a pixel and frames are accumulated along
// the motion vectors. Set `reset` to drop the history (a camera cut); the render plugin clears
// it after the frame that used it.
struct TemporalAntiAliasing {
  bool reset = true;
};

// Renders depth and per-pixel motion before the main pass. Temporal anti-aliasing and motion
// blur need it and turn it on themselves; the component keeps it on without them.
struct MotionVectorPrepass {};

struct MotionBlur {
  // Share of the frame time the shutter is open: 0.5 blurs over half the motion of a frame.
  float shutter_angle = 0.5f;
  // Samples on each side of a pixel; 0 turns the blur off.
  std::uint32_t samples = 2;
};

// Contrast-adaptive sharpening: sharpens less where the contrast is already high.
struct ContrastAdaptiveSharpening {
  bool enabled = true;
  // 0..1.
  float sharpening_strength = 0.6f;
  // Sharpen less where a pixel stands alone against its neighbours (noise).
  bool denoise = false;
};

enum class SsaoQuality : std::uint8_t { Low, Medium, High, Ultra };

// Screen-space ambient occlusion: darkens the ambient light in creases and corners.
struct ScreenSpaceAmbientOcclusion {
  SsaoQuality quality_level = SsaoQuality::High;
  // Sampling radius in world units.
  float radius = 0.7285f;
  // Depth (world units) an occluder is assumed to have; occluders farther in front fade out.
  float thickness = 0.25f;
};

// Short screen-space rays towards the sun, for the shadows the shadow map is too coarse to
// show where small objects meet the ground. The sun must also have contact shadows enabled.
struct ContactShadows {
  std::uint32_t steps = 16;
  // Depth (world units) a surface is assumed to have when it blocks the ray.
  float thickness = 0.1f;
  // Ray length in world units.
  float length = 0.3f;
};

// The effects of one camera; each is off when empty.
struct PostEffects {
  std::optional<Bloom> bloom;
  std::optional<Fxaa> fxaa;
  std::optional<Smaa> smaa;
  std::optional<TemporalAntiAliasing> taa;
  std::optional<MotionVectorPrepass> motion_vector_prepass;
  std::optional<MotionBlur> motion_blur;
  std::optional<ContrastAdaptiveSharpening> sharpening;
  std::optional<ScreenSpaceAmbientOcclusion> ambient_occlusion;
  std::optional<ContactShadows> contact_shadows;
};

}  // namespace engine::render
