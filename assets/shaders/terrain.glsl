// Fragment stage of the terrain: the baked ground, with the theme's photo layers laid over it
// when they exist and are switched on, rock on steep ground, and caustic light in shallows.
#include "standard_lib.glsl"

layout(std140, binding = EXT_UNIFORM_BINDING) uniform TerrainExt {
  vec4 params;         // rock on slopes, caustics strength, glows, caustic scale
  vec4 caustic_color;  // linear
  vec4 rock;           // linear rock colour
  vec4 surface;        // layers present, photo weight, photo switch, unused
  vec4 tint_ground;    // tint, tiling
  vec4 tint_road;
  vec4 tint_rock;
};

float luma(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }

// A photo layer's grain with the layer's tint, around 1 so that it keeps the baked colour.
vec3 layer_detail(float layer, vec2 xz, vec4 tint) {
  vec3 c = texture(ext_array0, vec3(xz / tint.w, layer)).rgb * tint.rgb;
  return c / max(luma(c), 0.02);
}

void main() {
  StandardInput s = standard_input();
  vec2 xz = s.world_position.xz;
  float steep = smoothstep(0.3, 0.75, 1.0 - clamp(s.normal.y, 0.0, 1.0));

  if (surface.x * surface.z > 0.5) {
    // Sunken ground (roads) takes the road layer, steep ground the rock layer.
    float road = smoothstep(0.26, 0.2, s.world_position.y) * (1.0 - steep);
    vec3 detail = mix(layer_detail(0.0, xz, tint_ground), layer_detail(1.0, xz, tint_road), road);
    detail = mix(detail, layer_detail(2.0, xz, tint_rock), steep);
    s.base_color.rgb *= mix(vec3(1.0), detail, surface.y);
  }

  // Cliffs and chasm walls lean towards the theme's rock.
  s.base_color.rgb = mix(s.base_color.rgb, rock.rgb * (0.6 + 0.8 * luma(s.base_color.rgb)), steep * params.x);

  if (params.y > 0.0) {
    // Still caustics: two crossing ripples, strongest on low ground near the water.
    vec2 p = xz / max(params.w * 100.0, 0.5);
    float c = pow(abs(sin(p.x * 1.7 + sin(p.y * 1.3)) * sin(p.y * 1.9 + sin(p.x * 1.1))), 6.0);
    float low = smoothstep(0.4, -0.3, s.world_position.y);
    s.emissive += caustic_color.rgb * c * params.y * 8.0 * low;
  }
  frag_color = standard_shade(s);
}
