// A 4x4 box over the occlusion, the size of its sampling pattern.
in vec2 v_uv;
layout(location = 0) out float frag_occlusion;
layout(binding = 0) uniform sampler2D occlusion;

void main() {
  vec2 t = 1.0 / vec2(textureSize(occlusion, 0));
  float sum = 0.0;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) sum += texture(occlusion, v_uv + (vec2(x, y) - 1.5) * t).r;
  }
  frag_occlusion = sum / 16.0;
}
