// Keeps of each screen tile's lights those that reach what the depth prepass laid down there:
// the box around the tile's piece of view between its nearest and farthest opaque depth.
// Surfaces drawn after the prepass lie in front of that depth, so they get the lights that
// reach anything from the near plane to the farthest depth.
layout(local_size_x = 8, local_size_y = 4) in;

struct PointLightData {
  vec4 position_range;
  vec4 color;
};
layout(std140, binding = 2) uniform PointLights { PointLightData point_lights[1024]; };
layout(std430, binding = 1) readonly buffer ListedLights { uint listed[]; };
layout(std430, binding = 3) writeonly buffer OpaqueLights { uint opaque_lights[]; };
layout(std430, binding = 6) writeonly buffer FrontLights { uint front_lights[]; };
layout(binding = 0) uniform sampler2D scene_depth;  // reversed: 1 near, 0 far

layout(location = 0) uniform mat4 view;
// x / -z = (ndc + shift) / scale per axis: (scale x, shift x, scale y, shift y).
layout(location = 1) uniform vec4 axis_terms;
// View distance of a depth d: x / (d + y).
layout(location = 2) uniform vec2 depth_terms;
layout(location = 3) uniform uvec4 sizes;  // width, height, tiles across, tiles up

const uint TILE = 16u;

float view_distance(float depth) { return depth_terms.x / (depth + depth_terms.y); }

vec2 ratios(uint from, uint to, uint pixels, float scale, float shift) {
  vec2 ndc = vec2(float(from), float(to)) / float(pixels) * 2.0 - 1.0;
  return (ndc + shift) / scale;
}

// Squared distance from `c` to the box around the tile's rays between two view distances.
float distance2_to_piece(vec3 c, vec2 rx, vec2 ry, float near_d, float far_d) {
  vec2 x = vec2(min(rx.x * near_d, rx.x * far_d), max(rx.y * near_d, rx.y * far_d));
  vec2 y = vec2(min(ry.x * near_d, ry.x * far_d), max(ry.y * near_d, ry.y * far_d));
  vec3 lo = vec3(x.x, y.x, -far_d), hi = vec3(x.y, y.y, -near_d);
  vec3 d = max(max(lo - c, c - hi), vec3(0.0));
  return dot(d, d);
}

void main() {
  uvec2 tile = gl_GlobalInvocationID.xy;
  if (tile.x >= sizes.z || tile.y >= sizes.w) return;
  uint cell = (tile.y * sizes.z + tile.x) * 2u;
  uint first = listed[cell];
  uint count = listed[cell + 1u];
  opaque_lights[cell] = first;
  front_lights[cell] = first;
  uvec2 lo = tile * TILE;
  uvec2 hi = min(lo + TILE, sizes.xy);
  // Reversed depth: the nearest surface has the largest value. An empty tile reads nothing.
  float nearest = 0.0, farthest = 1.0;
  uint rows_end = count > 0u ? hi.y : lo.y;
  for (uint y = lo.y; y < rows_end; ++y) {
    for (uint x = lo.x; x < hi.x; ++x) {
      float d = texelFetch(scene_depth, ivec2(x, y), 0).r;
      nearest = max(nearest, d);
      farthest = min(farthest, d);
    }
  }
  // A little slack for the main pass's positions, which another vertex stage computes.
  float near_d = view_distance(nearest) * 0.999, far_d = view_distance(farthest) * 1.001;
  float near_plane = view_distance(1.0);
  vec2 rx = ratios(lo.x, hi.x, sizes.x, axis_terms.x, axis_terms.y);
  vec2 ry = ratios(lo.y, hi.y, sizes.y, axis_terms.z, axis_terms.w);
  uint opaque = 0u, front = 0u;
  for (uint k = 0u; k < count; ++k) {
    uint i = listed[first + k];
    vec4 sphere = point_lights[i].position_range;
    vec3 c = (view * vec4(sphere.xyz, 1.0)).xyz;
    float r2 = sphere.w * sphere.w;
    if (distance2_to_piece(c, rx, ry, near_d, far_d) <= r2) opaque_lights[first + opaque++] = i;
    if (distance2_to_piece(c, rx, ry, near_plane, far_d) <= r2) front_lights[first + front++] = i;
  }
  opaque_lights[cell + 1u] = opaque;
  front_lights[cell + 1u] = front;
}
