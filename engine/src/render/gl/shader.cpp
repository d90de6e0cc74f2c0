/*
 * Turns GLSL text into linked GL programs. preprocess() writes the version line and the defines,
 * then expand() copies the source line by line and pulls in embedded shaders where it meets an
 * include. The compile functions run each stage through that, compile it, and pass the shader
 * objects to link_program(), which takes them over. Failures come back as false or 0, and the
 * compile functions return a message that names the program.
 */
#include "render/gl/shader.hpp"

#include "render/gl/embedded_shaders.hpp"

#include <fmt/format.h>

#include <initializer_list>
#include <set>
#include <vector>

namespace engine::render::gl {

std::string_view engine_shader(std::string_view name) {
  for (const EmbeddedShader& s : embedded_shaders()) {
    if (s.name == name) return s.source;
  }
  return {};
}

namespace {

// Appends to out, so included text lands exactly where its include line stood. All levels of the
// recursion share seen, which makes a second include of the same name expand to an empty line.
bool expand(std::string_view source, std::set<std::string, std::less<>>& seen, std::string& out,
            std::string& error, int depth) {
  // The source itself is depth 0, so a chain of 16 nested includes passes and the 17th fails.
  if (depth > 16) {
    error = "shader includes nest too deeply";
    return false;
  }
  std::size_t pos = 0;
  while (pos < source.size()) {
    std::size_t end = source.find('\n', pos);
    if (end == std::string_view::npos) end = source.size();
    std::string_view line = source.substr(pos, end - pos);
    const std::size_t first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos && line.substr(first).starts_with("#include")) {
      const std::size_t a = line.find('"');
      // With no opening quote b becomes npos as well, so one test catches both missing quotes.
      const std::size_t b = a == std::string_view::npos ? a : line.find('"', a + 1);
      if (b == std::string_view::npos) {
        error = fmt::format("malformed include line: {}", line);
        return false;
      }
      const std::string_view name = line.substr(a + 1, b - a - 1);
      if (!seen.contains(name)) {
        const std::string_view included = engine_shader(name);
        if (included.empty()) {
          error = fmt::format("unknown shader include \"{}\"", name);
          return false;
        }
        // Recorded before the recursion, so shaders that include each other end instead of
        // looping.
        seen.emplace(name);
        if (!expand(included, seen, out, error, depth + 1)) return false;
      }
    } else if (first != std::string_view::npos && line.substr(first).starts_with("#version")) {
      // Every stage gets the engine's version line.
    } else {
      out.append(line);
    }
    // Dropped version lines still leave a blank line, so the lines after them keep their distance
    // in the driver's messages.
    out.push_back('\n');
    pos = end + 1;
  }
  return true;
}

// The driver's log of a shader or program object.
template <typename GetIv, typename GetLog>
std::string info_log(GLuint object, GetIv get_iv, GetLog get_log) {
  GLint length = 0;
  get_iv(object, GL_INFO_LOG_LENGTH, &length);
  // The reported length counts the terminating zero and is 0 without a log; written leaves the
  // zero out, so the resize trims it.
  std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
  GLsizei written = 0;
  get_log(object, std::max(length, 1), &written, log.data());
  log.resize(static_cast<std::size_t>(written));
  return log;
}

GLuint compile_stage(GLenum kind, const std::string& text, std::string& error) {
  const GLuint shader = glCreateShader(kind);
  const char* src = text.c_str();
  glShaderSource(shader, 1, &src, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    error = info_log(shader, glGetShaderiv, glGetShaderInfoLog);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Links the compiled stages (deleting them) into a program; 0 with the log on failure.
GLuint link_program(std::string_view name, std::initializer_list<GLuint> stages, std::string& error) {
  const GLuint program = glCreateProgram();
  for (GLuint stage : stages) glAttachShader(program, stage);
  glLinkProgram(program);
  // Attached shaders are only marked for deletion and go away with the program, so this frees them
  // on failure too.
  for (GLuint stage : stages) glDeleteShader(stage);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    error = fmt::format("{} (link): {}", name, info_log(program, glGetProgramiv, glGetProgramInfoLog));
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

}  // namespace

bool preprocess(std::string_view source, std::string_view defines, std::string& out, std::string& error) {
  std::set<std::string, std::less<>> seen;
  out = "#version 450 core\n";
  out.append(defines);
  out.push_back('\n');
  return expand(source, seen, out, error, 0);
}

GLuint compile_program(std::string_view name, std::string_view vertex, std::string_view fragment,
                       std::string& error, std::string_view defines) {
  std::string vs, fs;
  if (!preprocess(vertex, defines, vs, error) || !preprocess(fragment, defines, fs, error)) {
    error = fmt::format("{}: {}", name, error);
    return 0;
  }
  const GLuint v = compile_stage(GL_VERTEX_SHADER, vs, error);
  if (!v) {
    error = fmt::format("{} (vertex): {}", name, error);
    return 0;
  }
  const GLuint f = compile_stage(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    // link_program() is not reached on this path, so the vertex shader has to be deleted here.
    glDeleteShader(v);
    error = fmt::format("{} (fragment): {}", name, error);
    return 0;
  }
  return link_program(name, {v, f}, error);
}

GLuint compile_compute_program(std::string_view name, std::string_view source, std::string& error,
                               std::string_view defines) {
  std::string cs;
  if (!preprocess(source, defines, cs, error)) {
    error = fmt::format("{}: {}", name, error);
    return 0;
  }
  const GLuint c = compile_stage(GL_COMPUTE_SHADER, cs, error);
  if (!c) {
    error = fmt::format("{} (compute): {}", name, error);
    return 0;
  }
  return link_program(name, {c}, error);
}

Program& Program::operator=(Program&& o) noexcept {
  if (this != &o) {
    if (id_) glDeleteProgram(id_);
    id_ = o.id_;
    o.id_ = 0;
  }
  return *this;
}

Program::~Program() {
  if (id_) glDeleteProgram(id_);
}

}  // namespace engine::render::gl
