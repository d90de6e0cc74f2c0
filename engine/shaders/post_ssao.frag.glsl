// Screen-space ambient occlusion at half size: samples in the hemisphere over each surface,
// counted as occluded where the depth buffer has a surface in front of them.
#include "post_view.glsl"
in vec2 v_uv;
layout(location = 0) out float frag_occlusion;
layout(binding = 0) uniform sampler2D depth_texture;
layout(location = 0) uniform vec4 params;  // radius, thickness
#ifndef SAMPLES
#define SAMPLES 8
#endif

vec3 position_at(vec2 uv) { return post_view_position(uv, textureLod(depth_texture, uv, 0.0).r); }

// A 4x4 ordered pattern; the blur after this pass averages it away.
float pattern(vec2 pixel) {
  const float bayer[16] = float[16](0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5);
  ivec2 p = ivec2(pixel) & 3;
  return (bayer[p.y * 4 + p.x] + 0.5) / 16.0;
}

void main() {
  float depth = textureLod(depth_texture, v_uv, 0.0).r;
  if (depth <= 0.0) {
    frag_occlusion = 1.0;
    return;
  }
  vec3 p = post_view_position(v_uv, depth);
  vec2 texel = post_size.zw;
  vec3 px = position_at(v_uv + vec2(texel.x, 0.0)), nx = position_at(v_uv - vec2(texel.x, 0.0));
  vec3 py = position_at(v_uv + vec2(0.0, texel.y)), ny = position_at(v_uv - vec2(0.0, texel.y));
  // The smaller step on each axis, so silhouettes do not bend the normal.
  vec3 dx = abs(px.z - p.z) < abs(p.z - nx.z) ? px - p : p - nx;
  vec3 dy = abs(py.z - p.z) < abs(p.z - ny.z) ? py - p : p - ny;
  vec3 n = normalize(cross(dx, dy));
  if (dot(n, p) > 0.0) n = -n;
  float angle = pattern(gl_FragCoord.xy) * 6.2831853;
  vec3 r = vec3(cos(angle), sin(angle), 0.0);
  if (abs(dot(r, n)) > 0.99) r = vec3(0.0, 0.0, 1.0);
  vec3 t = normalize(r - n * dot(r, n));
  vec3 b = cross(n, t);
  float radius = params.x, thickness = params.y;
  float occlusion = 0.0;
  for (int i = 0; i < SAMPLES; ++i) {
    float f = (float(i) + 0.5) / float(SAMPLES);
    float phi = float(i) * 2.39996323;  // golden angle
    float sin_theta = sqrt(f);
    vec3 d = vec3(cos(phi) * sin_theta, sin(phi) * sin_theta, sqrt(1.0 - f));
    float reach = mix(0.15, 1.0, fract(f * 3.0 + 0.37)) * radius;
    vec3 s = p + (t * d.x + b * d.y + n * d.z) * reach;
    vec4 clip = post_projection * vec4(s, 1.0);
    vec2 uv = clip.xy / clip.w * 0.5 + 0.5;
    if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) continue;
    float delta = position_at(uv).z - s.z;  // > 0: a surface stands in front of the sample
    if (delta > 0.02 * radius) occlusion += clamp(1.0 - (delta - thickness) / radius, 0.0, 1.0);
  }
  frag_occlusion = 1.0 - occlusion / float(SAMPLES);
}
