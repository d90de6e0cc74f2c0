// Per-frame data of the post-processing passes. Must match PostBlock in render/gl/post_chain.hpp.
layout(std140, binding = 6) uniform PostView {
  mat4 post_projection;           // as the main pass drew (jittered under TAA)
  mat4 post_inverse_projection;
  mat4 post_view_projection;      // without jitter
  mat4 post_previous_view_projection;
  vec4 post_size;                 // width, height, 1 / width, 1 / height
  vec4 post_sun_view;             // xyz: towards the sun in view space
  vec4 post_jitter;               // xy: this frame's jitter in uv
  mat4 post_reprojection;         // this frame's clip space to the previous frame's, without jitter
};

// View-space position of a depth-buffer sample (reversed depth, 0..1).
vec3 post_view_position(vec2 uv, float depth) {
  vec4 p = post_inverse_projection * vec4(uv * 2.0 - 1.0, depth, 1.0);
  return p.xyz / p.w;
}

// A reversible squash of HDR colour into 0..1, so filters made for display colours behave.
vec3 post_compress(vec3 c) { return c / (1.0 + max(c.r, max(c.g, c.b))); }
vec3 post_expand(vec3 c) { return c / max(1.0 - max(c.r, max(c.g, c.b)), 1e-4); }
float post_luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
