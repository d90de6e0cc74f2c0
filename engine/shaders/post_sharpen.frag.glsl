// Contrast-adaptive sharpening: a negative-lobe cross filter whose strength falls where the
// neighbourhood already has high contrast, so edges do not ring.
#include "post_view.glsl"
in vec2 v_uv;
layout(location = 0) out vec4 frag_color;
layout(binding = 0) uniform sampler2D source;
layout(location = 0) uniform vec4 params;  // strength, denoise

vec3 at(ivec2 p, ivec2 last) { return post_compress(texelFetch(source, clamp(p, ivec2(0), last), 0).rgb); }

void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  ivec2 last = textureSize(source, 0) - 1;
  vec4 raw = texelFetch(source, p, 0);
  vec3 e = post_compress(raw.rgb);
  vec3 b = at(p + ivec2(0, 1), last), h = at(p - ivec2(0, 1), last);
  vec3 d = at(p - ivec2(1, 0), last), f = at(p + ivec2(1, 0), last);
  vec3 lo = min(e, min(min(b, h), min(d, f)));
  vec3 hi = max(e, max(max(b, h), max(d, f)));
  vec3 amp = sqrt(clamp(min(lo, 1.0 - hi) / max(hi, vec3(1e-4)), 0.0, 1.0));
  vec3 w = amp * (-1.0 / mix(8.0, 5.0, clamp(params.x, 0.0, 1.0)));
  if (params.y > 0.5) {
    // A pixel far from all four neighbours is more likely noise than detail.
    float centre = post_luma(e);
    float spread = max(post_luma(hi) - post_luma(lo), 1e-4);
    float noise = clamp(abs(4.0 * centre - post_luma(b + d + f + h)) / (4.0 * spread), 0.0, 1.0);
    w *= 1.0 - 0.5 * noise;
  }
  vec3 c = ((b + d + f + h) * w + e) / (1.0 + 4.0 * w);
  frag_color = vec4(post_expand(clamp(c, 0.0, 0.999)), raw.a);
}
