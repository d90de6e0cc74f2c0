/*
 * Moves checked meshes and images from CPU memory into GL objects, and keeps each GL name in a
 * move-only owner that deletes it once. Names start at zero and are created through direct state
 * access on first upload, so these paths bind no buffer, texture or vertex array. Mesh uploads
 * reuse their buffers and vertex array, while an image upload builds a complete new texture and
 * then swaps it in. Both uploads validate first, so rejected input leaves the previous GPU copy as
 * it was. Uploads and destructors need a current GL context.
 */
#include "render/gl/gl_resources.hpp"

#include "render/gl/gpu_layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace engine::render::gl {

// The source gives up its capacity along with its name. If it kept the capacity, a later upload
// into it would create a new name, find the data "fits" and skip allocating storage.
Buffer::Buffer(Buffer&& o) noexcept
    : id_(std::exchange(o.id_, 0)),
      capacity_(std::exchange(o.capacity_, 0)),
      size_(std::exchange(o.size_, 0)) {}

// Deletes the buffer held so far before taking the other's name; the self check keeps a self-move
// from deleting the very buffer it should keep.
Buffer& Buffer::operator=(Buffer&& o) noexcept {
  if (this != &o) {
    if (id_) glDeleteBuffers(1, &id_);
    id_ = std::exchange(o.id_, 0);
    capacity_ = std::exchange(o.capacity_, 0);
    size_ = std::exchange(o.size_, 0);
  }
  return *this;
}

Buffer::~Buffer() {
  if (id_) glDeleteBuffers(1, &id_);
}

// Replaces the whole contents. With null `data` it only makes room, and the contents are undefined
// until the caller writes them. The name never changes on growth, so vertex arrays that refer to
// it stay valid.
void Buffer::upload(const void* data, std::size_t size) {
  if (!id_) glCreateBuffers(1, &id_);
  if (size > capacity_) {
    // Half as much again, so slowly growing data does not reallocate each time: 1000 bytes reserve
    // 1500, and a following 1400 reuses them. Capacity never shrinks.
    capacity_ = std::max<std::size_t>(size + size / 2, 256);
    glNamedBufferData(id_, static_cast<GLsizeiptr>(capacity_), nullptr, GL_DYNAMIC_DRAW);
  } else {
    // Orphan so a buffer still read by queued draws is not waited for.
    glInvalidateBufferData(id_);
  }
  if (size && data) glNamedBufferSubData(id_, 0, static_cast<GLsizeiptr>(size), data);
  size_ = size;
}

VertexArray::VertexArray(VertexArray&& o) noexcept : id_(std::exchange(o.id_, 0)) {}

VertexArray& VertexArray::operator=(VertexArray&& o) noexcept {
  if (this != &o) {
    if (id_) glDeleteVertexArrays(1, &id_);
    id_ = std::exchange(o.id_, 0);
  }
  return *this;
}

VertexArray::~VertexArray() {
  if (id_) glDeleteVertexArrays(1, &id_);
}

// Later calls return the same name, so a mesh uploaded again keeps its vertex array and must reset
// any attribute state left from before.
GLuint VertexArray::get_or_create() {
  if (!id_) glCreateVertexArrays(1, &id_);
  return id_;
}

// Packs the vertex lists one after another in a single buffer, describes them in the vertex array,
// then refreshes the facts that drawing depends on.
bool upload_mesh(const Mesh& mesh, GpuMesh& gpu, std::string& error) {
  if (auto e = mesh.validate()) {
    error = *e;
    return false;
  }
  struct Stream {
    unsigned location;
    const void* data;
    std::size_t bytes;
    GLint components;
    GLenum type;
    bool integer;
  };
  // The bytes per vertex given here must match the stride worked out below from components and
  // type: 3 floats are 12, 4 unsigned shorts are 8.
  const Stream streams[] = {
      {location::position, mesh.positions.data(), mesh.positions.size() * 12, 3, GL_FLOAT, false},
      {location::normal, mesh.normals.data(), mesh.normals.size() * 12, 3, GL_FLOAT, false},
      {location::uv0, mesh.uv0.data(), mesh.uv0.size() * 8, 2, GL_FLOAT, false},
      {location::color, mesh.colors.data(), mesh.colors.size() * 16, 4, GL_FLOAT, false},
      {location::tangent, mesh.tangents.data(), mesh.tangents.size() * 16, 4, GL_FLOAT, false},
      {location::joints, mesh.joints.data(), mesh.joints.size() * 8, 4, GL_UNSIGNED_SHORT, true},
      {location::weights, mesh.weights.data(), mesh.weights.size() * 16, 4, GL_FLOAT, false},
  };
  std::size_t total = 0;
  std::size_t offsets[std::size(streams)];
  // With 100 vertices holding positions, normals and uv0, the lists start at 0, 1200 and 2400, and
  // the total is 3200. An absent list takes no space.
  for (std::size_t k = 0; k < std::size(streams); ++k) {
    offsets[k] = total;
    total += streams[k].bytes;
  }
  const GLuint vao = gpu.vao.get_or_create();
  // Each list straight into its place: meshes rewritten every frame are large, and a staging
  // copy would cost an allocation and two passes over them.
  gpu.vertices.upload(nullptr, total);
  for (std::size_t k = 0; k < std::size(streams); ++k) {
    if (streams[k].bytes)
      glNamedBufferSubData(gpu.vertices.id(), static_cast<GLintptr>(offsets[k]),
                           static_cast<GLsizeiptr>(streams[k].bytes), streams[k].data);
  }
  for (std::size_t k = 0; k < std::size(streams); ++k) {
    const Stream& s = streams[k];
    if (s.bytes == 0) {
      // An earlier upload may have enabled this attribute; left on, it would read from a stale
      // offset.
      glDisableVertexArrayAttrib(vao, s.location);
      continue;
    }
    const GLsizei stride = s.components * (s.type == GL_FLOAT ? 4 : 2);
    glVertexArrayVertexBuffer(vao, s.location, gpu.vertices.id(), static_cast<GLintptr>(offsets[k]),
                              stride);
    if (s.integer) {
      glVertexArrayAttribIFormat(vao, s.location, s.components, s.type, 0);
    } else {
      glVertexArrayAttribFormat(vao, s.location, s.components, s.type, GL_FALSE, 0);
    }
    // Each list has its own binding point, numbered like its location, because each has its own
    // offset and stride.
    glVertexArrayAttribBinding(vao, s.location, s.location);
    glEnableVertexArrayAttrib(vao, s.location);
  }
  // Instance attributes read binding 7 with a divisor of one; the buffer is bound per frame.
  constexpr unsigned instance_binding = location::instance_model;
  // Seven vec4s at relative offsets 0 to 96, so one instance spans 112 bytes.
  for (unsigned i = 0; i < 7; ++i) {
    const unsigned loc = location::instance_model + i;
    glVertexArrayAttribFormat(vao, loc, 4, GL_FLOAT, GL_FALSE, i * 16);
    glVertexArrayAttribBinding(vao, loc, instance_binding);
    glEnableVertexArrayAttrib(vao, loc);
  }
  glVertexArrayBindingDivisor(vao, instance_binding, 1);
  gpu.indexed = !mesh.indices.empty();
  if (gpu.indexed) {
    gpu.indices.upload(mesh.indices.data(), mesh.indices.size() * 4);
    glVertexArrayElementBuffer(vao, gpu.indices.id());
  }
  // Counts indices when there are any, otherwise vertices: a cube of 24 vertices and 36 indices
  // gives 36.
  gpu.element_count = static_cast<std::uint32_t>(gpu.indexed ? mesh.indices.size() : mesh.positions.size());
  gpu.has_normals = !mesh.normals.empty();
  gpu.has_uv = !mesh.uv0.empty();
  gpu.has_colors = !mesh.colors.empty();
  gpu.has_tangents = !mesh.tangents.empty();
  gpu.has_skin = !mesh.joints.empty() && !mesh.weights.empty();
  gpu.bounds = mesh.bounds();
  return true;
}

GpuTexture::GpuTexture(GpuTexture&& o) noexcept
    : texture(std::exchange(o.texture, 0)),
      sampler(std::exchange(o.sampler, 0)),
      framebuffer(std::exchange(o.framebuffer, 0)),
      width(o.width),
      height(o.height),
      layers(o.layers),
      array(o.array),
      render_target(o.render_target) {}

GpuTexture& GpuTexture::operator=(GpuTexture&& o) noexcept {
  if (this != &o) {
    // Our names move into `old`, whose destructor deletes them when this block ends.
    GpuTexture old(std::move(*this));  // releases our names on return
    texture = std::exchange(o.texture, 0);
    sampler = std::exchange(o.sampler, 0);
    framebuffer = std::exchange(o.framebuffer, 0);
    width = o.width;
    height = o.height;
    layers = o.layers;
    array = o.array;
    render_target = o.render_target;
  }
  return *this;
}

GpuTexture::~GpuTexture() {
  if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
  if (sampler) glDeleteSamplers(1, &sampler);
  if (texture) glDeleteTextures(1, &texture);
  framebuffer = sampler = texture = 0;
}

namespace {

GLenum address(AddressMode m) {
  switch (m) {
    case AddressMode::Repeat: return GL_REPEAT;
    case AddressMode::MirrorRepeat: return GL_MIRRORED_REPEAT;
    case AddressMode::ClampToEdge: return GL_CLAMP_TO_EDGE;
  }
  return GL_REPEAT;
}

// GL packs two choices into one value: the filter within a level and the filter between levels.
// Without mipmaps only the first applies.
GLenum min_filter(const SamplerSettings& s, bool mipmapped) {
  const bool lin = s.min_filter == FilterMode::Linear;
  if (!mipmapped) return lin ? GL_LINEAR : GL_NEAREST;
  if (s.mip_filter == FilterMode::Linear) return lin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  return lin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
}

}  // namespace

// The caller owns the returned name. The minifying filter assumes mipmaps, so a single-level
// texture must override it afterwards.
GLuint make_sampler(const SamplerSettings& s, float max_anisotropy) {
  GLuint sampler = 0;
  glCreateSamplers(1, &sampler);
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, static_cast<GLint>(address(s.address_u)));
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, static_cast<GLint>(address(s.address_v)));
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, static_cast<GLint>(address(s.address_w)));
  glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                      s.mag_filter == FilterMode::Linear ? GL_LINEAR : GL_NEAREST);
  glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(min_filter(s, true)));
  glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, s.lod_min);
  glSamplerParameterf(sampler, GL_TEXTURE_MAX_LOD, s.lod_max);
  // A request of 16 with a maximum of 8 gives 8; a maximum of 1 leaves GL's default of no
  // anisotropy.
  if (s.anisotropy > 1 && max_anisotropy > 1.0f) {
    glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                        std::min<float>(s.anisotropy, max_anisotropy));
  }
  return sampler;
}

// `gpu` is replaced only at the end, since texture storage is immutable and cannot be resized in
// place.
bool upload_image(const Image& image, GpuTexture& gpu, std::string& error, float max_anisotropy) {
  if (auto e = image.validate()) {
    error = *e;
    return false;
  }
  GpuTexture fresh;
  fresh.width = image.width;
  fresh.height = image.height;
  fresh.layers = image.layers;
  fresh.array = image.dimension == ImageDimension::D2Array;
  fresh.render_target = image.render_target;
  // The sRGB format makes sampling return linear colour; alpha is not converted.
  const GLenum format = image.format == ImageFormat::Rgba8Srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8;
  // Levels supplied by the image take precedence, and render targets never get generated ones.
  const bool generate = image.generate_mips && image.mip_levels == 1 && !image.render_target;
  // A full chain down to one texel: 640x480 has a log2 of about 9.3, hence 10 levels.
  const GLsizei levels =
      generate ? 1 + static_cast<GLsizei>(std::floor(std::log2(std::max(image.width, image.height))))
               : static_cast<GLsizei>(image.mip_levels);
  const auto w = static_cast<GLsizei>(image.width), h = static_cast<GLsizei>(image.height);
  glCreateTextures(fresh.array ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D, 1, &fresh.texture);
  if (fresh.array) {
    glTextureStorage3D(fresh.texture, levels, format, w, h, static_cast<GLsizei>(image.layers));
  } else {
    glTextureStorage2D(fresh.texture, levels, format, w, h);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (!image.data.empty()) {
    for (std::uint32_t layer = 0; layer < image.layers; ++layer) {
      // Runs over the supplied levels only; generated ones are filled after every layer has its
      // level 0.
      for (std::uint32_t level = 0; level < image.mip_levels; ++level) {
        // The short side reaches zero first: 640x4 at level 3 is 80x1.
        const GLsizei lw = std::max<GLsizei>(w >> level, 1), lh = std::max<GLsizei>(h >> level, 1);
        const std::uint8_t* src = image.data.data() + image.offset(layer, level);
        if (fresh.array) {
          glTextureSubImage3D(fresh.texture, static_cast<GLint>(level), 0, 0, static_cast<GLint>(layer), lw,
                              lh, 1, GL_RGBA, GL_UNSIGNED_BYTE, src);
        } else {
          glTextureSubImage2D(fresh.texture, static_cast<GLint>(level), 0, 0, lw, lh, GL_RGBA,
                              GL_UNSIGNED_BYTE, src);
        }
      }
    }
    if (generate) glGenerateTextureMipmap(fresh.texture);
  }
  glTextureParameteri(fresh.texture, GL_TEXTURE_MAX_LEVEL, levels - 1);
  fresh.sampler = make_sampler(image.sampler, max_anisotropy);
  if (levels == 1)
    glSamplerParameteri(fresh.sampler, GL_TEXTURE_MIN_FILTER,
                        static_cast<GLint>(min_filter(image.sampler, false)));
  if (image.render_target) {
    glCreateFramebuffers(1, &fresh.framebuffer);
    // Rendering goes to level 0.
    glNamedFramebufferTexture(fresh.framebuffer, GL_COLOR_ATTACHMENT0, fresh.texture, 0);
  }
  // Deletes the previous texture, sampler and framebuffer, so names copied from `gpu` earlier are
  // no longer valid.
  gpu = std::move(fresh);
  return true;
}

}  // namespace engine::render::gl
