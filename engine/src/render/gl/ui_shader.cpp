// The one UI shader: rounded boxes with per-side borders, gradients from a ramp texture, box
// shadows, images and glyphs, all as signed distances over instanced quads.
#include "render/gl/ui_shader.hpp"

namespace engine::render::gl {

// A quad's data stays in a storage buffer; only its index crosses from the vertex to the fragment
// stage, so a software rasteriser sets up one flat value per triangle instead of eleven vec4s.
const char* ui_quads_block() {
  // Eleven vec4s of 16 bytes give a std430 stride of 176 bytes with no padding, so the code that
  // fills the buffer must keep this order. rect is x, y, width, height, while clip is two corners.
  // params holds the kind in x, the ramp row in y and the texture slot in z. border holds the
  // widths left, right, top, bottom, except for a shadow (kind 3), where it is the rect of the
  // casting box. What extra means also depends on the kind.
  return R"glsl(
struct UiQuad {
  vec4 rect, radii, border, clip, color, extra;
  vec4 border_left, border_right, border_top, border_bottom;
  vec4 params;
};
layout(std430, binding = 5) readonly restrict buffer UiQuads { UiQuad quads[]; };
)glsl";
}

// Needs no vertex attributes: gl_VertexID 0 to 3 gives the corners (0,0), (1,0), (0,1), (1,1), the
// order of a triangle strip. u_first is added because gl_InstanceID starts at 0 in each draw, so a
// batch that begins further into the buffer would otherwise read the first quads again.
const char* ui_vertex_shader() {
  // Rects are in pixels with y down, hence the flipped y in gl_Position. For a box at (100, 50) of
  // 200 by 40 on an 800 by 600 target, the margin puts the corners at (99, 49) and (301, 91), and
  // x = 99 becomes -0.7525 in clip space. v_quad must be flat, since integers cannot be
  // interpolated.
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

// main() first copies the quad into globals, because ramp() reads its row from v_params; calling
// it earlier would read an unset value. The clip test keeps the left and top edges and drops the
// right and bottom ones, so adjoining clips share no pixel. The kind then picks the colour: 0 is a
// plain or bordered box, 1 a linear and 2 a radial gradient, 3 a shadow, 5 a glyph, and other
// values an image. The output is premultiplied, so blending must not multiply by alpha again.
const char* ui_fragment_shader() {
  // coverage() is 0.5 on the outline and runs from 1 to 0 across one pixel. ramp() maps 0 and 1 to
  // the centres of the first and last of 256 texels, so filtering never reaches past the ends. A
  // shadow's spread leaves zero radii at zero, keeping square corners square. With a left border
  // of 2 and a top one of 8, a pixel at (1, 2) has depths 0.5 and 0.25, so the top colour wins; on
  // a tie the earlier side stays. sRGB encoding needs straight colour, so the bordered case
  // divides by alpha first.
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

// Each branch names its sampler with a constant index, as GLSL requires.
vec4 sample_slot(int slot, vec2 uv) {
  switch (slot) {
    case 0: return texture(u_textures[0], uv);
    case 1: return texture(u_textures[1], uv);
    case 2: return texture(u_textures[2], uv);
    case 3: return texture(u_textures[3], uv);
    case 4: return texture(u_textures[4], uv);
    case 5: return texture(u_textures[5], uv);
    case 6: return texture(u_textures[6], uv);
    default: return texture(u_textures[7], uv);
  }
}

vec2 slot_size(int slot) {
  switch (slot) {
    case 0: return vec2(textureSize(u_textures[0], 0));
    case 1: return vec2(textureSize(u_textures[1], 0));
    case 2: return vec2(textureSize(u_textures[2], 0));
    case 3: return vec2(textureSize(u_textures[3], 0));
    case 4: return vec2(textureSize(u_textures[4], 0));
    case 5: return vec2(textureSize(u_textures[5], 0));
    case 6: return vec2(textureSize(u_textures[6], 0));
    default: return vec2(textureSize(u_textures[7], 0));
  }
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

void main() {
  v_rect = quads[v_quad].rect;
  v_radii = quads[v_quad].radii;
  v_border = quads[v_quad].border;
  v_clip = quads[v_quad].clip;
  v_color = quads[v_quad].color;
  v_extra = quads[v_quad].extra;
  v_params = quads[v_quad].params;
  v_border_left = quads[v_quad].border_left;
  v_border_right = quads[v_quad].border_right;
  v_border_top = quads[v_quad].border_top;
  v_border_bottom = quads[v_quad].border_bottom;
  if (v_pixel.x < v_clip.x || v_pixel.y < v_clip.y || v_pixel.x >= v_clip.z || v_pixel.y >= v_clip.w) discard;
  int kind = int(v_params.x + 0.5);
  int slot = int(v_params.z + 0.5);
  vec2 half_size = v_rect.zw * 0.5;
  vec2 local = v_pixel - v_rect.xy;
  vec2 centred = local - half_size;
  vec4 color;
  float alpha;
  if (kind == 5) {
    vec2 uv = (v_extra.xy + clamp(local / v_rect.zw, 0.0, 1.0) * v_extra.zw) / slot_size(slot);
    color = v_color;
    alpha = sample_slot(slot, uv).r;
  } else if (kind == 3) {
    // A Gaussian-blurred rounded box, never drawn over the box that casts it.
    vec4 box = v_border;
    vec2 shadow_centre = box.xy + box.zw * 0.5 + v_extra.xy;
    float spread = v_extra.z, sigma = v_extra.w;
    vec4 radii = vec4(greaterThan(v_radii, vec4(0.0))) * max(v_radii + spread, 0.0);
    float d = rounded_box(v_pixel - shadow_centre, max(box.zw * 0.5 + spread, 0.0), radii);
    float shadow = sigma > 0.0 ? 0.5 * (1.0 - erf_approx(d / (sigma * 1.4142136))) : coverage(d);
    float inside = coverage(rounded_box(v_pixel - (box.xy + box.zw * 0.5), box.zw * 0.5, v_radii));
    color = v_color;
    alpha = shadow * (1.0 - inside);
  } else {
    float outer = coverage(rounded_box(centred, half_size, v_radii));
    if (kind == 0) {
      vec4 b = v_border;  // left, right, top, bottom
      if (b.x + b.y + b.z + b.w > 0.0) {
        vec2 inner_min = vec2(b.x, b.z), inner_max = v_rect.zw - vec2(b.y, b.w);
        vec2 inner_half = max((inner_max - inner_min) * 0.5, 0.0);
        vec4 inner_radii = max(v_radii - vec4(max(b.x, b.z), max(b.y, b.z), max(b.y, b.w), max(b.x, b.w)), 0.0);
        float inner = coverage(rounded_box(local - (inner_min + inner_max) * 0.5, inner_half, inner_radii));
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
        vec4 sum = fill + edge;
        o_color = u_encode_srgb ? vec4(encode(sum.rgb / max(sum.a, 1e-5)) * sum.a, sum.a) : sum;
        return;
      }
      color = v_color;
    } else if (kind == 1) {
      color = ramp(dot(centred, v_extra.xy) / v_extra.z + 0.5);
    } else if (kind == 2) {
      color = ramp(length((local - v_extra.xy) / v_extra.zw));
    } else {
      vec2 uv = v_extra.xy + clamp(local / v_rect.zw, 0.0, 1.0) * v_extra.zw;
      color = sample_slot(slot, uv) * v_color;
    }
    alpha = outer;
  }
  float a = color.a * alpha;
  vec3 rgb = u_encode_srgb ? encode(color.rgb) : color.rgb;
  o_color = vec4(rgb * a, a);
}
)glsl";
}

}  // namespace engine::render::gl
