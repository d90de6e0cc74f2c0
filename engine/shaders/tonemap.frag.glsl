// HDR scene colour to the display: colour grading, then the tone curve, then sRGB.
in vec2 v_uv;
layout(location = 0) out vec4 frag_color;

layout(binding = 0) uniform sampler2D hdr_color;
// The largest level of the bloom chain, blended in here to save a full-size pass.
layout(binding = 1) uniform sampler2D bloom_texture;
layout(location = 3) uniform vec4 bloom_params;  // weight (0: no bloom), 1 energy-conserving, scale x, y

// Compiled per variant: BLOOM, GRADING, ENCODE_SRGB and TONEMAP (0 none, 1 Reinhard, 2 AgX) are
// defined by the renderer, so a software rasteriser runs only the steps the camera uses.
#ifndef TONEMAP
#define TONEMAP 0
#endif
layout(std140, binding = 4) uniform Grading {
  vec4 grading_global;      // exposure (linear factor), post saturation, tonemapping, encode sRGB
  // Per section: saturation, then contrast and gamma folded into one power and a factor (gain
  // included): pow(c, y) * z.
  vec4 grading_shadows;
  vec4 grading_midtones;
  vec4 grading_highlights;
  vec4 grading_lift;        // shadows, midtones, highlights lift
};

float luminance(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }

vec3 grade_section(vec3 c, vec4 p, float lift) {
  float l = luminance(c);
  c = max(mix(vec3(l), c, p.x), vec3(0.0));
  return pow(c, vec3(p.y)) * p.z + lift;  // contrast about mid grey, gamma and gain
}

vec3 agx_contrast(vec3 x) {
  vec3 x2 = x * x;
  vec3 x4 = x2 * x2;
  return 15.5 * x4 * x2 - 40.14 * x4 * x + 31.96 * x4 - 6.868 * x2 * x + 0.4298 * x2 + 0.1191 * x - 0.00232;
}

// AgX: rolls saturated highlights towards white instead of clipping their hue.
vec3 agx(vec3 c) {
  const mat3 inset = mat3(0.842479062253094, 0.0423282422610123, 0.0423756549057051,
                          0.0784335999999992, 0.878468636469772, 0.0784336,
                          0.0792237451477643, 0.0791661274605434, 0.879142973793104);
  const mat3 outset = mat3(1.19687900512017, -0.0528968517574562, -0.0529716355144438,
                           -0.0980208811401368, 1.15190312990417, -0.0980434501171241,
                           -0.0990297440797205, -0.0989611768448433, 1.15107367264116);
  const float min_ev = -12.47393;
  const float max_ev = 4.026069;
  c = inset * max(c, vec3(1e-10));
  c = clamp(log2(c), min_ev, max_ev);
  c = (c - min_ev) / (max_ev - min_ev);
  c = agx_contrast(c);
  c = outset * c;
  return pow(clamp(c, 0.0, 1.0), vec3(2.2));  // display-encoded to linear
}

vec3 to_srgb(vec3 c) {
  return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}

vec3 with_bloom(vec3 c) {
  // A tent from four bilinear taps half a texel off the centre.
  vec2 h = bloom_params.zw * 0.5 / vec2(textureSize(bloom_texture, 0));
  vec3 b = (texture(bloom_texture, v_uv + h).rgb + texture(bloom_texture, v_uv - h).rgb +
            texture(bloom_texture, v_uv + vec2(h.x, -h.y)).rgb + texture(bloom_texture, v_uv + vec2(-h.x, h.y)).rgb) * 0.25;
  return bloom_params.y > 0.5 ? mix(c, b, bloom_params.x) : c + b * bloom_params.x;
}

void main() {
  // The image is the target's size: a fetch, cheaper than a filtered sample on a software rasteriser.
  vec3 c = texelFetch(hdr_color, ivec2(gl_FragCoord.xy), 0).rgb;
#ifdef BLOOM
  c = with_bloom(c);
#endif
  c *= grading_global.x;
#ifdef GRADING
  float l = luminance(c);
  float w_shadows = 1.0 - smoothstep(0.0, 0.3, l);
  float w_highlights = smoothstep(0.5, 1.5, l);
  float w_midtones = max(1.0 - w_shadows - w_highlights, 0.0);
  c = grade_section(c, grading_shadows, grading_lift.x) * w_shadows +
      grade_section(c, grading_midtones, grading_lift.y) * w_midtones +
      grade_section(c, grading_highlights, grading_lift.z) * w_highlights;
#endif
#if TONEMAP == 1
  c = c / (1.0 + c);
#elif TONEMAP == 2
  c = agx(c);
#endif
  c = clamp(mix(vec3(luminance(c)), c, grading_global.y), 0.0, 1.0);
#ifdef ENCODE_SRGB
  c = to_srgb(c);
#endif
  frag_color = vec4(c, 1.0);
}
