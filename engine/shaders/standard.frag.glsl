#include "standard_lib.glsl"

void main() {
  frag_color = standard_shade(standard_input());
}
