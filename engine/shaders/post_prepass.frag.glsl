// Motion in uv units: where the surface is now minus where it was. Depth only without MOTION.
#ifdef MOTION
in vec4 v_current;
in vec4 v_previous;
layout(location = 0) out vec2 frag_motion;
#endif

void main() {
#ifdef MOTION
  frag_motion = (v_current.xy / v_current.w - v_previous.xy / v_previous.w) * 0.5;
#endif
}
