layout(location = 0) in vec3 a_position;
layout(location = 7) in mat4 i_model;
layout(location = 12) in vec4 i_normal1;  // w: first joint matrix
layout(location = 13) in vec4 i_normal2;  // w: joint matrix count

layout(location = 0) uniform mat4 light_view_projection;
// The depth prepass must land exactly where the main pass does.
invariant gl_Position;

#ifdef SKINNED
#include "skinning.glsl"
#endif
#ifdef MASKED
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
out vec2 v_uv;
out vec4 v_color;
#endif

void main() {
  vec4 local = vec4(a_position, 1.0);
#ifdef SKINNED
  local = skin_matrix(i_normal1.w, i_normal2.w) * local;
#endif
  gl_Position = light_view_projection * (i_model * local);
#ifdef MASKED
  v_uv = a_uv;
  v_color = a_color;
#endif
}
