#pragma once
// GLSL compile helper shared by the renderer and the UI pass. Internal: promises nothing to
// code outside engine/src/render/gl.
#include <epoxy/gl.h>

#include <string>
#include <string_view>

namespace engine::render::gl {

// The embedded engine shader of that file name, or empty.
std::string_view engine_shader(std::string_view name);

// Expands `#include "name"` lines from the engine shaders (each file once) and puts
// `#version 450 core` and `defines` first. False with a message for an unknown include.
bool preprocess(std::string_view source, std::string_view defines, std::string& out, std::string& error);

// Compiles and links a program from two GLSL sources (both preprocessed). 0 with the driver's
// log in `error` on failure; never throws.
GLuint compile_program(std::string_view name, std::string_view vertex, std::string_view fragment,
                       std::string& error, std::string_view defines = {});

// Compiles and links a compute program from one GLSL source, as compile_program does.
GLuint compile_compute_program(std::string_view name, std::string_view source, std::string& error,
                               std::string_view defines = {});

// Owns a GL program name.
class Program {
 public:
  Program() = default;
  explicit Program(GLuint id) : id_(id) {}
  Program(Program&& o) noexcept : id_(o.id_) { o.id_ = 0; }
  Program& operator=(Program&& o) noexcept;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program();
  GLuint id() const { return id_; }
  explicit operator bool() const { return id_ != 0; }

 private:
  GLuint id_ = 0;
};

}  // namespace engine::render::gl
