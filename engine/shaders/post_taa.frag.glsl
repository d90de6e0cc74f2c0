// Temporal anti-aliasing: this jittered frame blended into the history, which is fetched
// along the motion vectors and clamped to the colours around the pixel to stop ghosts.
#include "post_view.glsl"
in vec2 v_uv;
layout(location = 0) out vec4 frag_color;
layout(binding = 0) uniform sampler2D current;
layout(binding = 1) uniform sampler2D history;
layout(binding = 2) uniform sampler2D motion;
layout(binding = 3) uniform sampler2D depth;
layout(location = 0) uniform vec4 params;  // weight of this frame, 1 when the history is valid

void main() {
  ivec2 pixel = ivec2(gl_FragCoord.xy);
  vec4 raw = texelFetch(current, pixel, 0);
  if (params.y < 0.5) {
    frag_color = raw;
    return;
  }
  vec3 c = post_compress(raw.rgb);
  vec3 lo = c, hi = c;
  ivec2 last = textureSize(current, 0) - 1;
  for (int y = -1; y <= 1; ++y) {
    for (int x = -1; x <= 1; ++x) {
      vec3 n = post_compress(texelFetch(current, clamp(pixel + ivec2(x, y), ivec2(0), last), 0).rgb);
      lo = min(lo, n);
      hi = max(hi, n);
    }
  }
  vec2 previous = v_uv - texelFetch(motion, pixel, 0).xy;
  if (texelFetch(depth, pixel, 0).r <= 0.0) {
    // Nothing in the prepass here (sky, transparent surfaces): follow the camera alone.
    vec4 p = post_reprojection * vec4(v_uv * 2.0 - 1.0, 0.0, 1.0);
    previous = p.xy / p.w * 0.5 + 0.5;
  }
  if (any(lessThan(previous, vec2(0.0))) || any(greaterThan(previous, vec2(1.0)))) {
    frag_color = raw;
    return;
  }
  vec3 h = clamp(post_compress(texture(history, previous).rgb), lo, hi);
  frag_color = vec4(post_expand(mix(h, c, params.x)), raw.a);
}
