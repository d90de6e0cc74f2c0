// Morphological anti-aliasing, step 1: luma edges on the left (r) and top (g) side of each
// pixel, dropped where a much stronger edge is next to them.
#include "post_view.glsl"
layout(location = 0) out vec2 frag_edges;
layout(binding = 0) uniform sampler2D source;
layout(location = 0) uniform vec4 params;  // threshold

// Luma squashed into 0..1 and brought near perceptual steps.
float luma_at(ivec2 p) {
  float l = post_luma(texelFetch(source, clamp(p, ivec2(0), textureSize(source, 0) - 1), 0).rgb);
  return sqrt(l / (1.0 + l));
}

void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  float c = luma_at(p);
  float left = abs(c - luma_at(p - ivec2(1, 0)));
  float top = abs(c - luma_at(p + ivec2(0, 1)));
  vec2 edges = step(vec2(params.x), vec2(left, top));
  if (edges.x + edges.y == 0.0) {
    frag_edges = vec2(0.0);
    return;
  }
  float l = luma_at(p - ivec2(1, 0)), t = luma_at(p + ivec2(0, 1));
  float right = abs(c - luma_at(p + ivec2(1, 0)));
  float bottom = abs(c - luma_at(p - ivec2(0, 1)));
  float left2 = abs(l - luma_at(p - ivec2(2, 0)));
  float top2 = abs(t - luma_at(p + ivec2(0, 2)));
  float strongest = max(max(max(left, top), max(right, bottom)), max(left2, top2));
  edges *= step(vec2(strongest), 2.0 * vec2(left, top));
  frag_edges = edges;
}
