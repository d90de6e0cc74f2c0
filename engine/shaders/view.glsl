// Per-view data shared by every stage. Must match ViewBlock in render/gl/gpu_layout.hpp.
layout(std140, binding = 0) uniform View {
  mat4 view;
  mat4 view_projection;
  vec4 camera_position;   // xyz, w: exposure
  vec4 sun_direction;     // xyz: direction the light travels, w: 1 with shadows
  vec4 sun_color;         // rgb: colour times lux
  vec4 ambient_color;     // rgb: colour times brightness
  vec4 fog_color;         // rgb, a: 1 when fog is on
  vec4 fog_sun;           // rgb: glow colour, a: glow alpha
  vec4 fog_params;        // start, end, exponent
  mat4 cascade_matrices[4];
  vec4 cascade_far;       // far bound of each cascade (view distance)
  vec4 cascade_texel;     // world size of one texel of each cascade
  vec4 shadow_params;     // depth bias, normal bias, cascade count, filter (0 hardware, 1 Gaussian)
  vec4 view_misc;         // point light count, shadow map size, light tiles across and up
  vec4 cascade_near;      // near bound of each cascade: from there to the previous far it overlaps
};
