// One layer of the still casters' kept depth, written into the frame's shadow map. A draw, not a
// copy: the driver runs it after the frames still sampling that map instead of waiting for them.
layout(binding = 0) uniform sampler2DArray still_depth;
layout(location = 0) uniform int layer;

void main() { gl_FragDepth = texelFetch(still_depth, ivec3(gl_FragCoord.xy, layer), 0).r; }
