layout(location = 0) in vec3 a_position;
layout(location = 7) in mat4 i_model;

layout(location = 0) uniform mat4 light_view_projection;

void main() {
  gl_Position = light_view_projection * (i_model * vec4(a_position, 1.0));
}
