// Shadow casters write depth only; a mask material's cut-out parts cast no shadow.
#ifdef MASKED
#include "material_block.glsl"
layout(binding = 0) uniform sampler2D base_color_texture;
in vec2 v_uv;
in vec4 v_color;

void main() {
  float alpha = material_base_color.a * v_color.a * texture(base_color_texture, material_uv(v_uv)).a;
  if (alpha < material_pbr.w) discard;
}
#else
void main() {}
#endif
