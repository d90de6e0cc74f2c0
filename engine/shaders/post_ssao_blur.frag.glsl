// A 4x4 box over the occlusion, the size of its sampling pattern.
in vec2 v_uv;
layout(location = 0) out float frag_occlusion;
layout(binding = 0) uniform sampler2D occlusion;

// Four bilinear taps, each the mean of a 2x2 block (the sampler must filter linearly).
void main() {
  vec2 t = 1.0 / vec2(textureSize(occlusion, 0));
  float sum = texture(occlusion, v_uv + vec2(-1.0, -1.0) * t).r + texture(occlusion, v_uv + vec2(1.0, -1.0) * t).r +
              texture(occlusion, v_uv + vec2(-1.0, 1.0) * t).r + texture(occlusion, v_uv + vec2(1.0, 1.0) * t).r;
  frag_occlusion = sum * 0.25;
}
