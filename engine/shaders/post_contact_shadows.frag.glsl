// Contact shadows: a short ray from each surface towards the sun, through the depth buffer.
#include "post_view.glsl"
in vec2 v_uv;
layout(location = 0) out float frag_lit;
layout(binding = 0) uniform sampler2D depth_texture;
layout(location = 0) uniform vec4 params;  // steps, thickness, length

float noise(vec2 p) { return fract(52.9829189 * fract(dot(p, vec2(0.06711056, 0.00583715)))); }

void main() {
  float depth = texelFetch(depth_texture, ivec2(gl_FragCoord.xy), 0).r;
  frag_lit = 1.0;
  if (depth <= 0.0) return;
  vec3 p = post_view_position(v_uv, depth);
  vec3 dir = normalize(post_sun_view.xyz);
  int steps = int(params.x);
  float step_length = params.z / float(steps);
  float start = noise(gl_FragCoord.xy) * step_length;
  for (int i = 0; i < steps; ++i) {
    vec3 q = p + dir * (start + step_length * float(i + 1));
    vec4 clip = post_projection * vec4(q, 1.0);
    vec2 uv = clip.xy / clip.w * 0.5 + 0.5;
    if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) break;
    float scene = post_view_position(uv, textureLod(depth_texture, uv, 0.0).r).z;
    float delta = scene - q.z;  // > 0: a surface stands in front of the ray
    if (delta > 0.002 * abs(q.z) && delta < params.y) {
      frag_lit = 0.0;
      break;
    }
  }
}
