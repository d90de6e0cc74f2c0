// Depth (and with MOTION the motion) of the opaque geometry before the main pass.
#include "view.glsl"
#include "post_view.glsl"

layout(location = 0) in vec3 a_position;
layout(location = 7) in mat4 i_model;
layout(location = 12) in vec4 i_normal1;  // w: first joint matrix
layout(location = 13) in vec4 i_normal2;  // w: joint matrix count

#ifdef SKINNED
#include "skinning.glsl"
#endif

#ifdef MOTION
layout(std430, binding = 4) readonly buffer PreviousModels { mat4 previous_models[]; };
layout(location = 2) uniform uint first_instance;

out vec4 v_current;
out vec4 v_previous;
#endif

void main() {
  vec4 local = vec4(a_position, 1.0);
#ifdef SKINNED
  local = skin_matrix(i_normal1.w, i_normal2.w) * local;
#endif
  vec4 world = i_model * local;
  gl_Position = view_projection * world;
#ifdef MOTION
  v_current = post_view_projection * world;
  v_previous = post_previous_view_projection * (previous_models[first_instance + uint(gl_InstanceID)] * local);
#endif
}
