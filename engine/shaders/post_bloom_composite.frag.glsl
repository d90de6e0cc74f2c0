// The scene with the bloom chain's largest level on top.
in vec2 v_uv;
layout(location = 0) out vec4 frag_color;
layout(binding = 0) uniform sampler2D scene;
layout(binding = 1) uniform sampler2D bloom;
layout(location = 0) uniform vec4 params;  // weight, 1 energy-conserving / 0 additive, scale x, y

void main() {
  // A tent from four bilinear taps half a texel off the centre.
  vec2 h = params.zw * 0.5 / vec2(textureSize(bloom, 0));
  vec3 b = (texture(bloom, v_uv + h).rgb + texture(bloom, v_uv - h).rgb + texture(bloom, v_uv + vec2(h.x, -h.y)).rgb +
            texture(bloom, v_uv + vec2(-h.x, h.y)).rgb) * 0.25;
  vec4 s = texture(scene, v_uv);
  vec3 c = params.y > 0.5 ? mix(s.rgb, b, params.x) : s.rgb + b * params.x;
  frag_color = vec4(c, s.a);
}
