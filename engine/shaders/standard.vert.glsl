#include "view.glsl"

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 a_tangent;
layout(location = 7) in mat4 i_model;       // 7..10
layout(location = 11) in vec4 i_normal0;    // w: receives shadows
layout(location = 12) in vec4 i_normal1;    // w: first joint matrix
layout(location = 13) in vec4 i_normal2;    // w: joint matrix count

invariant gl_Position;  // equal to the depth prepass's
out vec3 v_world_position;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_tangent;
flat out float v_receives_shadows;

#ifdef SKINNED
#include "skinning.glsl"
#endif

void main() {
  vec4 local = vec4(a_position, 1.0);
  vec3 normal = a_normal;
  vec3 tangent = a_tangent.xyz;
#ifdef SKINNED
  // Rigid joints: the palette's upper 3x3 turns normals and tangents too.
  mat4 skin = skin_matrix(i_normal1.w, i_normal2.w);
  local = skin * local;
  normal = mat3(skin) * normal;
  tangent = mat3(skin) * tangent;
#endif
  vec4 world = i_model * local;
  mat3 normal_matrix = mat3(i_normal0.xyz, i_normal1.xyz, i_normal2.xyz);
  v_world_position = world.xyz;
  v_normal = normal_matrix * normal;
  v_tangent = vec4(mat3(i_model) * tangent, a_tangent.w);
  v_uv = a_uv;
  v_color = a_color;
  v_receives_shadows = i_normal0.w;
  gl_Position = view_projection * world;
}
