// The standard material's inputs and lighting. Extension fragment stages include this file,
// may change the StandardInput, then write standard_shade(input) to frag_color.
#include "view.glsl"

#include "material_block.glsl"

struct PointLightData {
  vec4 position_range;
  vec4 color;             // rgb: colour times luminous intensity (candela)
};
// A uniform block, not a storage buffer: a software rasteriser reads a storage buffer one pixel
// at a time, a uniform array with a gather.
layout(std140, binding = 2) uniform PointLights { PointLightData point_lights[1024]; };
// Per 16-pixel screen tile (smaller tiles list fewer lights per pixel): (offset, count) into the light indices that follow.
layout(std430, binding = 1) readonly buffer LightGrid { uint light_grid[]; };
const uint LIGHT_TILE_SIZE = 16u;

layout(binding = 0) uniform sampler2D base_color_texture;
layout(binding = 1) uniform sampler2D emissive_texture;
layout(binding = 2) uniform sampler2D metallic_roughness_texture;
layout(binding = 3) uniform sampler2D normal_map_texture;
layout(binding = 4) uniform sampler2D occlusion_texture;
layout(binding = 5) uniform sampler2DArrayShadow shadow_map;
// Extension texture arrays; a missing one is a one-layer fallback.
layout(binding = 8) uniform sampler2DArray ext_array0;
layout(binding = 9) uniform sampler2DArray ext_array1;
layout(binding = 10) uniform sampler2DArray ext_array2;
#define EXT_UNIFORM_BINDING 3
// Screen masks of the post-processing prepass, when the camera has those effects.
#ifdef SCREEN_OCCLUSION
layout(binding = 11) uniform sampler2D screen_occlusion_texture;
#endif
#ifdef CONTACT_SHADOWS
layout(binding = 12) uniform sampler2D contact_shadow_texture;
#endif

layout(location = 1) uniform uint mesh_flags;  // bit 0: the mesh has tangents

in vec3 v_world_position;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_tangent;
flat in float v_receives_shadows;

layout(location = 0) out vec4 frag_color;

// Programs are compiled per variant: HAS_*_TEXTURE, UNLIT, FOG, SHADOWS and ALPHA_MODE
// (0 opaque, 1 mask, 2 blend, 3 add) are defined by the renderer, so the code a material does
// not use is not there at all (a software rasteriser runs both sides of a branch).
#ifndef ALPHA_MODE
#define ALPHA_MODE 0
#endif
const uint OPT_UNLIT = 1u, OPT_FOG = 2u, OPT_DOUBLE_SIDED = 4u;
const float PI = 3.14159265359;

struct StandardInput {
  vec4 base_color;        // linear, alpha included
  vec3 emissive;          // linear HDR
  vec3 normal;            // world, unit, facing the viewer for double-sided
  vec3 world_position;
  vec2 uv;                // after the uv transform
  float perceptual_roughness;
  float metallic;
  float reflectance;
  float clearcoat;
  float clearcoat_perceptual_roughness;
  float occlusion;
  bool unlit;
  bool fog;
  bool receives_shadows;
};

StandardInput standard_input() {
  StandardInput s;
  uint opt = material_flags.z;
  s.uv = material_uv(v_uv);
  s.base_color = material_base_color * v_color;
#ifdef HAS_BASE_TEXTURE
  s.base_color *= texture(base_color_texture, s.uv);
#endif
  s.emissive = material_emissive.rgb;
#ifdef HAS_EMISSIVE_TEXTURE
  s.emissive *= texture(emissive_texture, s.uv).rgb;
#endif
  s.perceptual_roughness = material_pbr.x;
  s.metallic = material_pbr.y;
#ifdef HAS_METALLIC_ROUGHNESS_TEXTURE
  vec4 mr = texture(metallic_roughness_texture, s.uv);
  s.perceptual_roughness *= mr.g;
  s.metallic *= mr.b;
#endif
  s.reflectance = material_pbr.z;
  s.clearcoat = material_clearcoat.x;
  s.clearcoat_perceptual_roughness = clamp(material_clearcoat.y, 0.089, 1.0);
#ifdef HAS_OCCLUSION_TEXTURE
  s.occlusion = texture(occlusion_texture, s.uv).r;
#else
  s.occlusion = 1.0;
#endif
  vec3 n = normalize(v_normal);
  bool double_sided = (opt & OPT_DOUBLE_SIDED) != 0u;
  if (double_sided && !gl_FrontFacing) n = -n;
#ifdef HAS_NORMAL_MAP
  if ((mesh_flags & 1u) != 0u) {
    vec3 t = normalize(v_tangent.xyz - n * dot(n, v_tangent.xyz));
    vec3 b = cross(n, t) * (v_tangent.w < 0.0 ? -1.0 : 1.0);
    if (double_sided && !gl_FrontFacing) { t = -t; b = -b; }
    vec3 m = texture(normal_map_texture, s.uv).rgb * 2.0 - 1.0;
    n = normalize(mat3(t, b, n) * m);
  }
#endif
  s.normal = n;
  s.world_position = v_world_position;
  s.unlit = (opt & OPT_UNLIT) != 0u;
  s.fog = (opt & OPT_FOG) != 0u;
  s.receives_shadows = v_receives_shadows > 0.5;
  return s;
}

float distribution_ggx(float noh, float roughness) {
  float a = noh * roughness;
  float k = roughness / (1.0 - noh * noh + a * a);
  return k * k * (1.0 / PI);
}

float visibility_smith(float nov, float nol, float roughness) {
  float a2 = roughness * roughness;
  float v = nol * sqrt((nov - nov * a2) * nov + a2);
  float l = nov * sqrt((nol - nol * a2) * nol + a2);
  return 0.5 / max(v + l, 1e-5);
}

vec3 fresnel_schlick(vec3 f0, float voh) {
  // The fifth power by multiplying: a software rasteriser's pow is an exp2 of a log2.
  float x = 1.0 - voh;
  float x2 = x * x;
  return f0 + (vec3(1.0) - f0) * (x2 * x2 * x);
}

// Radiance leaving towards the viewer from one light of `light_color` arriving along -l.
vec3 shade_light(StandardInput s, vec3 diffuse_color, vec3 f0, float roughness, vec3 v, vec3 l, vec3 light_color) {
  vec3 n = s.normal;
  float nol = clamp(dot(n, l), 0.0, 1.0);
  if (nol <= 0.0) return vec3(0.0);
  vec3 h = normalize(l + v);
  float nov = max(dot(n, v), 1e-4);
  float noh = clamp(dot(n, h), 0.0, 1.0);
  float loh = clamp(dot(l, h), 0.0, 1.0);
  vec3 specular = distribution_ggx(noh, roughness) * visibility_smith(nov, nol, roughness) * fresnel_schlick(f0, loh);
  vec3 diffuse = diffuse_color * (1.0 / PI);
  vec3 base = diffuse + specular;
#ifdef CLEARCOAT
  // The coat is a dielectric layer (4 % reflectance) over the surface: what it reflects does
  // not reach the base, and its own highlight is sharp with a cheap visibility term.
  float coat_roughness = s.clearcoat_perceptual_roughness * s.clearcoat_perceptual_roughness;
  float fc = fresnel_schlick(vec3(0.04), loh).x * s.clearcoat;
  float coat = distribution_ggx(noh, coat_roughness) * (0.25 / max(loh * loh, 1e-4)) * fc;
  base = base * (1.0 - fc) + vec3(coat);
#endif
  return base * light_color * nol;
}

float sample_shadow_tap(vec3 uv_depth, float layer, vec2 offset) {
  return texture(shadow_map, vec4(uv_depth.xy + offset, layer, uv_depth.z));
}

#ifdef SHADOWS
// 1 where lit, 0 in full shadow, as one cascade sees it.
float cascade_shadow(StandardInput s, int cascade) {
  vec3 to_light = -sun_direction.xyz;
  vec3 n = s.normal;
  float facing = dot(n, to_light);
  vec3 offset_position = s.world_position + n * (shadow_params.y * cascade_texel[cascade]) * (1.0 - max(facing, 0.0) * 0.5)
                       + to_light * shadow_params.x;
  vec4 p = cascade_matrices[cascade] * vec4(offset_position, 1.0);
  vec3 uvz = vec3(p.xy / p.w * 0.5 + 0.5, p.z / p.w);
  if (any(lessThan(uvz.xy, vec2(0.0))) || any(greaterThan(uvz.xy, vec2(1.0))) || uvz.z > 1.0) return 1.0;
  // Gaussian: four hardware 2x2 taps a texel apart, a 4x4 tent close to a Gaussian at a third
  // of the cost of a 3x3 grid of taps; otherwise one tap. A loop, so the filter not chosen costs
  // nothing (see sun_shadow).
  bool gaussian = shadow_params.w >= 0.5;
  float texel = gaussian ? 1.0 / view_misc.y : 0.0;
  int taps = gaussian ? 4 : 1;
  float sum = 0.0;
  int k = 0;
  do {
    sum += sample_shadow_tap(uvz, float(cascade), (vec2(k & 1, k >> 1) * 2.0 - 1.0) * texel);
  } while (++k < taps);
  return gaussian ? sum * 0.25 : sum;
}
#endif

// 1 where lit, 0 in full shadow. Where two cascades overlap the shadow fades from the nearer
// to the farther one, so the change of resolution leaves no seam.
float sun_shadow(StandardInput s) {
#ifndef SHADOWS
  return 1.0;
#else
  int count = int(shadow_params.z);
  if (sun_direction.w < 0.5 || count == 0 || !s.receives_shadows) return 1.0;
  float depth = -(view * vec4(s.world_position, 1.0)).z;
  int cascade = count;
  for (int i = 0; i < count; ++i) {
    if (depth < cascade_far[i]) { cascade = i; break; }
  }
  if (cascade >= count) return 1.0;
  int next = cascade + 1;
  bool blend = next < count && depth > cascade_near[next];
  float t = blend ? clamp((depth - cascade_near[next]) / max(cascade_far[cascade] - cascade_near[next], 1e-4), 0.0, 1.0) : 0.0;
  // A loop tested at its end, not an if: a software rasteriser runs an if's body for every
  // pixel, masked, but leaves a loop once no pixel of the block needs another round.
  int last = blend ? next : cascade;
  float shadow = 1.0;
  int i = cascade;
  do {
    float here = cascade_shadow(s, i);
    shadow = i == cascade ? here : mix(shadow, here, t);
  } while (++i <= last);
  return shadow;
#endif
}

float screen_occlusion() {
#ifdef SCREEN_OCCLUSION
  return texture(screen_occlusion_texture, gl_FragCoord.xy / (vec2(textureSize(screen_occlusion_texture, 0)) * 2.0)).r;
#else
  return 1.0;
#endif
}

float contact_shadow() {
#ifdef CONTACT_SHADOWS
  return texelFetch(contact_shadow_texture, ivec2(gl_FragCoord.xy), 0).r;
#else
  return 1.0;
#endif
}

vec3 env_brdf_approx(vec3 f0, float perceptual_roughness, float nov) {
  const vec4 c0 = vec4(-1.0, -0.0275, -0.572, 0.022);
  const vec4 c1 = vec4(1.0, 0.0425, 1.04, -0.04);
  vec4 r = perceptual_roughness * c0 + c1;
  float a004 = min(r.x * r.x, exp2(-9.28 * nov)) * r.x + r.y;
  vec2 ab = vec2(-1.04, 1.04) * a004 + r.zw;
  return f0 * ab.x + ab.y;
}

vec3 apply_fog(vec3 color, vec3 world_position) {
  vec3 to_fragment = world_position - camera_position.xyz;
  float distance = length(to_fragment);
  float t = clamp((distance - fog_params.x) / max(fog_params.y - fog_params.x, 1e-4), 0.0, 1.0);
  vec3 fog = fog_color.rgb;
  if (fog_sun.a > 0.0) {
    float glow = pow(max(dot(to_fragment / max(distance, 1e-4), -sun_direction.xyz), 0.0), fog_params.z);
    fog += glow * fog_sun.rgb * fog_sun.a * sun_color.rgb * camera_position.w;
  }
  return mix(color, fog, t);
}

// Lit colour plus emissive, fogged, in the form the alpha mode blends with.
vec4 standard_shade(StandardInput s) {
  float alpha = s.base_color.a;
#if ALPHA_MODE == 1
  if (alpha < material_pbr.w) discard;
  alpha = 1.0;
#endif
  vec3 color;
#ifdef UNLIT
  color = s.base_color.rgb;
#else
  if (s.unlit) {
    // Unlit draws its base colour alone, emissive included in neither lighting nor colour.
    color = s.base_color.rgb;
  } else {
    float exposure = camera_position.w;
    vec3 v = normalize(camera_position.xyz - s.world_position);
    float perceptual = clamp(s.perceptual_roughness, 0.089, 1.0);
    float roughness = perceptual * perceptual;
    vec3 diffuse_color = s.base_color.rgb * (1.0 - s.metallic);
    vec3 f0 = 0.16 * s.reflectance * s.reflectance * (1.0 - s.metallic) + s.base_color.rgb * s.metallic;
    vec3 light = vec3(0.0);
    vec3 to_sun = -sun_direction.xyz;
    light += shade_light(s, diffuse_color, f0, roughness, v, to_sun, sun_color.rgb) * sun_shadow(s) *
             (s.receives_shadows ? contact_shadow() : 1.0);
    uvec2 tiles = uvec2(view_misc.zw);
    uvec2 tile = min(uvec2(gl_FragCoord.xy) / LIGHT_TILE_SIZE, tiles - 1u);
    uint cell = (tile.y * tiles.x + tile.x) * 2u;
    uint first = light_grid[cell];
    uint count = light_grid[cell + 1u];
    // Tested at the end (see sun_shadow): a loop tested first runs one more masked round.
    uint k = 0u;
    if (count > 0u) do {
      uint i = light_grid[first + k];
      vec3 d = point_lights[i].position_range.xyz - s.world_position;
      float dist2 = dot(d, d);
      float range = point_lights[i].position_range.w;
      if (dist2 >= range * range) continue;
      float f = dist2 / (range * range);
      float smooth_factor = clamp(1.0 - f * f, 0.0, 1.0);
      float attenuation = smooth_factor * smooth_factor / max(dist2, 1e-4);
      light += shade_light(s, diffuse_color, f0, roughness, v, d * inversesqrt(max(dist2, 1e-8)),
                           point_lights[i].color.rgb * attenuation);
    } while (++k < count);
    float nov = max(dot(s.normal, v), 1e-4);
    vec3 ambient = env_brdf_approx(diffuse_color, 1.0, nov) + env_brdf_approx(f0, perceptual, nov);
#ifdef CLEARCOAT
    float coat_fresnel = fresnel_schlick(vec3(0.04), nov).x * s.clearcoat;
    ambient = ambient * (1.0 - coat_fresnel) +
              env_brdf_approx(vec3(0.04), s.clearcoat_perceptual_roughness, nov) * s.clearcoat;
#endif
    ambient *= ambient_color.rgb * s.occlusion * screen_occlusion();
    // Emissive is not scaled by the exposure: it is authored as on-screen HDR colour.
    color = (light + ambient) * exposure + s.emissive * alpha;
  }
#endif
#ifdef FOG
  if (s.fog) color = apply_fog(color, s.world_position);
#endif
#if ALPHA_MODE == 2
  return vec4(color * alpha, alpha);
#elif ALPHA_MODE == 3
  return vec4(color * alpha, 0.0);
#else
  return vec4(color, 1.0);
#endif
}
