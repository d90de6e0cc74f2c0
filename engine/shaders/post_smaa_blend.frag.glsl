// Morphological anti-aliasing, step 3: each pixel mixes in its neighbours by the weights of
// the edges around it, along the stronger of the two directions.
#include "post_view.glsl"
layout(location = 0) out vec4 frag_color;
layout(binding = 0) uniform sampler2D source;
layout(binding = 1) uniform sampler2D weights;

vec3 color_at(ivec2 p) {
  return post_compress(texelFetch(source, clamp(p, ivec2(0), textureSize(source, 0) - 1), 0).rgb);
}
vec4 weights_at(ivec2 p) {
  ivec2 size = textureSize(weights, 0);
  if (any(lessThan(p, ivec2(0))) || any(greaterThanEqual(p, size))) return vec4(0.0);
  return texelFetch(weights, p, 0);
}

void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  vec4 raw = texelFetch(source, p, 0);
  vec4 own = weights_at(p);
  float from_top = own.r, from_left = own.b;
  float from_bottom = weights_at(p - ivec2(0, 1)).g;
  float from_right = weights_at(p + ivec2(1, 0)).a;
  float vertical = from_top + from_bottom, horizontal = from_left + from_right;
  if (vertical + horizontal == 0.0) {
    frag_color = raw;
    return;
  }
  vec3 c = post_compress(raw.rgb);
  vec3 mixed;
  if (max(from_top, from_bottom) >= max(from_left, from_right)) {
    float k = min(vertical, 1.0) / vertical;
    mixed = c * (1.0 - min(vertical, 1.0)) + (color_at(p + ivec2(0, 1)) * from_top + color_at(p - ivec2(0, 1)) * from_bottom) * k;
  } else {
    float k = min(horizontal, 1.0) / horizontal;
    mixed = c * (1.0 - min(horizontal, 1.0)) + (color_at(p - ivec2(1, 0)) * from_left + color_at(p + ivec2(1, 0)) * from_right) * k;
  }
  frag_color = vec4(post_expand(mixed), raw.a);
}
