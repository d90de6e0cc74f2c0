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
#ifdef MOTION
// The post-processing motion prepass: where each vertex is now and was last frame.
#include "post_view.glsl"
layout(std430, binding = 4) readonly buffer PreviousModels { mat4 previous_models[]; };
layout(location = 2) uniform uint first_instance;
out vec4 v_current;
out vec4 v_previous;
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
#ifdef MOTION
  v_current = post_view_projection * (i_model * local);
  v_previous = post_previous_view_projection * (previous_models[first_instance + uint(gl_InstanceID)] * local);
#endif
#ifdef MASKED
  v_uv = a_uv;
  v_color = a_color;
#endif
}
