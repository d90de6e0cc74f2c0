// The frame: shadow cascades, the HDR main pass, tone mapping and the overlay passes.
#include "render/cascades.hpp"
#include "render/gl/gl_renderer.hpp"
#include "render/gl/post_chain.hpp"

#include "engine/log.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <numbers>

namespace engine::render::gl {

namespace {

// How much larger than its slice a cached cascade is fitted: a tenth costs a tenth of the
// shadow resolution and keeps a cascade for many frames of a turning camera.
constexpr float cascade_slack = 0.1f;

// With near 0.1 and far 100, a point 0.1 away gets depth 1 and one 100 away gets 0. So the camera
// passes clear depth to 0 and keep the greater value, while the shadow maps keep the usual order:
// cleared to 1, the smaller value wins.
glm::mat4 reversed_projection(const Perspective& p, float aspect) {
  // Swapping near and far maps near to depth 1 and far to 0.
  return glm::perspectiveRH_ZO(p.fov_y, aspect, p.far, p.near);
}

// Decides whether a frame without draws may take the one-pixel shortcut in `empty_frame`, which
// never runs the post chain. An effect that can change an empty picture has to be listed here, or
// it is silently dropped on such frames.
bool any_effect(const PostEffects& e) {
  return e.bloom || e.fxaa || e.smaa || e.taa || e.motion_vector_prepass || e.motion_blur || e.sharpening ||
         e.ambient_occlusion || e.contact_shadows;
}

// CPU time of the calling thread only: time spent asleep or blocked does not count, so `cpu_ms`
// can be well below `wall_ms`. 2 s and 500,000,000 ns give 2500 ms.
double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace

// Keeps the colour and depth targets while the size stays the same and rebuilds them otherwise,
// since immutable texture storage cannot be resized. After a rebuild the result tells whether the
// framebuffer is complete.
bool GlRenderer::ensure_targets(std::uint32_t width, std::uint32_t height) {
  if (hdr_framebuffer_ && width == hdr_width_ && height == hdr_height_) return true;
  // The names are 0 on the first call, and GL ignores 0 in its delete calls.
  const GLuint old_textures[] = {hdr_color_, hdr_depth_};
  glDeleteTextures(2, old_textures);
  glDeleteFramebuffers(1, &hdr_framebuffer_);
  glCreateTextures(GL_TEXTURE_2D, 1, &hdr_color_);
  glTextureStorage2D(hdr_color_, 1, GL_RGBA16F, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  glCreateTextures(GL_TEXTURE_2D, 1, &hdr_depth_);
  // Floating point depth is densest near 0, which reversed depth gives to the far distance, where
  // a perspective projection leaves the least precision.
  glTextureStorage2D(hdr_depth_, 1, GL_DEPTH_COMPONENT32F, static_cast<GLsizei>(width),
                     static_cast<GLsizei>(height));
  glCreateFramebuffers(1, &hdr_framebuffer_);
  glNamedFramebufferTexture(hdr_framebuffer_, GL_COLOR_ATTACHMENT0, hdr_color_, 0);
  glNamedFramebufferTexture(hdr_framebuffer_, GL_DEPTH_ATTACHMENT, hdr_depth_, 0);
  hdr_width_ = width;
  hdr_height_ = height;
  return glCheckNamedFramebufferStatus(hdr_framebuffer_, GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Makes two depth arrays of the same shape: the one moving casters are drawn into and the one that
// keeps the still casters between frames. Both are rebuilt when the size setting or the layer
// count changes; the framebuffer and the sampler are made once and kept.
void GlRenderer::ensure_shadow_map(std::uint32_t layers) {
  if (shadow_map_ && shadow_map_size_ == settings_.shadow_map_size && shadow_map_layers_ == layers) return;
  glDeleteTextures(1, &shadow_map_);
  if (!shadow_framebuffer_) glCreateFramebuffers(1, &shadow_framebuffer_);
  if (!shadow_sampler_) {
    glCreateSamplers(1, &shadow_sampler_);
    glSamplerParameteri(shadow_sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(shadow_sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(shadow_sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(shadow_sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The comparison is set on the sampler and not on the texture, so `copy_still_depth` can read
    // plain depth from the same kind of map by binding no sampler.
    glSamplerParameteri(shadow_sampler_, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glSamplerParameteri(shadow_sampler_, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  }
  shadow_map_size_ = settings_.shadow_map_size;
  glCreateTextures(GL_TEXTURE_2D_ARRAY, 1, &shadow_map_);
  const auto size = static_cast<GLsizei>(shadow_map_size_);
  // As many layers as cascades: maps of 4096 texels take 64 MB a layer.
  shadow_map_layers_ = layers;
  const auto depth = static_cast<GLsizei>(layers);
  glTextureStorage3D(shadow_map_, 1, GL_DEPTH_COMPONENT32F, size, size, depth);
  glDeleteTextures(1, &still_shadow_map_);
  glCreateTextures(GL_TEXTURE_2D_ARRAY, 1, &still_shadow_map_);
  glTextureStorage3D(still_shadow_map_, 1, GL_DEPTH_COMPONENT32F, size, size, depth);
  // The new storage has undefined contents, so each cascade must be drawn again before its depth
  // may be reused.
  for (StillShadow& s : still_shadows_) s.valid = false;
}

// Fits cascades for the first sun only and spreads them into parallel arrays, one entry per
// cascade in the same order. The count stays 0 without a sun or with its shadows off, and the
// later passes take that as no shadows. It has to run before `kept_still_hashes`, `build_batches`,
// `upload_view` and `shadow_pass`, which read these arrays.
void GlRenderer::fit_shadow_cascades(const Frame& frame, float aspect) {
  cascade_count_ = 0;
  cascade_matrices_.clear();
  cascade_near_.clear();
  cascade_far_.clear();
  cascade_texel_.clear();
  if (frame.suns.empty() || !frame.suns.front().light.shadows_enabled) {
    // Otherwise `cascades_` lives on as input to the next fit; cleared, a sun that returns later
    // starts from a fresh one.
    cascades_.clear();
    return;
  }
  const SunLight& sun = frame.suns.front();
  // Cascades are fitted loose; with the cache they are kept while they hold their slice, so the
  // still casters' depth survives a turning camera. Without it every frame is fitted afresh.
  const bool cache = settings_.shadow_cache;
  // The old cascades are passed as a view of the very vector being assigned. That works because
  // the call finishes before the assignment replaces them.
  cascades_ = fit_cascades(frame.camera, aspect, sun.direction, sun.light.cascades, settings_.shadow_map_size,
                           max_cascades, cascade_slack,
                           cache ? std::span<const Cascade>(cascades_) : std::span<const Cascade>());
  // At least one layer, since texture storage with no layers is an error.
  ensure_shadow_map(static_cast<std::uint32_t>(std::max<std::size_t>(cascades_.size(), 1)));
  cascade_count_ = static_cast<std::uint32_t>(cascades_.size());
  for (const Cascade& c : cascades_) {
    cascade_matrices_.push_back(c.view_projection);
    cascade_near_.push_back(c.near_bound);
    cascade_far_.push_back(c.far_bound);
    cascade_texel_.push_back(c.texel_size);
  }
}

// Fills the view block, the point lights and the light tiles, and keeps the matrices for later:
// `depth_prepass` uses `view_projection_`, `cull_lights_by_depth` uses `view_` and
// `drawn_projection_`. `projection` must be the one the vertices are drawn with, jitter included,
// so that depth, tiles and shading agree.
void GlRenderer::upload_view(const Frame& frame, const glm::mat4& view, const glm::mat4& projection,
                             std::uint32_t width, std::uint32_t height) {
  const Camera& cam = frame.camera;
  ViewBlock v{};
  v.view = view;
  v.view_projection = projection * view;
  view_projection_ = v.view_projection;
  view_ = view;
  drawn_projection_ = projection;
  // The last column of the camera's world matrix is its position; the exposure factor travels in
  // w.
  v.camera_position = glm::vec4(glm::vec3(cam.world[3]), exposure_from_ev100(cam.exposure_ev100));
  // Stands when the frame has no sun: a valid direction, w 0 for no shadows, and a sun colour left
  // at zero by the initialisation above. With a sun, w is 1 only if cascades were fitted.
  v.sun_direction = {0.0f, -1.0f, 0.0f, 0.0f};
  if (!frame.suns.empty()) {
    const SunLight& sun = frame.suns.front();
    v.sun_direction = glm::vec4(glm::normalize(sun.direction), cascade_count_ > 0 ? 1.0f : 0.0f);
    v.sun_color = glm::vec4(glm::vec3(sun.light.color.to_vec4()) * sun.light.illuminance, 0.0f);
    for (std::uint32_t i = 0; i < cascade_count_; ++i) {
      v.cascade_matrices[i] = cascade_matrices_[i];
      v.cascade_near[static_cast<int>(i)] = cascade_near_[i];
      v.cascade_far[static_cast<int>(i)] = cascade_far_[i];
      v.cascade_texel[static_cast<int>(i)] = cascade_texel_[i];
    }
    v.shadow_params = {sun.light.shadow_depth_bias, sun.light.shadow_normal_bias,
                       static_cast<float>(cascade_count_),
                       cam.shadow_filter == ShadowFilter::Gaussian ? 1.0f : 0.0f};
  }
  v.ambient_color = glm::vec4(glm::vec3(frame.ambient.color.to_vec4()) * frame.ambient.brightness, 0.0f);
  // Without fog these fields stay zero, the w of `fog_color` included; with fog that w is 1.
  if (cam.fog) {
    const DistanceFog& f = *cam.fog;
    v.fog_color = glm::vec4(f.color.r, f.color.g, f.color.b, 1.0f);
    v.fog_sun = f.directional_light_color.to_vec4();
    v.fog_params = {f.start, f.end, f.directional_light_exponent, 0.0f};
  }
  // Lights beyond the limit are dropped in list order, not by distance or brightness.
  const std::size_t lights = std::min(frame.point_lights.size(), max_point_lights);
  if (lights < frame.point_lights.size()) {
    warn_once(0xF0000001, fmt::format("{} point lights in a frame; only {} are drawn",
                                      frame.point_lights.size(), lights));
  }
  std::vector<PointLightGpu>& gpu_lights = point_lights_gpu_;
  // Always the full array, because the first upload below sends all of it. Entries past `lights`
  // may hold values from earlier frames; the count in `view_misc` marks where the valid ones end.
  gpu_lights.resize(max_point_lights);
  light_spheres_.resize(lights);
  // Spreads a light's total output over the 4 pi steradians of a sphere: an intensity of 1000
  // becomes about 79.6 per steradian.
  constexpr float inv_four_pi = 1.0f / (4.0f * std::numbers::pi_v<float>);
  for (std::size_t i = 0; i < lights; ++i) {
    const PlacedPointLight& p = frame.point_lights[i];
    // A range of zero or below would give a sphere with no size, so it is raised to a small
    // positive one. The GPU light and the tile sphere share this value, so both have the same
    // reach.
    const float range = std::max(p.light.range, 1e-3f);
    gpu_lights[i].position_range = glm::vec4(p.position, range);
    gpu_lights[i].color =
        glm::vec4(glm::vec3(p.light.color.to_vec4()) * p.light.intensity * inv_four_pi, 0.0f);
    light_spheres_[i] = {p.position, range};
  }
  // Before `view_misc` is filled, which takes the tile counts from the result.
  build_light_tiles(view, projection, cam.projection.near, width, height, light_spheres_, light_tiles_);
  v.view_misc = {static_cast<float>(lights), static_cast<float>(shadow_map_size_),
                 static_cast<float>(light_tiles_.tiles_x), static_cast<float>(light_tiles_.tiles_y)};
  view_buffer_.upload(&v, sizeof v);
  // The whole array the first time: a uniform block must be backed to its declared size. Then
  // only the lights drawn, as the shaders read no others.
  const std::size_t whole = gpu_lights.size() * sizeof(PointLightGpu);
  point_light_buffer_.upload(gpu_lights.data(), point_light_buffer_.capacity() < whole
                                                    ? whole
                                                    : std::max<std::size_t>(lights, 1) * sizeof(PointLightGpu));
  light_grid_buffer_.upload(light_tiles_.data.data(), light_tiles_.data.size() * sizeof(std::uint32_t));
}

// Draws one group and returns its vertex count, elements times instances: 36 indices drawn 10
// times count as 360. The caller must have the program in use already. `shadow` means depth only:
// normals, tangents and the front face are then left alone, so a caller that culls faces has to
// set the winding itself.
std::uint64_t GlRenderer::draw_group(const DrawGroup& group, bool shadow) {
  const GpuMesh& mesh = meshes_.at(group.mesh);
  glBindVertexArray(mesh.vao.id());
  // The vertex array belongs to the mesh, but the instances belong to the frame, so the buffer is
  // attached at each draw. The offset stays 0 because the base instance of the draw call picks the
  // group's range.
  glVertexArrayVertexBuffer(mesh.vao.id(), location::instance_model, instance_buffer_.id(), 0,
                            sizeof(InstanceGpu));
  // Constant values for the attributes this mesh does not have.
  if (!shadow || group.masked) {
    // With an attribute array off, GL feeds the current value to every vertex. That value is not
    // part of the vertex array and another mesh may have changed it, so it is set again here.
    if (!mesh.has_uv) glVertexAttrib2f(location::uv0, 0.0f, 0.0f);
    if (!mesh.has_colors) glVertexAttrib4f(location::color, 1.0f, 1.0f, 1.0f, 1.0f);
  }
  if (!shadow) {
    if (!mesh.has_normals) glVertexAttrib3f(location::normal, 0.0f, 1.0f, 0.0f);
    if (!mesh.has_tangents) glVertexAttrib4f(location::tangent, 1.0f, 0.0f, 0.0f, 1.0f);
    glUniform1ui(location::mesh_flags_uniform, mesh.has_tangents ? 1u : 0u);
    // A mirroring transform reverses the winding on screen; without the switch, culling would drop
    // the visible faces and keep the hidden ones.
    glFrontFace(group.mirrored ? GL_CW : GL_CCW);
  }
  // Counts indices for an indexed mesh and vertices otherwise.
  const auto count = static_cast<GLsizei>(mesh.element_count);
  const auto instances = static_cast<GLsizei>(group.instance_count);
  if (mesh.indexed) {
    glDrawElementsInstancedBaseInstance(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr, instances,
                                        group.first_instance);
  } else {
    glDrawArraysInstancedBaseInstance(GL_TRIANGLES, 0, count, instances, group.first_instance);
  }
  return std::uint64_t{mesh.element_count} * group.instance_count;
}

// Draws caster groups into the depth layer that `shadow_pass` has attached, adding to the shadow
// counters.
void GlRenderer::draw_casters(const std::vector<DrawGroup>& groups, const glm::mat4& light_matrix,
                              FrameStats& stats) {
  // Starts at 0 on each call, so the matrix is always set: a uniform stays with its program, and
  // the program may still hold the matrix of another cascade.
  GLuint current = 0;
  for (const DrawGroup& g : groups) {
    const GLuint program = depth_program(g.skinned, g.masked);
    if (program != current) {
      glUseProgram(program);
      glUniformMatrix4fv(location::light_matrix_uniform, 1, GL_FALSE, &light_matrix[0][0]);
      current = program;
    }
    if (g.masked) bind_mask(*gpu_material(g.material));
    stats.shadow_vertices += draw_group(g, true);
    ++stats.shadow_draw_calls;
  }
}

// Fills the attached layer of the shadow map with the same layer of the still map, by a triangle
// over the whole viewport. It relies on `shadow_pass` for the attachment, the viewport and enabled
// depth writes.
void GlRenderer::copy_still_depth(std::uint32_t layer) {
  // glCopyImageSubData would make the driver wait for every queued frame that samples the map.
  glUseProgram(shadow_copy_program_.id());
  glUniform1i(location::still_layer_uniform, static_cast<GLint>(layer));
  glBindTextureUnit(0, still_shadow_map_);
  glBindSampler(0, 0);  // the texture's own state: no depth comparison
  // Every texel must be replaced whatever the layer held before, which also saves a clear.
  // Disabling the depth test instead would not do, as GL then writes no depth at all.
  glDepthFunc(GL_ALWAYS);
  glBindVertexArray(empty_vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  // The moving casters drawn next need the normal test again.
  glDepthFunc(GL_LESS);
}

// Tells `build_batches` which cascades still have usable depth: the cache is on, the map is valid
// and its matrix is exactly this frame's. The test has to match the one in `shadow_pass`, because
// still groups left out on this promise cannot be drawn there.
std::array<std::optional<std::uint64_t>, max_cascades> GlRenderer::kept_still_hashes() const {
  std::array<std::optional<std::uint64_t>, max_cascades> kept{};
  if (!settings_.shadow_cache) return kept;
  for (std::uint32_t i = 0; i < cascade_count_; ++i) {
    const StillShadow& still = still_shadows_[i];
    if (still.valid && still.light_matrix == cascade_matrices_[i]) kept[i] = still.casters;
  }
  return kept;
}

// Draws each cascade's still casters, then its moving ones. Without the cache both go straight
// into `shadow_map_`. With it, still casters go into `still_shadow_map_`, and only when the light
// matrix or their hash has changed; if anything moves, that depth is copied to `shadow_map_` and
// the movers are drawn on top.
void GlRenderer::shadow_pass(FrameStats& stats) {
  // Set before the early return too, because `ensure_shadow_map` may have replaced the texture
  // since the last frame.
  sampled_shadow_map_ = shadow_map_;
  if (cascade_count_ == 0) return;
  glBindFramebuffer(GL_FRAMEBUFFER, shadow_framebuffer_);
  glViewport(0, 0, static_cast<GLsizei>(shadow_map_size_), static_cast<GLsizei>(shadow_map_size_));
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  // Both sides of a surface cast, which is also why `draw_group` need not care about mirrored
  // groups here.
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  const bool cache = settings_.shadow_cache;
  bool any_moving = false;
  // Asked over all cascades together, since the main pass samples a single array. With movers in
  // cascade 0 of 4 only, cascades 1 to 3 are copied as well, or their layers in `shadow_map_`
  // would be out of date.
  for (std::uint32_t i = 0; i < cascade_count_; ++i) any_moving |= !batches_.shadow_moving[i].empty();
  const auto attach = [&](GLuint map, std::uint32_t layer) {
    glNamedFramebufferTextureLayer(shadow_framebuffer_, GL_DEPTH_ATTACHMENT, map, 0,
                                   static_cast<GLint>(layer));
  };
  for (std::uint32_t i = 0; i < cascade_count_; ++i) {
    StillShadow& still = still_shadows_[i];
    const bool kept = cache && still.valid && still.light_matrix == cascade_matrices_[i] &&
                      still.casters == batches_.shadow_still_hash[i];
    // If the two tests disagreed, the map would be cleared and redrawn from an empty list, and the
    // still shadows would vanish.
    assert((kept || !batches_.shadow_still_kept[i]) && "still groups left out for a map that is redrawn");
    if (!kept) {
      attach(cache ? still_shadow_map_ : shadow_map_, i);
      glClearDepth(1.0);
      glClear(GL_DEPTH_BUFFER_BIT);
      draw_casters(batches_.shadow[i], cascade_matrices_[i], stats);
      ++stats.shadow_cascades_drawn;
      // With the cache off this marks the entry invalid, so turning the cache on later starts with
      // a redraw instead of trusting a map that was not kept up.
      still = {cache, cascade_matrices_[i], batches_.shadow_still_hash[i]};
      if (cache) keep_still_casters(i, batches_.shadow[i]);
    }
    if (cache) {
      // Nothing moves in any cascade, so the still map is sampled directly and needs no copy.
      if (!any_moving) continue;
      // The moving casters go over a copy, so the still depth stays clean for the next frame.
      attach(shadow_map_, i);
      copy_still_depth(i);
    }
    draw_casters(batches_.shadow_moving[i], cascade_matrices_[i], stats);
  }
  if (cache && !any_moving) sampled_shadow_map_ = still_shadow_map_;
  // The colour clear of the main pass obeys this mask too.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Lays down the depth of the opaque groups whose material takes part, so that the main pass shades
// only what is visible. It uses the framebuffer, viewport and greater-than test that `main_pass`
// has set, and the same matrix as the view block, since the main pass compares against these
// depths.
void GlRenderer::depth_prepass(FrameStats& stats) {
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  GLuint current = 0;
  for (const DrawGroup& g : batches_.opaque) {
    const GpuMaterial* m = gpu_material(g.material);
    if (!m->in_depth_prepass()) continue;
    // The unmasked program cuts no holes, so a material that discards pixels must be kept out by
    // `in_depth_prepass`; its holes would otherwise hide what is behind them.
    const GLuint program = depth_program(g.skinned, false);
    if (program != current) {
      glUseProgram(program);
      glUniformMatrix4fv(location::light_matrix_uniform, 1, GL_FALSE, &view_projection_[0][0]);
      current = program;
    }
    // The main pass's culling, or the faces it drops would hide what lies behind them.
    const StandardMaterial& s = m->base;
    if (s.double_sided || s.cull_mode == CullMode::None) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
      glCullFace(s.cull_mode == CullMode::Front ? GL_FRONT : GL_BACK);
    }
    // `draw_group` does not set the winding for depth-only draws, yet culling is in use here.
    glFrontFace(g.mirrored ? GL_CW : GL_CCW);
    stats.prepass_vertices += draw_group(g, true);
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// The part of `bind_material` that a cut-out shadow needs: the uniforms and the base colour image.
// A missing image falls back to white, as it does in the main pass.
void GlRenderer::bind_mask(const GpuMaterial& m) {
  glBindBufferBase(GL_UNIFORM_BUFFER, binding::material, m.uniforms.id());
  const GpuTexture* t = m.base.base_color_texture ? texture(*m.base.base_color_texture) : nullptr;
  if (!t) t = &white_texture_;
  glBindTextureUnit(binding::base_color, t->texture);
  glBindSampler(binding::base_color, t->sampler);
}

// Gives each unit either the material's own image or a fallback, so no image of the previous
// material stays bound. Culling is set here as well, so it changes with the material and not with
// the group.
void GlRenderer::bind_material(const GpuMaterial& m) {
  glBindBufferBase(GL_UNIFORM_BUFFER, binding::material, m.uniforms.id());
  auto bind = [&](unsigned unit, const std::optional<Handle<Image>>& h, const GpuTexture& fallback) {
    const GpuTexture* t = h ? texture(*h) : nullptr;
    if (!t) t = &fallback;
    glBindTextureUnit(unit, t->texture);
    glBindSampler(unit, t->sampler);
  };
  const StandardMaterial& s = m.base;
  bind(binding::base_color, s.base_color_texture, white_texture_);
  bind(binding::emissive, s.emissive_texture, white_texture_);
  bind(binding::metallic_roughness, s.metallic_roughness_texture, white_texture_);
  bind(binding::normal_map, s.normal_map_texture, white_texture_);
  bind(binding::occlusion, s.occlusion_texture, white_texture_);
  if (m.extension) {
    if (m.extension_uniforms.id())
      glBindBufferBase(GL_UNIFORM_BUFFER, binding::extension, m.extension_uniforms.id());
    for (std::size_t i = 0; i < m.arrays.size(); ++i) {
      const GpuTexture* t = m.arrays[i] ? texture(*m.arrays[i]) : nullptr;
      // A plain 2D image cannot serve an array sampler, so it counts as missing and the fallback
      // array takes its place.
      if (t && !t->array) t = nullptr;
      bind(binding::ext_array0 + static_cast<unsigned>(i), t ? m.arrays[i] : std::nullopt, fallback_array_);
    }
  }
  if (s.double_sided || s.cull_mode == CullMode::None) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(s.cull_mode == CullMode::Front ? GL_FRONT : GL_BACK);
  }
}

// Shades the frame into the HDR target in a fixed order: clear, depth prepass, light culling from
// that depth, post-processing masks, opaque groups, then transparent ones. Each step reads depth
// left by those before it.
void GlRenderer::main_pass(const Frame& frame, FrameStats& stats) {
  glBindFramebuffer(GL_FRAMEBUFFER, hdr_framebuffer_);
  glViewport(0, 0, static_cast<GLsizei>(hdr_width_), static_cast<GLsizei>(hdr_height_));
  glDisable(GL_FRAMEBUFFER_SRGB);
  const Color c = frame.camera.clear_color;
  const float clear[4] = {c.r, c.g, c.b, 1.0f};
  glClearNamedFramebufferfv(hdr_framebuffer_, GL_COLOR, 0, clear);
  // Reversed depth: 0 is the far end.
  const float far_depth = 0.0f;
  glClearNamedFramebufferfv(hdr_framebuffer_, GL_DEPTH, 0, &far_depth);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_GREATER);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindBufferBase(GL_UNIFORM_BUFFER, binding::view, view_buffer_.id());
  glBindBufferBase(GL_UNIFORM_BUFFER, binding::point_lights, point_light_buffer_.id());
  glBindTextureUnit(binding::shadow_map, sampled_shadow_map_);
  glBindSampler(binding::shadow_map, shadow_sampler_);
  if (!shadow_map_) {
    // The shadow sampler must still see a depth array; make a small one.
    ensure_shadow_map(1);
    glBindTextureUnit(binding::shadow_map, shadow_map_);
  }

  GLuint current_program = 0;
  const GpuMaterial* current_material = nullptr;
  // Binds a group's program and material only when they differ from the last ones, and leaves the
  // material in `current_material` for the loops below. Code between two calls must not rebind
  // either, or a needed bind would be skipped.
  auto prepare = [&](const DrawGroup& g) -> bool {
    const GpuMaterial* m =
        &(g.material.kind == 0 ? materials_ : extension_materials_).at(g.material.id);
    const GLuint program = program_for(*m, g.skinned);
    if (program != current_program) {
      glUseProgram(program);
      current_program = program;
    }
    if (m != current_material) {
      bind_material(*m);
      current_material = m;
    }
    return true;
  };
  const bool prepass = settings_.depth_prepass;
  if (prepass) depth_prepass(stats);
  // After the prepass, whose depth it samples. When it does not apply, both grids are the one
  // built on the CPU.
  cull_lights_by_depth();
  // Starts at 0 so that the first group always binds: the light culling may have put the listed
  // grid on this same slot.
  GLuint bound_grid = 0;
  auto bind_grid = [&](GLuint grid) {
    if (grid != bound_grid) glBindBufferBase(GL_SHADER_STORAGE_BUFFER, binding::light_grid, bound_grid = grid);
  };
  // Post-processing masks from the depth just laid down, before anything is shaded.
  if (post_->before_shading()) {
    glBindFramebuffer(GL_FRAMEBUFFER, hdr_framebuffer_);
    glViewport(0, 0, static_cast<GLsizei>(hdr_width_), static_cast<GLsizei>(hdr_height_));
    glEnable(GL_DEPTH_TEST);
  }
  for (const DrawGroup& g : batches_.opaque) {
    prepare(g);
    // Prepassed surfaces are in the depth buffer already: each pixel is shaded once. The others
    // test and write depth as they come, so any order of the two stays correct.
    const bool predrawn = prepass && current_material->in_depth_prepass();
    // The opaque grid is narrowed to the prepass depth. A surface that was not predrawn can lie in
    // front of that depth, so it takes the other grid.
    bind_grid(predrawn ? opaque_grid_ : front_grid_);
    // A predrawn surface meets its own depth: with 0.4 stored, its fragment at 0.4 has to pass,
    // which a strict test would refuse, while a hidden one at 0.3 still fails.
    glDepthFunc(predrawn ? GL_GEQUAL : GL_GREATER);
    glDepthMask(predrawn ? GL_FALSE : GL_TRUE);
    stats.main_vertices += draw_group(g, false);
    ++stats.draw_calls;
    stats.instances += g.instance_count;
  }
  // The last opaque group may have left the other comparison set and depth writes off.
  glDepthFunc(GL_GREATER);
  glDepthMask(GL_TRUE);
  if (!batches_.transparent.empty()) {
    glEnable(GL_BLEND);
    // Colours count as already multiplied by alpha. A fragment of 0.5 with alpha 0 adds 0.5 to the
    // picture, and with alpha 1 it replaces it, so one setting serves both blended and added
    // draws.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent surfaces are tested against the opaque depth but must not hide one another;
    // their back to front order comes from `build_batches`.
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    bind_grid(front_grid_);
    for (const DrawGroup& g : batches_.transparent) {
      prepare(g);
      // Reversed depth: a positive bias moves towards the camera.
      glPolygonOffset(0.0f, current_material->base.depth_bias);
      stats.main_vertices += draw_group(g, false);
      ++stats.draw_calls;
      stats.instances += g.instance_count;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Has to be on when the pass ends: depth clears obey the mask, and `main_pass` clears before
    // it sets it.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  // A mirrored last group would otherwise leave clockwise winding for whatever is drawn next.
  glFrontFace(GL_CCW);
}

// Called back from the post chain's `before_main`, with programs the chain supplies; the target
// and depth state are the chain's as well. The vertices are counted in a member, which `render`
// resets beforehand and adds to the stats after the main pass.
void GlRenderer::draw_prepass_geometry(GLuint rigid, GLuint skinned, GLint first_instance_location) {
  glBindBufferBase(GL_UNIFORM_BUFFER, binding::view, view_buffer_.id());
  GLuint current = 0;
  for (const DrawGroup& g : batches_.opaque) {
    const GpuMaterial* m = gpu_material(g.material);
    // The opaque list also holds mask groups, which are left out here.
    if (!m || m->base.alpha_mode != AlphaMode::Opaque) continue;
    const GLuint program = g.skinned ? skinned : rigid;
    if (program != current) glUseProgram(current = program);
    // gl_InstanceID counts from 0 whatever the base instance is, so a shader that looks up
    // instances by index needs the group's start separately.
    glUniform1ui(first_instance_location, g.first_instance);
    motion_prepass_vertices_ += draw_group(g, true);
  }
}

// Packs the camera's grading for the tone mapping shader; `empty_frame` also uses the result to
// tell whether its cached colour still holds.
GradingBlock GlRenderer::grading_block(const Camera& camera, bool srgb_target) const {
  const ColorGrading& g = camera.grading;
  // Contrast about mid grey, then gamma, then gain: pow(pow(c / 0.18, contrast) * 0.18, 1 / gamma)
  // * gain is one power of c and a factor.
  auto section = [](const ColorGradingSection& s) {
    const float inverse_gamma = 1.0f / std::max(s.gamma, 1e-3f);
    // With contrast 1.2, gamma 1 and gain 1 the power is 1.2 and the factor 0.18^-0.2, about
    // 1.409, so 0.18 maps back to 0.18. The floor on gamma avoids a division by zero.
    return glm::vec4(s.saturation, s.contrast * inverse_gamma,
                     std::pow(0.18f, (1.0f - s.contrast) * inverse_gamma) * s.gain, 0.0f);
  };
  // Zeroed first, as `empty_frame` compares whole blocks byte by byte.
  GradingBlock block{};
  // Exposure is in stops, so 1 doubles the light. The last value is 1 when the target does not
  // encode sRGB itself.
  block.global = {std::exp2(g.exposure), g.post_saturation, static_cast<float>(camera.tonemapping),
                  srgb_target ? 0.0f : 1.0f};
  block.shadows = section(g.shadows);
  block.midtones = section(g.midtones);
  block.highlights = section(g.highlights);
  block.lift = {g.shadows.lift, g.midtones.lift, g.highlights.lift, 0.0f};
  return block;
}

// Picks the shader variant for this camera and target, compiling it on first use. If that fails,
// the plain program takes over.
GLuint GlRenderer::tonemap_program(const Camera& camera, bool srgb_target, bool bloom) {
  const ColorGrading& g = camera.grading;
  const auto neutral = [](const ColorGradingSection& s) {
    return s.saturation == 1.0f && s.contrast == 1.0f && s.gamma == 1.0f && s.gain == 1.0f && s.lift == 0.0f;
  };
  const bool grading = !(neutral(g.shadows) && neutral(g.midtones) && neutral(g.highlights));
  const auto curve = static_cast<std::uint32_t>(camera.tonemapping);
  // The curve has the two lowest bits to itself, so its value must stay below 4 or it would run
  // into the bloom flag. Curve 1 with bloom on a target without sRGB encoding gives 1 + 4 + 16 =
  // 21.
  const std::uint32_t key = curve | (bloom ? 4u : 0u) | (grading ? 8u : 0u) | (srgb_target ? 0u : 16u);
  Program& program = tonemap_programs_[key];
  if (!program) {
    const std::string defines = fmt::format("#define TONEMAP {}\n{}{}{}", curve, bloom ? "#define BLOOM\n" : "",
                                            grading ? "#define GRADING\n" : "",
                                            srgb_target ? "" : "#define ENCODE_SRGB\n");
    std::string error;
    ++variants_compiled_;
    program = Program(compile_program("tonemap variant", engine_shader("fullscreen.vert.glsl"),
                                      engine_shader("tonemap.frag.glsl"), error, defines));
    if (!program) {
      warn_once(0xF0000006, fmt::format("tone mapping variant failed, the plain one is used: {}", error));
      return tonemap_program_.id();
    }
  }
  return program.id();
}

// Tone maps `source` into the target, then runs the overlays on top. Returns the sum of the
// milliseconds the overlays report, which `render` adds to `prepare_ms`.
double GlRenderer::tonemap_pass(const Camera& camera, const OverlayTarget& target, bool overlays,
                                GLuint source) {
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glViewport(0, 0, static_cast<GLsizei>(target.width), static_cast<GLsizei>(target.height));
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  // Encoding must happen exactly once: by the framebuffer here, or in the shader variant chosen
  // from the same flag.
  if (target.srgb_framebuffer)
    glEnable(GL_FRAMEBUFFER_SRGB);
  else
    glDisable(GL_FRAMEBUFFER_SRGB);
  const GradingBlock block = grading_block(camera, target.srgb_framebuffer);
  grading_buffer_.upload(&block, sizeof block);
  glBindBufferBase(GL_UNIFORM_BUFFER, binding::grading, grading_buffer_.id());
  const GLuint program = tonemap_program(camera, target.srgb_framebuffer, post_->tonemap_bloom());
  glUseProgram(program);
  post_->bind_tonemap_inputs(program);
  glBindTextureUnit(0, source);
  glBindSampler(0, hdr_sampler_);
  // The triangle takes no vertex attributes, but a core profile still refuses to draw without a
  // vertex array bound.
  glBindVertexArray(empty_vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  double overlays_prepare_ms = 0.0;
  if (overlays)
    for (auto& [id, pass] : overlays_) overlays_prepare_ms += pass(target);
  glDisable(GL_FRAMEBUFFER_SRGB);
  return overlays_prepare_ms;
}

// Shortcut for a frame with no draws and no effects: every pixel would get the same colour, so one
// pixel is tone mapped, read back and used to clear the whole target. The result is cached per
// kind of target until the clear colour or the grading changes.
void GlRenderer::empty_frame(const Frame& frame, const OverlayTarget& target) {
  if (!flat_framebuffer_) {
    glCreateTextures(GL_TEXTURE_2D, 1, &flat_hdr_);
    glTextureStorage2D(flat_hdr_, 1, GL_RGBA16F, 1, 1);
    glCreateFramebuffers(1, &flat_framebuffer_);
    glNamedFramebufferTexture(flat_framebuffer_, GL_COLOR_ATTACHMENT0, flat_hdr_, 0);
    // The order matches `kind` below: 0 for an sRGB target, 1 for a plain one.
    const GLenum formats[] = {GL_SRGB8_ALPHA8, GL_RGBA8};
    for (int i = 0; i < 2; ++i) {
      glCreateTextures(GL_TEXTURE_2D, 1, &flat_outputs_[i]);
      glTextureStorage2D(flat_outputs_[i], 1, formats[i], 1, 1);
      glCreateFramebuffers(1, &flat_output_framebuffers_[i]);
      glNamedFramebufferTexture(flat_output_framebuffers_[i], GL_COLOR_ATTACHMENT0, flat_outputs_[i], 0);
    }
  }
  const Color c = frame.camera.clear_color;
  const glm::vec3 clear(c.r, c.g, c.b);
  const int kind = target.srgb_framebuffer ? 0 : 1;
  const GradingBlock grading = grading_block(frame.camera, target.srgb_framebuffer);
  FlatColor& flat = flat_colors_[static_cast<std::size_t>(kind)];
  // The grading block includes the tone mapping curve, so a change of curve also renews the pixel.
  if (!flat.valid || flat.clear != clear || std::memcmp(&flat.grading, &grading, sizeof grading) != 0) {
    const float hdr[4] = {c.r, c.g, c.b, 1.0f};
    glClearNamedFramebufferfv(flat_framebuffer_, GL_COLOR, 0, hdr);
    // Overlays are off for this pixel, so the cache holds the background alone; they are drawn
    // over the clear below.
    const OverlayTarget pixel{flat_output_framebuffers_[static_cast<std::size_t>(kind)], 1, 1,
                              target.srgb_framebuffer};
    (void)tonemap_pass(frame.camera, pixel, false, flat_hdr_);
    // Makes the CPU wait for the GPU, which is why it runs only when the cached colour is out of
    // date.
    glGetTextureImage(flat_outputs_[static_cast<std::size_t>(kind)], 0, GL_RGBA, GL_UNSIGNED_BYTE, 4,
                      flat.bytes.data());
    flat.valid = true;
    flat.clear = clear;
    flat.grading = grading;
  }
  // The bytes as they are: no sRGB encoding on the way in.
  glDisable(GL_FRAMEBUFFER_SRGB);
  const float value[4] = {flat.bytes[0] / 255.0f, flat.bytes[1] / 255.0f, flat.bytes[2] / 255.0f,
                          flat.bytes[3] / 255.0f};
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glViewport(0, 0, static_cast<GLsizei>(target.width), static_cast<GLsizei>(target.height));
  // glClear obeys both the colour mask and the scissor box, so state left by earlier drawing could
  // keep parts of the target from being cleared.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(value[0], value[1], value[2], value[3]);
  glClear(GL_COLOR_BUFFER_BIT);
  if (frame.overlays)
    for (auto& [id, pass] : overlays_) pass(target);
  glDisable(GL_FRAMEBUFFER_SRGB);
}

// Draws one frame, synchronously on the calling thread. When there is nothing to draw into it
// returns early, with only the stats gathered so far.
FrameStats GlRenderer::render(const RenderStores& assets, const Frame& frame) {
  const auto start = std::chrono::steady_clock::now();
  const double cpu_start = thread_cpu_ms();
  FrameStats stats;
  context_.make_current();
  // Before the target is looked up, since a target image may be uploaded by this very call.
  sync(assets);
  stats.upload_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

  OverlayTarget target;
  if (frame.target) {
    const GpuTexture* t = texture(*frame.target);
    if (!t || !t->render_target) {
      warn_once(0xF0000002, "frame target is not an uploaded render-target image; nothing drawn");
      return stats;
    }
    // A target image is encoded by its sRGB framebuffer; the window below is marked as plain, so
    // there the shader encodes.
    target = {t->framebuffer, t->width, t->height, true};
  } else if (!context_.offscreen()) {
    const glm::uvec2 size = context_.surface_size();
    target = {0, size.x, size.y, false};
  } else {
    warn_once(0xF0000003, "an offscreen frame needs a target image; nothing drawn");
    return stats;
  }
  // Also keeps a zero height out of the aspect division and zero sizes out of the texture storage.
  if (target.width == 0 || target.height == 0) return stats;  // minimised
  if (frame.draws.empty() && !any_effect(frame.camera.post)) {
    empty_frame(frame, target);
    glBindVertexArray(0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    stats.wall_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    stats.cpu_ms = thread_cpu_ms() - cpu_start;
    return stats;
  }
  const float aspect = static_cast<float>(target.width) / static_cast<float>(target.height);
  const glm::mat4 view = glm::inverse(frame.camera.world);
  const glm::mat4 projection = reversed_projection(frame.camera.projection, aspect);
  // Without jitter, unlike `drawn_projection` below; `build_batches` receives both.
  const glm::mat4 view_projection = projection * view;
  if (!ensure_targets(target.width, target.height)) {
    warn_once(0xF0000004, "HDR target incomplete; nothing drawn");
    return stats;
  }

  const auto prepare_start = std::chrono::steady_clock::now();
  fit_shadow_cascades(frame, aspect);
  PostView post_view{&frame.camera.post, post_target_key(frame.target), target.width, target.height, view,
                     projection};
  // Only the prepass fills the depth before shading, so without it the post chain is given none.
  if (settings_.depth_prepass) post_view.scene_depth = hdr_depth_;
  if (!frame.suns.empty()) {
    post_view.to_sun = -glm::normalize(frame.suns.front().direction);
    post_view.sun_contact_shadows = frame.suns.front().light.contact_shadows_enabled;
  }
  // Has to come before the batches and the view block are made, as both use the projection it
  // returns.
  const glm::mat4 drawn_projection = post_->begin(post_view);
  frame_fog_ = frame.camera.fog.has_value();
  frame_shadows_ = cascade_count_ > 0;
  frame_occlusion_ = post_->ambient_occlusion();
  frame_contact_shadows_ = post_->contact_shadows();
  // After the cascades are fitted: the casters are culled against this frame's matrices, and the
  // kept hashes are matched to them.
  build_batches(frame, view, view_projection, cascade_matrices_, *this, batches_, drawn_projection * view,
                kept_still_hashes());
  for (std::uint32_t i = 0; i < batches_.skipped; ++i) {
    warn_once(0xF0000005, "draws with unknown meshes or materials are skipped");
  }
  stats.culled = batches_.culled;
  upload_view(frame, view, drawn_projection, target.width, target.height);
  stats.prepare_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - prepare_start).count();
  // Before `shadow_pass`, because each pass from there on reads its instances out of this buffer.
  instance_buffer_.upload(batches_.instances.data(), batches_.instances.size() * sizeof(InstanceGpu));
  // One matrix at least, so that the binding is never empty.
  const glm::mat4 identity(1.0f);
  if (batches_.joints.empty())
    joint_buffer_.upload(&identity, sizeof identity);
  else
    joint_buffer_.upload(batches_.joints.data(), batches_.joints.size() * sizeof(glm::mat4));
  glBindBufferBase(GL_SHADER_STORAGE_BUFFER, binding::joints, joint_buffer_.id());
  motion_prepass_vertices_ = 0;
  shadow_pass(stats);
  post_->before_main(frame, batches_, [this](GLuint rigid, GLuint skinned, GLint first_instance) {
    draw_prepass_geometry(rigid, skinned, first_instance);
  });
  main_pass(frame, stats);
  stats.prepass_vertices += motion_prepass_vertices_;
  // The image to tone map, which the post chain may have replaced with one of its own.
  const GLuint image = post_->after_main(hdr_color_);
  stats.prepare_ms += tonemap_pass(frame.camera, target, frame.overlays, image);
  // Nothing stays bound, so GL calls made between frames do not alter the renderer's objects by
  // accident.
  glBindVertexArray(0);
  glUseProgram(0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  stats.wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  stats.cpu_ms = thread_cpu_ms() - cpu_start;
  return stats;
}

}  // namespace engine::render::gl
