// One step up the bloom chain: a tent of the smaller level, blended by the caller.
in vec2 v_uv;
layout(location = 0) out vec4 frag_color;
layout(binding = 0) uniform sampler2D source;
layout(location = 0) uniform vec2 scale;

// A 3x3 tent from four bilinear taps half a texel off the centre.
vec3 tent(sampler2D s, vec2 uv, vec2 t) {
  vec2 h = t * 0.5;
  return (texture(s, uv + h).rgb + texture(s, uv - h).rgb + texture(s, uv + vec2(h.x, -h.y)).rgb +
          texture(s, uv + vec2(-h.x, h.y)).rgb) * 0.25;
}

void main() {
  vec2 t = scale / vec2(textureSize(source, 0));
  frag_color = vec4(tent(source, v_uv, t), 1.0);
}
