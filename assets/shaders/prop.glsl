// Fragment stage of the shared prop materials: the props' vertex colours carry their look; the
// rock, bark or leaf photo layer, chosen by the colour's hue, adds grain when switched on.
#include "standard_lib.glsl"

layout(std140, binding = EXT_UNIFORM_BINDING) uniform PropExt {
  vec4 params;  // grain strength, tiling per unit, normal strength, photo switch
};

float luma(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }

// Rock for grey colours, bark for dark warm ones, leaves for green ones.
float layer_of(vec3 c) {
  float green = c.g - max(c.r, c.b);
  float warm = c.r - c.b;
  if (green > 0.02) return 2.0;
  if (warm > 0.04 && luma(c) < 0.35) return 1.0;
  return 0.0;
}

// Tri-planar sampling of a layer along the world axes, weighted by the normal.
vec3 triplanar(float layer, vec3 p, vec3 n) {
  vec3 w = pow(abs(n), vec3(4.0));
  w /= max(w.x + w.y + w.z, 1e-4);
  vec3 x = texture(ext_array0, vec3(p.zy * params.y, layer)).rgb;
  vec3 y = texture(ext_array0, vec3(p.xz * params.y, layer)).rgb;
  vec3 z = texture(ext_array0, vec3(p.xy * params.y, layer)).rgb;
  return x * w.x + y * w.y + z * w.z;
}

void main() {
  StandardInput s = standard_input();
  if (params.w > 0.5) {
    vec3 photo = triplanar(layer_of(s.base_color.rgb), s.world_position, s.normal);
    vec3 grain = photo / max(luma(photo), 0.02);
    s.base_color.rgb *= mix(vec3(1.0), grain, params.x * 0.5);
    s.perceptual_roughness = clamp(s.perceptual_roughness * mix(1.0, 1.0 - 0.3 * luma(photo), params.z), 0.05, 1.0);
  }
  frag_color = standard_shade(s);
}
