/*
 * Keeps GPU copies of engine assets and picks the shader programs that draw them. create builds
 * the fixed programs, fallback textures and samplers. After that, sync pulls removed and changed
 * assets from the stores into maps keyed by asset id, and the lookups read those maps. A
 * material's settings, its uploaded textures and the per-frame flags form a variant number, from
 * which a program is compiled on first use and cached. sync also marks cached still shadow maps
 * invalid when something they depend on changes. The constructor makes no GL calls, and init and
 * the destructor make the context current themselves, while the other methods rely on it already
 * being so.
 */
#include "render/gl/gl_renderer.hpp"

#include "engine/log.hpp"
#include "render/gl/post_chain.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace engine::render::gl {

namespace {

std::shared_ptr<spdlog::logger> logger() { return log::get("engine::render"); }

// Packs a warning's identity into one number: kind from bit 56 up, generation from bit 32, index
// in the low bits. Kind 1 for index 5, generation 2 gives 0x0100000200000005, so different kinds
// of warning about one asset do not silence each other.
std::uint64_t warn_key(assets::AssetId id, std::uint64_t kind) {
  return (kind << 56) ^ (std::uint64_t{id.generation} << 32) ^ id.index;
}

}  // namespace

// Software rasterizers filter on the CPU, where anisotropic sampling is very slow, so they get 1
// whatever they report: llvmpipe reporting 16 yields 1. On other renderers a reported 0 is raised
// to 1, the lowest value GL accepts.
float usable_anisotropy(std::string_view gl_renderer, float reported) {
  for (std::string_view software : {"llvmpipe", "softpipe", "Software Rasterizer"})
    if (gl_renderer.find(software) != std::string_view::npos) return 1.0f;
  return std::max(reported, 1.0f);
}

GlRenderer::GlRenderer(GpuContext& context) : context_(context) {}

// Also runs when init fails partway, since create then drops the renderer. GL deletes skip the
// name 0, so the arrays need no check for each object. The context must be current before anything
// is freed, and that includes post_, which is released here.
GlRenderer::~GlRenderer() {
  context_.make_current();
  post_.reset();
  const GLuint framebuffers[] = {hdr_framebuffer_, shadow_framebuffer_, flat_framebuffer_,
                                 flat_output_framebuffers_[0], flat_output_framebuffers_[1]};
  glDeleteFramebuffers(5, framebuffers);
  const GLuint flat_textures[] = {flat_hdr_, flat_outputs_[0], flat_outputs_[1]};
  glDeleteTextures(3, flat_textures);
  const GLuint textures[] = {hdr_color_, hdr_depth_, shadow_map_, still_shadow_map_};
  glDeleteTextures(4, textures);
  const GLuint samplers[] = {hdr_sampler_, shadow_sampler_};
  glDeleteSamplers(2, samplers);
  glDeleteVertexArrays(1, &empty_vao_);
}

// Returns null and leaves the reason in error when init fails. The constructor alone leaves the
// renderer without programs, so this is the way to get a usable one.
std::unique_ptr<GlRenderer> GlRenderer::create(GpuContext& context, std::string& error) {
  auto renderer = std::make_unique<GlRenderer>(context);
  if (!renderer->init(error)) return nullptr;
  return renderer;
}

bool GlRenderer::init(std::string& error) {
  context_.make_current();
  // epoxy encodes the version as major * 10 + minor, so 4.5 is 45, and a 4.3 context reports 43
  // and is printed as 4.3. The direct state access calls used below, such as glCreateVertexArrays,
  // need 4.5.
  if (epoxy_gl_version() < 45) {
    error = fmt::format("OpenGL 4.5 is needed, the context has {}.{}", epoxy_gl_version() / 10,
                        epoxy_gl_version() % 10);
    return false;
  }
  // The limit may be queried only when one of the extensions exists, as the enum is otherwise
  // invalid. Without them max_anisotropy_ keeps its initial value until usable_anisotropy adjusts
  // it.
  if (epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic") ||
      epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic")) {
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &max_anisotropy_);
  }
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  max_anisotropy_ = usable_anisotropy(name ? name : "", max_anisotropy_);
  struct ProgramSource {
    Program* out;
    const char* name;
    const char* vertex;
    const char* fragment;
  };
  // These must compile or startup fails, because later failures lean on them: depth_program falls
  // back to depth_programs_[0] and compile_variant to standard_program_.
  const ProgramSource programs[] = {
      {&standard_program_, "standard", "standard.vert.glsl", "standard.frag.glsl"},
      {&depth_programs_[0], "depth", "depth.vert.glsl", "depth.frag.glsl"},
      {&tonemap_program_, "tonemap", "fullscreen.vert.glsl", "tonemap.frag.glsl"},
      {&shadow_copy_program_, "shadow copy", "fullscreen.vert.glsl", "shadow_copy.frag.glsl"},
  };
  for (const ProgramSource& p : programs) {
    *p.out = Program(compile_program(p.name, engine_shader(p.vertex), engine_shader(p.fragment), error));
    if (!*p.out) return false;
  }
  light_cull_program_ = Program(compile_compute_program("light cull", engine_shader("light_cull.comp.glsl"), error));
  if (!light_cull_program_) return false;
  // The same white pixel is uploaded both as a 2D texture and as a 2D array, since a GLSL array
  // sampler cannot read a plain 2D texture. White leaves a colour unchanged when multiplied.
  Image white = Image::solid(1, 1, Color::white(), ImageFormat::Rgba8Unorm);
  Image white_array = white;
  white_array.dimension = ImageDimension::D2Array;
  if (!upload_image(white, white_texture_, error, 1.0f) ||
      !upload_image(white_array, fallback_array_, error, 1.0f)) {
    return false;
  }
  glCreateVertexArrays(1, &empty_vao_);
  post_ = std::make_unique<PostChain>();
  SamplerSettings clamp;
  clamp.address_u = clamp.address_v = AddressMode::ClampToEdge;
  hdr_sampler_ = make_sampler(clamp, 1.0f);
  // Linear minification reads the base level alone, whatever mipmap filter make_sampler chose, so
  // the sampled texture needs no mip chain.
  glSamplerParameteri(hdr_sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  // Reversed depth (near 1, far 0) for precision over the whole view distance.
  glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
  return true;
}

// The shadow map size is clamped on a copy before it is stored: 100 becomes 256 and 10000 becomes
// 8192. Code reading settings_ may therefore see a different size from the one requested.
void GlRenderer::set_settings(const RendererSettings& settings) {
  RendererSettings s = settings;
  s.shadow_map_size = std::clamp<std::uint32_t>(s.shadow_map_size, 256, 8192);
  settings_ = s;
}

// The insert succeeds for a new key alone, so a condition met every frame logs one line. The
// message plays no part in the comparison.
void GlRenderer::warn_once(std::uint64_t key, const std::string& message) {
  if (warned_.insert(key).second) logger()->warn("{}", message);
}

const GpuTexture* GlRenderer::texture(assets::AssetId image) const {
  auto it = textures_.find(image);
  return it == textures_.end() ? nullptr : &it->second;
}

// The returned id is the one stored with the pass, because the counter moves on after both uses.
// Removal goes by this id and not by position, so removing one pass leaves the other ids valid.
std::uint32_t GlRenderer::add_overlay_pass(OverlayPass pass) {
  overlays_.emplace_back(next_overlay_, std::move(pass));
  return next_overlay_++;
}

void GlRenderer::remove_overlay_pass(std::uint32_t id) {
  std::erase_if(overlays_, [id](const auto& o) { return o.first == id; });
}

// Slots are indexed by mesh index, and indices get reused, so the generation must match too. With
// generation 3 in a slot, a handle of generation 2 gets null. The pointer goes into a vector that
// sync may resize, so do not keep it across a sync.
const GlRenderer::MeshFacts* GlRenderer::mesh_facts(assets::AssetId mesh) const {
  if (mesh.index >= mesh_facts_.size()) return nullptr;
  const MeshFacts& facts = mesh_facts_[mesh.index];
  return facts.uploaded && facts.generation == mesh.generation ? &facts : nullptr;
}

const Aabb* GlRenderer::mesh_bounds(const Handle<Mesh>& mesh) const {
  const MeshFacts* facts = mesh_facts(mesh.id());
  return facts ? &facts->bounds : nullptr;
}

// False also covers a mesh that is not uploaded, so the answer may change after a later sync.
bool GlRenderer::mesh_skinned(const Handle<Mesh>& mesh) const {
  const MeshFacts* facts = mesh_facts(mesh.id());
  return facts && facts->skinned;
}

// Slots are 0 plain, 1 skinned, 2 masked, 3 both. Slot 0 is built by init and the others on first
// request, so the first caster of a new kind pays for a compile.
GLuint GlRenderer::depth_program(bool skinned, bool masked) {
  Program& program = depth_programs_[(skinned ? 1 : 0) + (masked ? 2 : 0)];
  if (!program) {
    std::string error;
    const std::string defines =
        std::string(skinned ? "#define SKINNED\n" : "") + (masked ? "#define MASKED\n" : "");
    ++variants_compiled_;
    program = Program(compile_program("depth variant", engine_shader("depth.vert.glsl"),
                                      engine_shader("depth.frag.glsl"), error, defines));
    if (!program) {
      logger()->error("shadow shader variant failed, its casters use the plain one: {}", error);
      return depth_programs_[0].id();
    }
  }
  return program.id();
}

const GpuMaterial* GlRenderer::gpu_material(const MaterialRef& ref) const { return gpu_material(material_id(ref)); }

// Kind 0 selects the standard materials and any other kind the extension ones. Ids from the two
// stores may coincide, so the kind must travel with the id.
const GpuMaterial* GlRenderer::gpu_material(MaterialId material) const {
  const auto& store = material.kind == 0 ? materials_ : extension_materials_;
  auto it = store.find(material.id);
  return it == store.end() ? nullptr : &it->second;
}

// Empty until sync has seen the material. This is more than a lookup: program_for may compile a
// shader, and the program returned fits the current frame flags.
std::optional<MaterialTraits> GlRenderer::material(const MaterialRef& ref) const {
  const GpuMaterial* m = gpu_material(ref);
  if (!m) return std::nullopt;
  return MaterialTraits{m->base.alpha_mode, m->base.depth_bias, program_for(*m)};
}

namespace {

namespace variant_bit {
// A variant is one 32-bit number: the texture bits lie below bit 5, the alpha mode fills bits 8 to
// 15, and the remaining switches sit around it. A new switch must avoid these ranges, or two
// different variants would share a cached program.
constexpr std::uint32_t unlit = 1u << 5, fog = 1u << 6, shadows = 1u << 7;
constexpr int alpha_shift = 8;
constexpr std::uint32_t alpha_mask = 0xFF;
constexpr std::uint32_t occlusion = 1u << 16, contact_shadows = 1u << 17, clearcoat = 1u << 18;
constexpr std::uint32_t skinned = 1u << 24;
}  // namespace variant_bit

// Turns the number into the preprocessor lines that go into the shader. For example 0x140 has the
// fog bit 0x40 set and alpha mode 1 in the byte above, so it gives FOG and ALPHA_MODE 1.
std::string variant_defines(std::uint32_t variant) {
  std::string d;
  const std::pair<std::uint32_t, const char*> names[] = {
      {texture_bit::base, "HAS_BASE_TEXTURE"},
      {texture_bit::emissive, "HAS_EMISSIVE_TEXTURE"},
      {texture_bit::metallic_roughness, "HAS_METALLIC_ROUGHNESS_TEXTURE"},
      {texture_bit::normal, "HAS_NORMAL_MAP"},
      {texture_bit::occlusion, "HAS_OCCLUSION_TEXTURE"},
      {variant_bit::unlit, "UNLIT"},
      {variant_bit::fog, "FOG"},
      {variant_bit::shadows, "SHADOWS"},
      {variant_bit::skinned, "SKINNED"},
      {variant_bit::occlusion, "SCREEN_OCCLUSION"},
      {variant_bit::contact_shadows, "CONTACT_SHADOWS"},
      {variant_bit::clearcoat, "CLEARCOAT"},
  };
  for (auto [bit, name] : names) {
    if (variant & bit) d += fmt::format("#define {}\n", name);
  }
  d +=
      fmt::format("#define ALPHA_MODE {}\n", (variant >> variant_bit::alpha_shift) & variant_bit::alpha_mask);
  return d;
}

}  // namespace

// Besides the material this reads the frame_ flags, so one material can change variant between
// frames. Unlit materials skip shadows, clearcoat and the screen masks, which keeps them from
// spawning needless programs. Skinning belongs to the mesh and is added by program_for.
std::uint32_t GlRenderer::variant_of(const GpuMaterial& m) const {
  std::uint32_t v = m.texture_bits;
  if (m.base.unlit) v |= variant_bit::unlit;
  if (m.base.fog_enabled && frame_fog_) v |= variant_bit::fog;
  if (!m.base.unlit && frame_shadows_) v |= variant_bit::shadows;
  if (!m.base.unlit && m.base.clearcoat > 0.0f) v |= variant_bit::clearcoat;
  // Screen masks only fit surfaces that are in the depth prepass.
  const bool in_prepass = m.in_depth_prepass();
  if (!m.base.unlit && in_prepass && frame_occlusion_) v |= variant_bit::occlusion;
  if (!m.base.unlit && in_prepass && frame_contact_shadows_) v |= variant_bit::contact_shadows;
  v |= static_cast<std::uint32_t>(m.base.alpha_mode) << variant_bit::alpha_shift;
  return v;
}

// An extension whose shader is not loaded keeps the default key and so shares the standard
// program. If an extension's own source fails, the function calls itself once without the
// extension, and if that fails too it returns the plain program from init.
GLuint GlRenderer::compile_variant(const GpuMaterial* extension, std::uint32_t variant) const {
  ProgramKey key;
  key.variant = variant;
  const Shader* shader = nullptr;
  if (extension) {
    auto it = extension_shaders_.find(extension->shader.id());
    if (it != extension_shaders_.end()) {
      shader = &it->second;
      key.shader_index = extension->shader.id().index;
      key.shader_generation = extension->shader.id().generation;
    }
  }
  auto found = programs_.find(key);
  if (found == programs_.end()) {
    std::string error;
    const std::string_view fragment =
        shader ? std::string_view(shader->source) : engine_shader("standard.frag.glsl");
    const std::string name = shader ? shader->name : std::string("standard");
    ++variants_compiled_;
    Program program(compile_program(name, engine_shader("standard.vert.glsl"), fragment, error,
                                    variant_defines(variant)));
    if (!program) {
      logger()->error("shader \"{}\" failed, the standard shading is used instead: {}", name, error);
    }
    // A failed program is stored as well, as an empty entry. Later calls find it and go straight
    // to the fallback instead of compiling and logging again on each draw.
    found = programs_.emplace(key, std::move(program)).first;
  }
  if (found->second) return found->second.id();
  return shader ? compile_variant(nullptr, variant) : standard_program_.id();
}

// Each material remembers its last program, one slot for skinned and one for unskinned meshes,
// which avoids the map lookup per draw. The memo holds a raw GL name, so programs_version_ must be
// compared too: sync may have deleted that program while variant and shader stayed the same.
GLuint GlRenderer::program_for(const GpuMaterial& m, bool skinned) const {
  const std::uint32_t variant = variant_of(m) | (skinned ? variant_bit::skinned : 0u);
  const assets::AssetId shader = m.extension ? m.shader.id() : assets::AssetId{};
  GpuMaterial::ProgramMemo& memo = m.program_memo[skinned ? 1 : 0];
  if (memo.variant != variant || memo.shader != shader || memo.programs_version != programs_version_)
    memo = {variant, shader, programs_version_, compile_variant(m.extension ? &m : nullptr, variant)};
  return memo.program;
}

void GlRenderer::sync_material(GpuMaterial& gpu, const StandardMaterial& m) {
  gpu.base = m;
  MaterialBlock block{};
  block.base_color = m.base_color.to_vec4();
  block.emissive = m.emissive.to_vec4();
  block.pbr = {m.perceptual_roughness, m.metallic, m.reflectance, m.alpha_cutoff};
  block.clearcoat = {m.clearcoat, m.clearcoat_perceptual_roughness, 0.0f, 0.0f};
  // glm indexes column first, so t[2][0] is the u offset. Each row is gathered across the columns,
  // so that u is the dot product of row 0 with (u, v, 1): an offset of 0.5 in u lands in the third
  // component of uv_row0.
  const glm::mat3& t = m.uv_transform;
  block.uv_row0 = {t[0][0], t[1][0], t[2][0], 0.0f};
  block.uv_row1 = {t[0][1], t[1][1], t[2][1], 0.0f};
  // A texture counts only once it is in textures_. An image still loading or rejected by the
  // upload gives 0, so the material's variant does not sample it.
  auto bit = [&](const std::optional<Handle<Image>>& h, std::uint32_t b) {
    return h && textures_.contains(h->id()) ? b : 0u;
  };
  gpu.texture_bits =
      bit(m.base_color_texture, texture_bit::base) | bit(m.emissive_texture, texture_bit::emissive) |
      bit(m.metallic_roughness_texture, texture_bit::metallic_roughness) |
      bit(m.normal_map_texture, texture_bit::normal) | bit(m.occlusion_texture, texture_bit::occlusion);
  block.flags[0] = gpu.texture_bits;
  block.flags[1] = static_cast<std::uint32_t>(m.alpha_mode);
  block.flags[2] = (m.unlit ? option_bit::unlit : 0u) | (m.fog_enabled ? option_bit::fog : 0u) |
                   (m.double_sided ? option_bit::double_sided : 0u);
  gpu.uniforms.upload(&block, sizeof block);
}

// The order matters. Images come first because sync_material looks in textures_, and shaders come
// before materials. Removals precede changes within each store. The take_ lists are read once into
// locals where several steps need them.
void GlRenderer::sync(const RenderStores& assets) {
  std::string error;
  const auto removed_images = assets.images.take_removed();
  const auto changed_images = assets.images.take_changed();
  for (assets::AssetId h : removed_images) {
    textures_.erase(h);
    post_->forget(post_target_key(h));
  }
  for (assets::AssetId h : changed_images) {
    Image& image = *assets.images.get_untracked(h);
    GpuTexture gpu;
    if (!upload_image(image, gpu, error, max_anisotropy_)) {
      logger()->error("image {}:{} not uploaded: {}", h.index, h.generation, error);
      textures_.erase(h);
      continue;
    }
    textures_[h] = std::move(gpu);
    // Once the pixels are on the GPU the CPU copy is dropped, and shrink_to_fit is there because
    // clear alone keeps the allocation. A failed upload has already left the loop, so its pixels
    // stay.
    if (!image.keep_cpu_copy && !image.render_target) {
      image.data.clear();
      image.data.shrink_to_fit();
    }
  }
  const auto removed_meshes = assets.meshes.take_removed();
  const auto changed_meshes = assets.meshes.take_changed();
  // A still caster's mesh rewritten in place or removed changes the cascades that drew it; a
  // mask's material or image may change any of them.
  std::uint32_t stale_cascades = 0;
  for (const auto* list : {&removed_meshes, &changed_meshes})
    for (assets::AssetId h : *list)
      if (h.index < still_casts_by_mesh_.size()) stale_cascades |= still_casts_by_mesh_[h.index];
  // This flag invalidates all cascades at once, as no record says which masks use an image. Render
  // targets are left out, otherwise one redrawn each frame would defeat the cache.
  bool still_shadows_stale = false;
  for (assets::AssetId h : changed_images)
    still_shadows_stale |= !assets.images.get_untracked(h)->render_target;
  // The generation check keeps a late removal of an old mesh from hiding a newer one that has
  // taken the same index. It also cleans up after a failed upload, where meshes_[h] has already
  // created an entry.
  const auto forget_mesh = [&](assets::AssetId h) {
    meshes_.erase(h);
    if (h.index < mesh_facts_.size() && mesh_facts_[h.index].generation == h.generation)
      mesh_facts_[h.index].uploaded = false;
  };
  for (assets::AssetId h : removed_meshes) forget_mesh(h);
  for (assets::AssetId h : changed_meshes) {
    GpuMesh& gpu = meshes_[h];
    if (!upload_mesh(*assets.meshes.get(h), gpu, error)) {
      logger()->error("mesh {}:{} not uploaded: {}", h.index, h.generation, error);
      forget_mesh(h);
      continue;
    }
    if (h.index >= mesh_facts_.size()) mesh_facts_.resize(std::size_t{h.index} + 1);
    mesh_facts_[h.index] = {h.generation, true, gpu.has_skin, gpu.bounds};
  }
  // Drops every variant built from this shader. The version bump makes program_for discard memos
  // that still hold the deleted program names.
  auto forget_programs = [&](assets::AssetId h) {
    std::erase_if(programs_, [&](const auto& p) {
      return p.first.shader_index == h.index && p.first.shader_generation == h.generation;
    });
    ++programs_version_;
  };
  for (assets::AssetId h : assets.shaders.take_removed()) {
    extension_shaders_.erase(h);
    forget_programs(h);
  }
  for (assets::AssetId h : assets.shaders.take_changed()) {
    extension_shaders_[h] = *assets.shaders.get(h);
    forget_programs(h);
  }
  if (!removed_images.empty() || !changed_images.empty()) {
    // Which textures a material can bind (and so its variant) depends on the images present.
    for (auto& [h, gpu] : materials_) sync_material(gpu, gpu.base);
    for (auto& [h, gpu] : extension_materials_) sync_material(gpu, gpu.base);
  }
  const auto masked = [](const GpuMaterial* m) { return m && m->base.alpha_mode == AlphaMode::Mask; };
  for (assets::AssetId h : assets.materials.take_removed()) {
    auto it = materials_.find(h);
    still_shadows_stale |= it != materials_.end() && masked(&it->second);
    if (it != materials_.end()) materials_.erase(it);
  }
  for (assets::AssetId h : assets.materials.take_changed()) {
    GpuMaterial& gpu = materials_[h];
    // Checked before and after the update, because a material that stops being a mask alters the
    // shadows as much as one that becomes a mask.
    still_shadows_stale |= masked(&gpu);
    sync_material(gpu, *assets.materials.get(h));
    still_shadows_stale |= masked(&gpu);
  }
  for (assets::AssetId h : assets.extension_materials.take_removed()) {
    auto it = extension_materials_.find(h);
    still_shadows_stale |= it != extension_materials_.end() && masked(&it->second);
    if (it != extension_materials_.end()) extension_materials_.erase(it);
  }
  for (assets::AssetId h : assets.extension_materials.take_changed()) {
    const ExtensionMaterial& m = *assets.extension_materials.get(h);
    GpuMaterial& gpu = extension_materials_[h];
    still_shadows_stale |= masked(&gpu) || m.base.alpha_mode == AlphaMode::Mask;
    sync_material(gpu, m.base);
    gpu.extension = true;
    gpu.arrays = m.arrays;
    gpu.shader = m.fragment;
    if (!m.uniforms.empty()) gpu.extension_uniforms.upload(m.uniforms.data(), m.uniforms.size());
    // The material is still stored and drawn, since compile_variant falls back to the standard
    // shader. When the shader arrives later, its change bumps programs_version_ and the material
    // picks it up.
    if (!assets.shaders.contains(m.fragment.id())) {
      warn_once(warn_key(h, 1),
                fmt::format("extension material {}:{} has no shader; drawn with the standard one", h.index,
                            h.generation));
    }
  }
  for (std::size_t i = 0; i < still_shadows_.size(); ++i)
    if (still_shadows_stale || (stale_cascades >> i & 1u)) still_shadows_[i].valid = false;
}

// Records which meshes a cascade's still shadow map contains, for sync to consult. The cascade's
// bit is first cleared everywhere, so meshes that no longer cast into it stop invalidating it.
// Each mesh has one byte, so cascade must be below 8; cascade 2 uses the value 4.
void GlRenderer::keep_still_casters(std::uint32_t cascade, const std::vector<DrawGroup>& groups) {
  const auto bit = static_cast<std::uint8_t>(1u << cascade);
  for (std::uint8_t& bits : still_casts_by_mesh_) bits &= static_cast<std::uint8_t>(~bit);
  for (const DrawGroup& g : groups) {
    if (g.mesh.index >= still_casts_by_mesh_.size())
      still_casts_by_mesh_.resize(std::size_t{g.mesh.index} + 1);
    still_casts_by_mesh_[g.mesh.index] |= bit;
  }
}

// Returns tightly packed RGBA bytes with the top row first, or an empty vector for an unknown
// image or an array texture. The read waits for the GPU to finish drawing to the texture, so it is
// costly within a frame.
std::vector<std::uint8_t> GlRenderer::read_pixels(const Handle<Image>& image) {
  const GpuTexture* t = texture(image);
  if (!t || t->array) return {};
  const std::size_t row = static_cast<std::size_t>(t->width) * 4;
  std::vector<std::uint8_t> pixels(row * t->height);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTextureImage(t->texture, 0, GL_RGBA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(pixels.size()),
                    pixels.data());
  // GL rows run from the bottom.
  std::vector<std::uint8_t> flipped(pixels.size());
  // Row y takes source row height - 1 - y, so with three rows the order becomes 2, 1, 0.
  for (std::uint32_t y = 0; y < t->height; ++y) {
    std::memcpy(flipped.data() + y * row, pixels.data() + (t->height - 1 - y) * row, row);
  }
  return flipped;
}

}  // namespace engine::render::gl
