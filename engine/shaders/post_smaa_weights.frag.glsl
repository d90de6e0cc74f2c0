// Morphological anti-aliasing, step 2: for each edge, walk to both of its ends, see which way
// the silhouette turns there, and take the share of this pixel that the line between the ends
// cuts off. r, g: top edge (this pixel takes from above, the pixel above takes from this one);
// b, a: left edge (this pixel takes from the left, the left one takes from this one).
layout(location = 0) out vec4 frag_weights;
layout(binding = 0) uniform sampler2D edges;
layout(location = 0) uniform vec4 params;  // search steps

vec2 edge_at(ivec2 p) {
  ivec2 size = textureSize(edges, 0);
  if (any(lessThan(p, ivec2(0))) || any(greaterThanEqual(p, size))) return vec2(0.0);
  return texelFetch(edges, p, 0).rg;
}

// Signed area over [a, a + 1] under the line from (t0, h0) to (t1, h1), split by sign.
vec2 segment_area(float a, float t0, float h0, float t1, float h1) {
  float lo = max(a, t0), hi = min(a + 1.0, t1);
  if (hi <= lo || t1 <= t0) return vec2(0.0);
  float k = (h1 - h0) / (t1 - t0);
  float area = (hi - lo) * (h0 + k * (lo - t0) + h0 + k * (hi - t0)) * 0.5;
  return vec2(max(area, 0.0), max(-area, 0.0));
}

// Area shares (positive side, negative side) of the pixel `d1` steps from the line's start.
vec2 line_area(float d1, float d2, float h_start, float h_end) {
  float len = d1 + d2 + 1.0;
  if (h_start != 0.0 && h_end != 0.0) {
    return segment_area(d1, 0.0, h_start, len * 0.5, 0.0) + segment_area(d1, len * 0.5, 0.0, len, h_end);
  }
  if (h_start != 0.0) return segment_area(d1, 0.0, h_start, len, 0.0);
  if (h_end != 0.0) return segment_area(d1, 0.0, 0.0, len, h_end);
  return vec2(0.0);
}

// Which way the silhouette turns at an end: the crossing edge on the positive or the negative
// side. A crossing edge that runs on past the next pixel is the side of a corner, not a step,
// and is left sharp.
float crossing(float positive, float positive_beyond, float negative, float negative_beyond) {
  bool up = positive > 0.5 && positive_beyond < 0.5;
  bool down = negative > 0.5 && negative_beyond < 0.5;
  if (up && !down) return 0.5;
  if (down && !up) return -0.5;
  return 0.0;
}

void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  vec2 e = edge_at(p);
  frag_weights = vec4(0.0);
  if (e.x + e.y == 0.0) return;
  int steps = int(params.x);
  if (e.y > 0.5) {
    // A horizontal edge along the top: + is the row above.
    int d1 = 0, d2 = 0;
    while (d1 < steps && edge_at(p - ivec2(d1 + 1, 0)).y > 0.5) ++d1;
    while (d2 < steps && edge_at(p + ivec2(d2 + 1, 0)).y > 0.5) ++d2;
    ivec2 start = p - ivec2(d1, 0), end = p + ivec2(d2 + 1, 0);
    float h_start = crossing(edge_at(start + ivec2(0, 1)).x, edge_at(start + ivec2(0, 2)).x, edge_at(start).x,
                             edge_at(start - ivec2(0, 1)).x);
    float h_end = crossing(edge_at(end + ivec2(0, 1)).x, edge_at(end + ivec2(0, 2)).x, edge_at(end).x,
                           edge_at(end - ivec2(0, 1)).x);
    vec2 area = line_area(float(d1), float(d2), h_start, h_end);
    frag_weights.rg = vec2(area.y, area.x);
  }
  if (e.x > 0.5) {
    // A vertical edge on the left: + is the column on the left; walk down (start) and up.
    int d1 = 0, d2 = 0;
    while (d1 < steps && edge_at(p - ivec2(0, d1 + 1)).x > 0.5) ++d1;
    while (d2 < steps && edge_at(p + ivec2(0, d2 + 1)).x > 0.5) ++d2;
    ivec2 start = p - ivec2(0, d1 + 1), end = p + ivec2(0, d2);
    float h_start = crossing(edge_at(start - ivec2(1, 0)).y, edge_at(start - ivec2(2, 0)).y, edge_at(start).y,
                             edge_at(start + ivec2(1, 0)).y);
    float h_end = crossing(edge_at(end - ivec2(1, 0)).y, edge_at(end - ivec2(2, 0)).y, edge_at(end).y,
                           edge_at(end + ivec2(1, 0)).y);
    vec2 area = line_area(float(d1), float(d2), h_start, h_end);
    frag_weights.ba = vec2(area.y, area.x);
  }
}
