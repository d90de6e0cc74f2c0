// Motion blur: samples along each pixel's motion over the time the shutter is open.
#include "post_view.glsl"
in vec2 v_uv;
layout(location = 0) out vec4 frag_color;
layout(binding = 0) uniform sampler2D color;
layout(binding = 1) uniform sampler2D motion;
layout(location = 0) uniform vec4 params;  // shutter angle, samples per side

float noise(vec2 p) { return fract(52.9829189 * fract(dot(p, vec2(0.06711056, 0.00583715)))); }

void main() {
  vec4 c = texture(color, v_uv);
  vec2 m = texelFetch(motion, ivec2(gl_FragCoord.xy), 0).xy * params.x;
  vec2 m_pixels = m * post_size.xy;
  int n = int(params.y);
  if (dot(m_pixels, m_pixels) < 0.25 || n <= 0) {
    frag_color = c;
    return;
  }
  vec3 sum = c.rgb;
  float offset = noise(gl_FragCoord.xy) - 0.5;
  for (int i = 1; i <= n; ++i) {
    float t = (float(i) + offset) / float(n) * 0.5;
    sum += texture(color, v_uv + m * t).rgb + texture(color, v_uv - m * t).rgb;
  }
  frag_color = vec4(sum / float(2 * n + 1), c.a);
}
