#pragma once
// GPU-side copies of meshes, images and materials, owned by the renderer.
#include "engine/render/image.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

#include <epoxy/gl.h>

#include <cstddef>
#include <string>

namespace engine::render::gl {

// A GL buffer that grows (and is orphaned) as needed. Move-only.
class Buffer {
 public:
  Buffer() = default;
  Buffer(Buffer&& o) noexcept;
  Buffer& operator=(Buffer&& o) noexcept;
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  ~Buffer();
  // Replaces the contents (null data: room the GPU writes); the GL name may change when it grows.
  void upload(const void* data, std::size_t size);
  GLuint id() const { return id_; }
  std::size_t size() const { return size_; }
  // What it holds room for: never less than the largest upload.
  std::size_t capacity() const { return capacity_; }

 private:
  GLuint id_ = 0;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};

// A GL vertex array name, deleted with it. Move-only.
class VertexArray {
 public:
  VertexArray() = default;
  VertexArray(VertexArray&& o) noexcept;
  VertexArray& operator=(VertexArray&& o) noexcept;
  VertexArray(const VertexArray&) = delete;
  VertexArray& operator=(const VertexArray&) = delete;
  ~VertexArray();
  // Creates the name on first use.
  GLuint get_or_create();
  GLuint id() const { return id_; }

 private:
  GLuint id_ = 0;
};

// Its GL names own themselves, so the moves are the members' and cannot forget a field.
struct GpuMesh {
  VertexArray vao;
  Buffer vertices;
  Buffer indices;
  std::uint32_t element_count = 0;
  bool indexed = false;
  bool has_normals = false, has_uv = false, has_colors = false, has_tangents = false;
  bool has_skin = false;  // joints and weights
  Aabb bounds;
};

// Uploads `mesh` into `gpu` (creating the vertex array on first use). False with a message for
// an invalid mesh; `gpu` is left as it was.
bool upload_mesh(const Mesh& mesh, GpuMesh& gpu, std::string& error);

struct GpuTexture {
  GLuint texture = 0;
  GLuint sampler = 0;
  GLuint framebuffer = 0;  // render targets only
  std::uint32_t width = 0, height = 0, layers = 1;
  bool array = false;
  bool render_target = false;

  GpuTexture() = default;
  GpuTexture(GpuTexture&& o) noexcept;
  GpuTexture& operator=(GpuTexture&& o) noexcept;
  ~GpuTexture();
};

// Creates the texture and sampler for `image`. False with a message for an invalid image.
bool upload_image(const Image& image, GpuTexture& gpu, std::string& error, float max_anisotropy);
GLuint make_sampler(const SamplerSettings& s, float max_anisotropy);

}  // namespace engine::render::gl
