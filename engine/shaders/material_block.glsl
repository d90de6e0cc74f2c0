// The standard material's uniform block. Must match MaterialBlock in render/gl/gpu_layout.hpp.
layout(std140, binding = 1) uniform Material {
  vec4 material_base_color;
  vec4 material_emissive;
  vec4 material_pbr;      // perceptual roughness, metallic, reflectance, alpha cutoff
  vec4 material_uv_row0;  // uv transform rows
  vec4 material_uv_row1;
  uvec4 material_flags;   // x: texture bits, y: alpha mode, z: option bits
  vec4 material_clearcoat; // x: strength, y: perceptual roughness
};

vec2 material_uv(vec2 uv) {
  vec3 uvw = vec3(uv, 1.0);
  return vec2(dot(material_uv_row0.xyz, uvw), dot(material_uv_row1.xyz, uvw));
}
