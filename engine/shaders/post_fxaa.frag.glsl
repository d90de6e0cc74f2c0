// Fast approximate anti-aliasing: finds the luma edge through each pixel, walks along it to
// both ends and samples across it by how far the pixel lies from the nearer end.
#include "post_view.glsl"
in vec2 v_uv;
layout(location = 0) out vec4 frag_color;
layout(binding = 0) uniform sampler2D source;
layout(location = 0) uniform vec4 params;  // edge threshold, minimum edge threshold

// Luma squashed into 0..1 and brought near perceptual steps.
float squash(float l) { return sqrt(l / (1.0 + l)); }
float luma(vec2 uv) { return squash(post_luma(textureLod(source, uv, 0.0).rgb)); }

// Growing steps along the edge: long edges are found in few fetches.
const int STEPS = 5;
const float STEP_SIZE[5] = float[5](1.0, 1.5, 2.0, 4.0, 12.0);

void main() {
  vec2 t = post_size.zw;
  vec4 centre = textureLod(source, v_uv, 0.0);
  float m = squash(post_luma(centre.rgb));
  float n = luma(v_uv + vec2(0, t.y)), s = luma(v_uv - vec2(0, t.y));
  float e = luma(v_uv + vec2(t.x, 0)), w = luma(v_uv - vec2(t.x, 0));
  float lo = min(m, min(min(n, s), min(e, w))), hi = max(m, max(max(n, s), max(e, w)));
  float range = hi - lo;
  if (range < max(params.y, hi * params.x)) {
    frag_color = centre;
    return;
  }
  float ne = luma(v_uv + t), sw = luma(v_uv - t);
  float nw = luma(v_uv + vec2(-t.x, t.y)), se = luma(v_uv + vec2(t.x, -t.y));

  // Sub-pixel aliasing: how much the centre stands out from its neighbourhood.
  float average = (2.0 * (n + s + e + w) + ne + nw + se + sw) / 12.0;
  float subpixel = clamp(abs(average - m) / range, 0.0, 1.0);
  subpixel = smoothstep(0.0, 1.0, subpixel);
  subpixel = subpixel * subpixel * 0.75;

  float horizontal = abs(nw + sw - 2.0 * w) + 2.0 * abs(n + s - 2.0 * m) + abs(ne + se - 2.0 * e);
  float vertical = abs(nw + ne - 2.0 * n) + 2.0 * abs(w + e - 2.0 * m) + abs(sw + se - 2.0 * s);
  bool is_horizontal = horizontal >= vertical;  // the edge runs along x

  float l1 = is_horizontal ? s : w, l2 = is_horizontal ? n : e;
  float g1 = abs(l1 - m), g2 = abs(l2 - m);
  float step_across = is_horizontal ? t.y : t.x;
  float local = 0.0;
  if (g1 >= g2) {
    step_across = -step_across;
    local = 0.5 * (l1 + m);
  } else {
    local = 0.5 * (l2 + m);
  }
  float gradient = 0.25 * max(g1, g2);

  vec2 edge_uv = v_uv;
  if (is_horizontal) edge_uv.y += step_across * 0.5; else edge_uv.x += step_across * 0.5;
  vec2 along = is_horizontal ? vec2(t.x, 0.0) : vec2(0.0, t.y);
  vec2 uv1 = edge_uv - along, uv2 = edge_uv + along;
  float end1 = luma(uv1) - local, end2 = luma(uv2) - local;
  bool done1 = abs(end1) >= gradient, done2 = abs(end2) >= gradient;
  for (int i = 1; i < STEPS && !(done1 && done2); ++i) {
    if (!done1) {
      uv1 -= along * STEP_SIZE[i];
      end1 = luma(uv1) - local;
      done1 = abs(end1) >= gradient;
    }
    if (!done2) {
      uv2 += along * STEP_SIZE[i];
      end2 = luma(uv2) - local;
      done2 = abs(end2) >= gradient;
    }
  }
  float d1 = is_horizontal ? v_uv.x - uv1.x : v_uv.y - uv1.y;
  float d2 = is_horizontal ? uv2.x - v_uv.x : uv2.y - v_uv.y;
  float nearer = min(d1, d2), length = d1 + d2;
  // Blend only when the nearer end bends the edge towards this pixel.
  bool centre_below = m - local < 0.0;
  bool good = ((d1 < d2 ? end1 : end2) < 0.0) != centre_below;
  float offset = good ? 0.5 - nearer / length : 0.0;
  offset = max(offset, subpixel);
  vec2 uv = v_uv;
  if (is_horizontal) uv.y += offset * step_across; else uv.x += offset * step_across;
  frag_color = vec4(textureLod(source, uv, 0.0).rgb, centre.a);
}
