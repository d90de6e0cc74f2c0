// The one UI shader: rounded boxes with per-side borders, gradients from a ramp texture, box
// shadows, images and glyphs, all as signed distances over instanced quads.
#include "render/gl/ui_shader.hpp"

namespace engine::render::gl {

// A quad's data stays in a storage buffer; only its index crosses from the vertex to the fragment
// stage, so a software rasteriser sets up one flat value per triangle instead of eleven vec4s.
const char* ui_quads_block() {
  return R"glsl(
struct UiQuad {
  vec4 rect, radii, border, clip, color, extra;
  vec4 border_left, border_right, border_top, border_bottom;
  vec4 params;
};
layout(std430, binding = 5) readonly restrict buffer UiQuads { UiQuad quads[]; };
)glsl";
}

const char* ui_vertex_shader() {
  return R"glsl(
uniform vec2 u_target;
uniform uint u_first;

out vec2 v_pixel;
flat out uint v_quad;

void main() {
  uint quad = u_first + uint(gl_InstanceID);
  vec4 rect = quads[quad].rect;
  vec2 corner = vec2(gl_VertexID & 1, gl_VertexID >> 1);
  // One pixel of margin leaves room for the anti-aliased edge, except for glyphs, which map texels.
  float margin = quads[quad].params.x == 5.0 ? 0.0 : 1.0;
  vec2 pixel = rect.xy - margin + corner * (rect.zw + 2.0 * margin);
  v_pixel = pixel;
  v_quad = quad;
  gl_Position = vec4(pixel.x / u_target.x * 2.0 - 1.0, 1.0 - pixel.y / u_target.y * 2.0, 0.0, 1.0);
}
)glsl";
}

const char* ui_fragment_shader() {
  return R"glsl(
in vec2 v_pixel;
flat in uint v_quad;
vec4 v_rect, v_radii, v_border, v_clip, v_color, v_extra, v_params;
vec4 v_border_left, v_border_right, v_border_top, v_border_bottom;

uniform sampler2D u_textures[8];
uniform sampler2D u_ramps;
uniform float u_ramp_rows;
uniform bool u_encode_srgb;

out vec4 o_color;

// Distance to a box centred at 0 with corner radii (top-left, top-right, bottom-right, bottom-left), y down.
float rounded_box(vec2 p, vec2 half_size, vec4 r) {
  float radius = p.x > 0.0 ? (p.y > 0.0 ? r.z : r.y) : (p.y > 0.0 ? r.w : r.x);
  vec2 q = abs(p) - half_size + radius;
  return min(max(q.x, q.y), 0.0) + length(max(q, 0.0)) - radius;
}

// The quad's texture. A loop over the slots, not a switch: a software rasteriser runs every
// case of a switch for each pixel, but a loop only as far as the block's highest slot, and
// its counter indexes the array uniformly, as GLSL requires.
vec4 sample_slot(int slot, vec2 uv) {
  vec4 result = vec4(0.0);
  int k = 0;
  do {
    if (k == slot) result = texture(u_textures[k], uv);
  } while (++k <= slot);
  return result;
}

vec2 slot_size(int slot) {
  vec2 result = vec2(1.0);
  int k = 0;
  do {
    if (k == slot) result = vec2(textureSize(u_textures[k], 0));
  } while (++k <= slot);
  return result;
}

float coverage(float distance) { return clamp(0.5 - distance, 0.0, 1.0); }

float erf_approx(float x) {
  float a = 0.147;
  float x2 = x * x;
  return sign(x) * sqrt(1.0 - exp(-x2 * (1.2732395 + a * x2) / (1.0 + a * x2)));
}

vec4 ramp(float t) {
  float u = clamp(t, 0.0, 1.0) * (255.0 / 256.0) + 0.5 / 256.0;
  return texture(u_ramps, vec2(u, (v_params.y + 0.5) / u_ramp_rows));
}

vec3 encode(vec3 c) {
  return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c));
}

// Every kind's steps run for each pixel on a software rasteriser (an if only masks them), so
// the costly ones (the texture, the ramp, the distances, the sRGB curve) run once, on inputs
// chosen by the kind.
void main() {
  v_clip = quads[v_quad].clip;
  if (v_pixel.x < v_clip.x || v_pixel.y < v_clip.y || v_pixel.x >= v_clip.z || v_pixel.y >= v_clip.w) discard;
  v_rect = quads[v_quad].rect;
  v_radii = quads[v_quad].radii;
  v_border = quads[v_quad].border;
  v_color = quads[v_quad].color;
  v_extra = quads[v_quad].extra;
  v_params = quads[v_quad].params;
  v_border_left = quads[v_quad].border_left;
  v_border_right = quads[v_quad].border_right;
  v_border_top = quads[v_quad].border_top;
  v_border_bottom = quads[v_quad].border_bottom;
  int kind = int(v_params.x + 0.5);
  int slot = int(v_params.z + 0.5);
  bool glyph = kind == 5, shadow_kind = kind == 3;
  vec2 half_size = v_rect.zw * 0.5;
  vec2 local = v_pixel - v_rect.xy;
  vec2 centred = local - half_size;

  // Glyphs map atlas pixels, images their uv rectangle.
  vec2 uv = v_extra.xy + clamp(local / v_rect.zw, 0.0, 1.0) * v_extra.zw;
  if (glyph) uv /= slot_size(slot);
  vec4 texel = sample_slot(slot, uv);
  vec4 ramped = ramp(kind == 1 ? dot(centred, v_extra.xy) / v_extra.z + 0.5 : length((local - v_extra.xy) / v_extra.zw));

  // A shadow's box (x, y, width, height) rides in the border field.
  vec4 box = v_border;
  float spread = v_extra.z, sigma = v_extra.w;
  // The box itself (for a shadow, the casting box it never darkens).
  float outer = coverage(shadow_kind ? rounded_box(v_pixel - (box.xy + box.zw * 0.5), box.zw * 0.5, v_radii)
                                     : rounded_box(centred, half_size, v_radii));
  vec4 b = v_border;  // left, right, top, bottom
  bool bordered = kind == 0 && b.x + b.y + b.z + b.w > 0.0;
  vec2 inner_min = vec2(b.x, b.z), inner_max = v_rect.zw - vec2(b.y, b.w);
  vec4 inner_radii = max(v_radii - vec4(max(b.x, b.z), max(b.y, b.z), max(b.y, b.w), max(b.x, b.w)), 0.0);
  vec4 shadow_radii = vec4(greaterThan(v_radii, vec4(0.0))) * max(v_radii + spread, 0.0);
  // The second distance: to the shadow's blurred box, or to the inside of the border.
  float d = shadow_kind ? rounded_box(v_pixel - (box.xy + box.zw * 0.5 + v_extra.xy), max(box.zw * 0.5 + spread, 0.0), shadow_radii)
                        : rounded_box(local - (inner_min + inner_max) * 0.5, max((inner_max - inner_min) * 0.5, 0.0), inner_radii);

  vec4 color = v_color;
  float alpha = outer;
  if (glyph) {
    alpha = texel.r;
  } else if (shadow_kind) {
    // A Gaussian-blurred rounded box, never drawn over the box that casts it.
    float shadow = sigma > 0.0 ? 0.5 * (1.0 - erf_approx(d / (sigma * 1.4142136))) : coverage(d);
    alpha = shadow * (1.0 - outer);
  } else if (kind == 1 || kind == 2) {
    color = ramped;
  } else if (kind == 4) {
    color = texel * v_color;
  }
  vec4 sum = vec4(0.0);
  if (bordered) {
    float inner = coverage(d);
    if (inner_max.x <= inner_min.x || inner_max.y <= inner_min.y) inner = 0.0;
    // The side whose border the pixel is deepest in, relative to its width, owns it.
    vec4 depth = vec4(local.x, v_rect.z - local.x, local.y, v_rect.w - local.y) / max(b, vec4(1e-4));
    depth = mix(vec4(1e9), depth, vec4(greaterThan(b, vec4(0.0))));
    vec4 side = v_border_left;
    float best = depth.x;
    if (depth.y < best) { best = depth.y; side = v_border_right; }
    if (depth.z < best) { best = depth.z; side = v_border_top; }
    if (depth.w < best) { side = v_border_bottom; }
    float ring = outer * (1.0 - inner);
    // Premultiplied: the fill inside, the border around it.
    vec4 fill = vec4(v_color.rgb * v_color.a, v_color.a) * outer * inner;
    vec4 edge = vec4(side.rgb * side.a, side.a) * ring;
    sum = fill + edge;
  }
  float a = bordered ? sum.a : color.a * alpha;
  vec3 straight = bordered ? sum.rgb / max(sum.a, 1e-5) : color.rgb;
  vec3 rgb = u_encode_srgb ? encode(straight) : straight;
  o_color = bordered && !u_encode_srgb ? sum : vec4(rgb * a, a);
}
)glsl";
}

}  // namespace engine::render::gl
