// One step up the bloom chain: a 3x3 tent of the smaller level, blended by the caller.
in vec2 v_uv;
layout(location = 0) out vec4 frag_color;
layout(binding = 0) uniform sampler2D source;
layout(location = 0) uniform vec2 scale;

vec3 tent(sampler2D s, vec2 uv, vec2 t) {
  vec3 sum = texture(s, uv).rgb * 4.0;
  sum += (texture(s, uv + vec2(t.x, 0)).rgb + texture(s, uv - vec2(t.x, 0)).rgb +
          texture(s, uv + vec2(0, t.y)).rgb + texture(s, uv - vec2(0, t.y)).rgb) * 2.0;
  sum += texture(s, uv + t).rgb + texture(s, uv - t).rgb + texture(s, uv + vec2(t.x, -t.y)).rgb +
         texture(s, uv + vec2(-t.x, t.y)).rgb;
  return sum / 16.0;
}

void main() {
  vec2 t = scale / vec2(textureSize(source, 0));
  frag_color = vec4(tent(source, v_uv, t), 1.0);
}
