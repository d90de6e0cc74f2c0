// What a small scenery piece costs the render thread, offscreen: N copies of one mesh drawn
// instanced, pre-merged into one mesh, or merged in chunks of 64, in the main pass alone, with the
// depth prepass and with the shadow pass (its cache off); then pieces of more or fewer triangles,
// with unshared vertices and with no faces culled. Shows whether copies, triangles or vertices set
// the cost on this driver.
//   piece_cost_bench [--pieces N] [--frames N]
#include "sphere_mesh.hpp"

#include "engine/mesh/ops.hpp"
#include "engine/render/renderer.hpp"

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

using namespace engine::render;

namespace {

// A closed blob of `rings` by `segments` quads, about the size of a pebble, coloured, without uv.
Mesh blob(int rings, int segments) {
  Mesh m = bench::lat_long_sphere(rings, segments, 0.12f);
  m.uv0.clear();
  // One colour for each vertex, so this must follow the making of the positions.
  m.colors.assign(m.positions.size(), {0.5f, 0.45f, 0.4f, 1.0f});
  return m;
}

enum class Drawn { instanced, merged, chunks };
// The order matters: main() uses the value as the index into its bases array, so main is 0,
// prepass 1 and shadow 2.
enum class Passes { main, prepass, shadow };

// Filled by position in main(), so a new field belongs at the end. The default blob of 3 by 5
// quads has 2 * 3 * 5 = 30 triangles.
struct Case {
  const char* name;
  Drawn drawn = Drawn::instanced;
  Passes passes = Passes::main;
  int rings = 3, segments = 5;
  bool unshared = false;
  bool no_culling = false;
};

// cpu_ms is the mean over the measured frames; draws and vertices are those of the last one.
struct Result {
  double cpu_ms = 0.0;
  std::size_t indices_per_piece = 0;
  std::uint32_t draws = 0;
  std::uint64_t vertices = 0;
};

// Builds its own assets and frame for each case and shares only the renderer, whose settings it
// replaces, so no case inherits the meshes or passes of the one before.
Result measure(Renderer& renderer, const Case& c, int pieces, int frames) {
  RenderAssets assets;
  Frame f;
  f.camera.world = glm::inverse(glm::lookAt(glm::vec3(0.0f, 28.0f * std::sin(0.9f), 28.0f * std::cos(0.9f)),
                                            glm::vec3(0.0f), glm::vec3(0, 1, 0)));
  f.target = assets.images.add(Image::target(1280, 720));
  SunLight sun;
  sun.direction = glm::normalize(glm::vec3(-0.5f, -0.8f, -0.3f));
  sun.light.illuminance = 10000.0f;
  sun.light.shadows_enabled = c.passes == Passes::shadow;
  f.suns.push_back(sun);
  f.ambient = {Color::srgb(0.8f, 0.85f, 1.0f), 1500.0f};
  RendererSettings settings;
  settings.depth_prepass = c.passes == Passes::prepass;
  settings.shadow_cache = false;  // the shadow pass is drawn every frame
  renderer.set_settings(settings);
  StandardMaterial look;
  look.perceptual_roughness = 0.9f;
  if (c.no_culling) look.cull_mode = CullMode::None;
  const auto material = assets.materials.add(look);
  Mesh piece = blob(c.rings, c.segments);
  if (c.unshared) engine::mesh::duplicate_vertices(piece);

  // The fixed seed gives every case with the same piece count the same places, so the cases differ
  // only in how the pieces are drawn.
  std::uint32_t state = 7;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    // The upper 24 bits divided by 2^24 give a value from 0 up to but not including 1, and a float
    // holds each of them exactly.
    return static_cast<float>(state >> 8) / 16777216.0f;
  };
  std::vector<glm::mat4> places;
  for (int i = 0; i < pieces; ++i) {
    const glm::vec3 at(next() * 40.0f - 20.0f, 0.1f, next() * 24.0f - 12.0f);
    places.push_back(glm::rotate(glm::translate(glm::mat4(1.0f), at), next() * 6.28f, glm::vec3(0, 1, 0)));
  }
  if (c.drawn == Drawn::instanced) {
    const auto mesh = assets.meshes.add(piece);
    for (const glm::mat4& place : places) f.draws.push_back({mesh, material, place});
  } else {
    // With 1000 pieces, merged makes one mesh; chunks makes 16, fifteen of 64 pieces and a last
    // one of 40.
    const int per_mesh = c.drawn == Drawn::merged ? pieces : 64;
    for (int first = 0; first < pieces; first += per_mesh) {
      Mesh merged;
      for (int i = first; i < std::min(pieces, first + per_mesh); ++i) {
        Mesh copy = piece;
        // The place is baked into the vertices, which is why the merged draw below has an identity
        // matrix.
        for (glm::vec3& p : copy.positions) p = glm::vec3(places[i] * glm::vec4(p, 1.0f));
        // The places only turn and shift, so the upper 3x3 part keeps the normals at unit length
        // without an inverse transpose.
        for (glm::vec3& n : copy.normals) n = glm::mat3(places[i]) * n;
        // The first copy becomes the mesh that the others are appended to.
        if (i == first) {
          merged = std::move(copy);
        } else {
          (void)engine::mesh::merge(merged, copy);
        }
      }
      f.draws.push_back({assets.meshes.add(std::move(merged)), material, glm::mat4(1.0f)});
    }
  }
  // Five frames outside the averages take the first-use costs, such as uploading the new meshes.
  for (int i = 0; i < 5; ++i) {
    renderer.render(assets, f);
    renderer.finish();
  }
  Result r;
  r.indices_per_piece = piece.indices.size();
  for (int i = 0; i < frames; ++i) {
    const FrameStats s = renderer.render(assets, f);
    renderer.finish();
    r.cpu_ms += s.cpu_ms / frames;
    r.draws = s.draw_calls + s.shadow_draw_calls;
    r.vertices = s.main_vertices + s.prepass_vertices + s.shadow_vertices;
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  int pieces = 1000, frames = 30;
  // Looks at each argument with the one after it, so a flag at the very end without a value is
  // ignored. atoi gives 0 for text that is no number, which max raises to 1.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--pieces") == 0) pieces = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--frames") == 0) frames = std::max(1, std::atoi(argv[i + 1]));
  }
  std::string error;
  auto context = GpuContext::create_offscreen(error);
  auto renderer = context ? Renderer::create(*context, error) : nullptr;
  if (!renderer) {
    fmt::print("no offscreen GPU context: {}\n", error);
    return 1;
  }
  // The triangle counts in the names are 2 * rings * segments, for example 2 * 6 * 10 = 120. Rows
  // without ring and segment counts use the default blob.
  const Case cases[] = {
      {"instanced, main pass", Drawn::instanced, Passes::main},
      {"merged, main pass", Drawn::merged, Passes::main},
      {"chunks of 64, main pass", Drawn::chunks, Passes::main},
      {"instanced, prepass and main", Drawn::instanced, Passes::prepass},
      {"merged, prepass and main", Drawn::merged, Passes::prepass},
      {"instanced, shadow and main", Drawn::instanced, Passes::shadow},
      {"merged, shadow and main", Drawn::merged, Passes::shadow},
      {"6 triangles a piece", Drawn::instanced, Passes::main, 1, 3},
      {"16 triangles a piece", Drawn::instanced, Passes::main, 2, 4},
      {"120 triangles a piece", Drawn::instanced, Passes::main, 6, 10},
      {"480 triangles a piece", Drawn::instanced, Passes::main, 12, 20},
      {"120, unshared vertices", Drawn::instanced, Passes::main, 6, 10, true},
      {"120, no faces culled", Drawn::instanced, Passes::main, 6, 10, false, true},
  };
  // The frame's own cost, without the pieces: one piece of each pass set.
  const auto base = [&](Passes passes) { return measure(*renderer, {"", Drawn::instanced, passes}, 1, frames).cpu_ms; };
  // Kept in the order of Passes, because the loop below picks the base by the enum's value.
  const double bases[] = {base(Passes::main), base(Passes::prepass), base(Passes::shadow)};
  fmt::print("{} pieces; render thread CPU a frame (the driver's vertex work and binning included), and what the "
             "pieces add to a frame of one piece ({:.2f}, {:.2f}, {:.2f} ms)\n",
             pieces, bases[0], bases[1], bases[2]);
  for (const Case& c : cases) {
    const Result r = measure(*renderer, c, pieces, frames);
    // Subtracts the one-piece frame of the same passes. If 1000 pieces add 2 ms, the line shows
    // 2.00 us a piece; with 90,000 vertices counted, it shows 22.2 ns an index.
    const double added = r.cpu_ms - bases[static_cast<int>(c.passes)];
    fmt::print("{:30s} {:6.2f} ms: {:5.2f} us a piece, {:5.1f} ns an index sent; {} indices a piece, {} draws\n",
               c.name, r.cpu_ms, 1e3 * added / pieces,
               1e6 * added / static_cast<double>(std::max<std::uint64_t>(r.vertices, 1)), r.indices_per_piece, r.draws);
  }
  return 0;
}
