// One step down the bloom chain: a 13-tap filter that halves the size without aliasing.
in vec2 v_uv;
layout(location = 0) out vec4 frag_color;
layout(binding = 0) uniform sampler2D source;
layout(location = 0) uniform vec4 params;  // threshold, softness, 1 on the first step

vec3 tap(vec2 offset) { return texture(source, v_uv + offset).rgb; }

vec3 prefilter(vec3 c) {
  float brightness = max(c.r, max(c.g, c.b));
  float knee = params.x * params.y;
  float soft = clamp(brightness - params.x + knee, 0.0, 2.0 * knee);
  soft = soft * soft / (4.0 * knee + 1e-4);
  return c * (max(soft, brightness - params.x) / max(brightness, 1e-4));
}

void main() {
  vec2 t = 1.0 / vec2(textureSize(source, 0));
  vec3 a = tap(t * vec2(-2, 2)), b = tap(t * vec2(0, 2)), c = tap(t * vec2(2, 2));
  vec3 d = tap(t * vec2(-2, 0)), e = tap(vec2(0)), f = tap(t * vec2(2, 0));
  vec3 g = tap(t * vec2(-2, -2)), h = tap(t * vec2(0, -2)), i = tap(t * vec2(2, -2));
  vec3 j = tap(t * vec2(-1, 1)), k = tap(t * vec2(1, 1)), l = tap(t * vec2(-1, -1)), m = tap(t * vec2(1, -1));
  vec3 sum = e * 0.125 + (a + c + g + i) * 0.03125 + (b + d + f + h) * 0.0625 + (j + k + l + m) * 0.125;
  if (params.z > 0.5) sum = prefilter(sum);
  frag_color = vec4(max(sum, vec3(0.0)), 1.0);
}
