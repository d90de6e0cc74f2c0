#pragma once
// Materials: the standard physically based material and its extension with our own GLSL
// fragment stage, a uniform block and up to three texture arrays.
#include "engine/render/color.hpp"
#include "engine/render/handle.hpp"
#include "engine/render/image.hpp"

#include <glm/mat3x3.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine::render {

enum class AlphaMode : std::uint8_t {
  Opaque,
  Mask,   // discard below `alpha_cutoff`
  Blend,  // premultiplied-style over; sorted back to front
  Add,    // colour added, alpha scales it; sorted back to front
};

enum class CullMode : std::uint8_t { Back, Front, None };

struct StandardMaterial {
  // Multiplies the base texture and the vertex colour; may exceed 1.
  Color base_color = Color::white();
  std::optional<Handle<Image>> base_color_texture;
  // Linear HDR; alpha unused.
  Color emissive = Color::black();
  std::optional<Handle<Image>> emissive_texture;
  float perceptual_roughness = 0.5f;
  float metallic = 0.0f;
  // Specular reflectance at normal incidence, 0.5 = 4 %.
  float reflectance = 0.5f;
  // A thin glossy layer over the surface (lacquer, polish, wet glass): 0 none, 1 full.
  float clearcoat = 0.0f;
  float clearcoat_perceptual_roughness = 0.5f;
  // Green: roughness, blue: metallic (glTF convention).
  std::optional<Handle<Image>> metallic_roughness_texture;
  // Tangent-space, linear. Needs mesh tangents; without them the map is ignored.
  std::optional<Handle<Image>> normal_map_texture;
  // Red: ambient occlusion.
  std::optional<Handle<Image>> occlusion_texture;
  AlphaMode alpha_mode = AlphaMode::Opaque;
  float alpha_cutoff = 0.5f;
  // False keeps opaque surfaces out of the depth prepass: they are depth-tested and shaded as
  // they come. For many small pieces, whose few pixels cost less than a second pass over their
  // vertices. Like masked surfaces they take no screen-space masks (ambient occlusion, contact
  // shadows).
  bool depth_prepass = true;
  // Added to the depth of blended draws so that coplanar effect layers stay ordered;
  // negative values pull towards the camera. In units of the depth-offset "units".
  float depth_bias = 0.0f;
  bool unlit = false;
  // Lights back faces with the flipped normal; implies no culling.
  bool double_sided = false;
  CullMode cull_mode = CullMode::Back;
  bool fog_enabled = true;
  // Applied to uv0 before every texture lookup.
  glm::mat3 uv_transform{1.0f};

  friend bool operator==(const StandardMaterial&, const StandardMaterial&) = default;
};

// A GLSL fragment stage written against the engine's standard shading library.
struct Shader {
  std::string name;
  std::string source;
};

inline constexpr std::size_t extension_array_count = 3;

struct ExtensionMaterial {
  StandardMaterial base;
  // The std140 bytes of the extension's uniform block (`binding = EXT_UNIFORM_BINDING` in GLSL).
  std::vector<std::uint8_t> uniforms;
  // 2-D texture arrays (`ext_array0..2` in GLSL), each with its own sampler settings; a
  // missing one binds a one-layer white fallback.
  std::array<std::optional<Handle<Image>>, extension_array_count> arrays;
  // The fragment stage of the main pass. Shadow and depth passes keep the standard shaders.
  Handle<Shader> fragment;

  friend bool operator==(const ExtensionMaterial&, const ExtensionMaterial&) = default;
};

inline bool operator==(const Shader& a, const Shader& b) { return a.name == b.name && a.source == b.source; }

}  // namespace engine::render
