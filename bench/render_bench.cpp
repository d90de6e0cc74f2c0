// Renders a standard scene offscreen and reports frame times, our CPU time and draw calls.
//   render_bench [--frames N] [--width W] [--height H] [--shadow-map N] [--no-shadows] [--no-prepass]
//   [--lights N] [--png FILE] [--post low|medium|high|ultra|all] [--still] [--compare] [--effects N]
//   [--moving N]
// --post also times the graphics quality presets' post-processing and shadows, each against the
// frame with every effect off. --still keeps the camera still (as in most of a level; the camera
// turns a little each frame otherwise). --compare times the renderer without the shadow cache,
// and without the light tiles culled by depth, in the same run, in alternating blocks. --empty
// times a frame without draws or lights against a raw clear of an image of the same size and a
// finish, in alternating blocks. --effects adds N particle quads in one mesh that casts no shadow,
// rewritten every frame as the game's effects are. --moving places N of the props anew every
// frame, as walking enemies are, so they are drawn as moving shadow casters.
#include "sphere_mesh.hpp"

#include "engine/render/renderer.hpp"

#include <epoxy/gl.h>

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

using namespace engine::render;

namespace {

// A UV sphere squashed by `squash`, `rings` by `segments`.
Mesh sphere(int rings, int segments, float squash) { return bench::lat_long_sphere(rings, segments, 0.5f, squash); }

// A square of side 2 * half at y = 0. The indices run anticlockwise seen from above, which agrees
// with the upward normals.
Mesh ground(float half) {
  Mesh m;
  m.positions = {{-half, 0, half}, {half, 0, half}, {half, 0, -half}, {-half, 0, -half}};
  m.normals.assign(4, {0, 1, 0});
  m.uv0 = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
  m.indices = {0, 1, 2, 0, 2, 3};
  return m;
}

// Advances the caller's state and returns its upper 24 bits over 2^24, so the result is at least 0
// and below 1. From 12345 the state becomes 87,628,868 and the result is 342,300 / 16,777,216,
// about 0.0204. The same seed gives the same sequence.
float rand01(std::uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return static_cast<float>(state >> 8) / 16777216.0f;
}

// The order of frame.draws is part of the contract: build() puts the ground at 0, the 500 props at
// 1 to 500 and the 60 single objects after them, and add_effects() appends its mesh at the end.
// The movers are stored as indices into that list.
struct Scene {
  RenderAssets assets;
  Frame frame;
  // build() counts 1 for the ground, 20 for the props and 60 for the single objects, 81 in all, to
  // be read against the draw calls.
  std::size_t distinct_pairs = 0;
  // Set only when effect_quads is above 0; write_effects() checks the count before it uses the
  // handle.
  Handle<Mesh> effects;
  std::size_t effect_quads = 0;
  // The draws placed anew every frame: where they rest and where they were last frame.
  std::vector<std::size_t> movers;
  // Both run parallel to movers. The draws hold pointers into previous, so it must not be resized
  // once move_props() has run.
  std::vector<glm::mat4> rest, previous;
};

// Every mover steps along a small circle of its own.
void move_props(Scene& scene, int frame) {
  for (std::size_t k = 0; k < scene.movers.size(); ++k) {
    DrawItem& draw = scene.frame.draws[scene.movers[k]];
    // The index k shifts the phase by one radian from mover to mover, so they don't swing
    // together. At 0.1 radian a frame a circle takes about 63 frames.
    const float t = 0.1f * static_cast<float>(frame) + static_cast<float>(k);
    // Must come before the new matrix is written, or the previous and the current place would be
    // the same.
    scene.previous[k] = draw.world;
    // Starts from the rest place every time, so the movers never drift away. The offset is applied
    // inside the rest matrix, so the prop's own scale and turn act on it too: a prop scaled by 1.5
    // along x swings 0.75 that way instead of 0.5.
    draw.world = glm::translate(scene.rest[k], glm::vec3(std::cos(t), 0.0f, std::sin(t)) * 0.5f);
    draw.moved = true;
    draw.previous_world = &scene.previous[k];
  }
}

// The first `count` props (after the ground) move.
void add_movers(Scene& scene, std::size_t count) {
  // Draw 0 is the ground, so at most size() - 1 draws can move. The list must hold at least that
  // one draw, or the unsigned subtraction would wrap.
  count = std::min(count, scene.frame.draws.size() - 1);
  for (std::size_t k = 0; k < count; ++k) {
    scene.movers.push_back(1 + k);
    scene.rest.push_back(scene.frame.draws[1 + k].world);
  }
  // Sized once here, before move_props() hands out addresses of its elements.
  scene.previous.resize(count);
}

// Camera-facing quads of drifting particles, as the game's effect meshes are written each frame.
void write_effects(Scene& scene, int frame) {
  // Without quads no mesh was added, so there is no handle to look up.
  if (scene.effect_quads == 0) return;
  Mesh& m = *scene.assets.meshes.get_mut(scene.effects);
  m.positions.clear();
  m.normals.clear();
  m.uv0.clear();
  m.colors.clear();
  m.indices.clear();
  // The generator starts from the same seed on every call, so each quad gets the same x, z, size
  // and starting height in every frame and only t moves it. A seed that ran on would scatter the
  // quads anew each frame.
  std::uint32_t rng = 777;
  const float t = 0.05f * static_cast<float>(frame);
  for (std::size_t q = 0; q < scene.effect_quads; ++q) {
    // The height climbs with t and wraps within 4 units, so it stays between 0.5 and 4.5. In frame
    // 100 t is 5; a quad that starts at 2 reaches 7, which wraps to 3 and gives a height of 3.5.
    const glm::vec3 c(rand01(rng) * 40.0f - 20.0f, 0.5f + std::fmod(rand01(rng) * 4.0f + t, 4.0f),
                      rand01(rng) * 26.0f - 13.0f);
    const float r = 0.1f + 0.2f * rand01(rng);
    // Read before the four corners are pushed, so it is the index of the first of them. The second
    // quad has base 4 and the indices 4, 5, 6, 4, 6, 7.
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const glm::vec2& k : corners) {
      m.positions.push_back(c + glm::vec3(k.x * r, k.y * r, 0.0f));
      m.normals.push_back({0, 0, 1});
      // Maps the corners from -1..1 to the texture range 0..1.
      m.uv0.push_back(k * 0.5f + 0.5f);
      m.colors.push_back({1.0f, 0.6f, 0.2f, 0.5f});
    }
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
}

void add_effects(Scene& scene, std::size_t quads) {
  scene.effect_quads = quads;
  if (quads == 0) return;
  StandardMaterial m;
  m.alpha_mode = AlphaMode::Blend;
  m.unlit = true;
  scene.effects = scene.assets.meshes.add(Mesh{});
  // Fills the mesh once, so that it already has its quads when the draw is added.
  write_effects(scene, 0);
  DrawItem draw{scene.effects, scene.assets.materials.add(m), glm::mat4(1.0f)};
  draw.casts_shadows = false;
  // The quads are spread over the whole field and rewritten each frame, so the draw is left out of
  // the frustum test and is sent in every frame.
  draw.frustum_cull = false;
  scene.frame.draws.push_back(draw);
}

void build(Scene& scene, std::uint32_t width, std::uint32_t height) {
  RenderAssets& a = scene.assets;
  Frame& f = scene.frame;
  // One generator feeds props, objects and lights in turn, so an extra draw from it changes
  // everything placed after that point, and timings no longer compare with earlier runs.
  std::uint32_t rng = 12345;
  const float pitch = 0.9f, distance = 28.0f;
  // Comes to about (0, 21.9, 17.4), close to where measure() puts the eye at yaw 0. The warm-up of
  // the first run still uses this camera.
  const glm::vec3 eye(0.0f, std::sin(pitch) * distance, std::cos(pitch) * distance);
  f.camera.world = glm::inverse(glm::lookAt(eye, glm::vec3(0), glm::vec3(0, 1, 0)));
  f.camera.clear_color = Color::srgb(0.55f, 0.7f, 0.85f);
  DistanceFog fog;
  // The fog has the colour of the background, so the far ground fades into it without an edge.
  fog.color = f.camera.clear_color;
  fog.start = 40.0f;
  fog.end = 110.0f;
  fog.directional_light_color = Color::srgb(0.98f, 0.95f, 0.9f, 0.25f);
  fog.directional_light_exponent = 20.0f;
  f.camera.fog = fog;
  SunLight sun;
  sun.direction = glm::normalize(glm::vec3(-0.565f, -0.736f, -0.374f));
  sun.light.color = Color::srgb(0.98f, 0.95f, 0.9f);
  sun.light.illuminance = 12000.0f;
  sun.light.shadows_enabled = true;
  sun.light.cascades = build_cascades(2, 0.1f, 90.0f, 30.0f, 0.2f);
  f.suns.push_back(sun);
  f.ambient = {Color::srgb(0.8f, 0.85f, 1.0f), 1500.0f};
  f.target = a.images.add(Image::target(width, height));

  StandardMaterial ground_material;
  ground_material.base_color = Color::srgb(0.35f, 0.5f, 0.25f);
  ground_material.perceptual_roughness = 0.95f;
  // Has to be the first draw, since add_movers() starts counting after it.
  f.draws.push_back({a.meshes.add(ground(60.0f)), a.materials.add(ground_material), glm::mat4(1.0f)});
  scene.distinct_pairs = 1;

  // 500 props of 20 meshes, each mesh with its own shared material.
  for (int k = 0; k < 20; ++k) {
    // The remainders vary the shape from mesh to mesh: k = 13 gives 5 rings, 9 segments and a
    // squash of 1.2.
    const Handle<Mesh> mesh = a.meshes.add(sphere(4 + k % 3, 6 + k % 5, 0.6f + 0.1f * (k % 7)));
    StandardMaterial m;
    m.base_color = Color::srgb(0.3f + 0.03f * k, 0.28f, 0.22f + 0.02f * k);
    m.perceptual_roughness = 0.8f;
    const auto material = a.materials.add(m);
    // The 25 copies share the same mesh and material handles and differ only in their matrix, so
    // 500 props come to 20 pairs that can be batched.
    for (int i = 0; i < 25; ++i) {
      const glm::vec3 p(rand01(rng) * 44.0f - 22.0f, 0.3f, rand01(rng) * 30.0f - 15.0f);
      glm::mat4 t = glm::translate(glm::mat4(1.0f), p);
      t = glm::rotate(t, rand01(rng) * 6.28f, glm::vec3(0, 1, 0));
      f.draws.push_back(
          {mesh, material,
           glm::scale(t, glm::vec3(0.5f + rand01(rng), 0.6f + rand01(rng), 0.5f + rand01(rng)))});
    }
    ++scene.distinct_pairs;
  }
  // 60 distinct objects, some of them glowing.
  for (int k = 0; k < 60; ++k) {
    // Each object gets a mesh and a material of its own, so none of the 60 can share a batch.
    // Every fourth is metallic (15) and every tenth glows (6).
    StandardMaterial m;
    m.base_color = Color::srgb(rand01(rng), rand01(rng), rand01(rng));
    m.metallic = k % 4 == 0 ? 1.0f : 0.0f;
    m.perceptual_roughness = 0.3f + 0.6f * rand01(rng);
    if (k % 10 == 0) m.emissive = Color::linear(4.0f, 1.5f, 0.3f);
    const glm::vec3 p(rand01(rng) * 40.0f - 20.0f, 1.0f, rand01(rng) * 26.0f - 13.0f);
    f.draws.push_back({a.meshes.add(sphere(8, 12, 1.0f + 0.5f * rand01(rng))), a.materials.add(m),
                       glm::scale(glm::translate(glm::mat4(1.0f), p), glm::vec3(1.2f))});
    ++scene.distinct_pairs;
  }
  // 32 is also the upper limit of --lights; main() cuts the list down afterwards, so the lights
  // that stay are the same for every count.
  for (int k = 0; k < 32; ++k) {
    PointLight light;
    light.color = Color::srgb(1.0f, 0.6f + 0.4f * rand01(rng), 0.3f + 0.5f * rand01(rng));
    light.intensity = 30000.0f;
    light.range = 6.0f;
    f.point_lights.push_back(
        {light, glm::vec3(rand01(rng) * 40.0f - 20.0f, 1.2f, rand01(rng) * 26.0f - 13.0f)});
  }
}

// CPU time of every thread of the process (the driver's rasteriser threads included), so the
// work per frame can be compared even on a busy machine.
double process_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  // Time on several threads adds up, so a frame can show more CPU time than wall time.
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Takes the vector by value, so sorting leaves the caller's frame order alone. It must not be
// empty. The position is rounded down: for 120 values, 0.5 gives index 59 and 1.0 gives 119, the
// largest.
double percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

// The graphics quality presets: post-processing on the camera and the sun's shadows.
struct PostPreset {
  const char* name;
  bool fxaa;
  // An empty optional leaves the effect off; apply_preset() copies only the ones that are set.
  std::optional<SmaaPreset> smaa;
  float sharpening;  // 0 = off
  std::optional<SsaoQuality> ambient_occlusion;
  bool contact_shadows;
  std::uint32_t shadow_map_size;
  std::uint32_t cascades;
  float first_cascade_far;
};

const PostPreset post_presets[] = {
    {"low", true, std::nullopt, 0.0f, std::nullopt, false, 1024, 1, 90.0f},
    {"medium", false, SmaaPreset::High, 0.0f, SsaoQuality::Low, false, 1024, 2, 30.0f},
    {"high", false, SmaaPreset::High, 0.0f, SsaoQuality::Medium, false, 2048, 2, 30.0f},
    {"ultra", false, SmaaPreset::Ultra, 0.3f, SsaoQuality::High, true, 4096, 3, 30.0f},
};

void apply_preset(const PostPreset& p, Frame& frame, Renderer& renderer) {
  PostEffects& e = frame.camera.post;
  // Clears what an earlier preset left behind, since with --post all the same frame goes through
  // every preset in turn.
  e = {};
  if (p.fxaa) e.fxaa = Fxaa{};
  if (p.smaa) e.smaa = Smaa{*p.smaa};
  if (p.sharpening > 0.0f) e.sharpening = ContrastAdaptiveSharpening{true, p.sharpening, false};
  if (p.ambient_occlusion)
    e.ambient_occlusion = ScreenSpaceAmbientOcclusion{*p.ambient_occlusion, 0.7285f, 0.25f};
  if (p.contact_shadows) e.contact_shadows = ContactShadows{16, 0.1f, 0.3f};
  // On in every preset, the low one included, so it has no field in the table.
  e.bloom = Bloom{};
  DirectionalLight& sun = frame.suns[0].light;
  // Turned on whatever --no-shadows said, because the shadows are part of what a preset costs.
  sun.shadows_enabled = true;
  sun.contact_shadows_enabled = p.contact_shadows;
  sun.cascades = build_cascades(p.cascades, 0.1f, 90.0f, p.first_cascade_far, 0.2f);
  frame.camera.shadow_filter = ShadowFilter::Gaussian;
  // Only the depth prepass switch is carried over from the current settings, so --no-prepass holds
  // for the presets too.
  renderer.set_settings({p.shadow_map_size, renderer.settings().depth_prepass});
}

// measure() appends one value to each vector per timed frame, so blocks of the same setting add up
// to one set of samples.
struct Timings {
  std::vector<double> frame_ms, cpu_ms, ours_ms, work_ms;
  FrameStats last;
};

// Renders `frames` frames of the turning camera starting at `first`, after a warm-up (uploads,
// shader compiles and target allocations are not what is measured), adding to `t`.
bool still_camera = false;

double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// An empty frame through the renderer against the floor: one clear of a target and a finish.
void time_empty_frame(Renderer& renderer, std::uint32_t width, std::uint32_t height, int frames) {
  RenderAssets assets;
  Frame frame;
  frame.camera.clear_color = Color::srgb(0.1f, 0.1f, 0.12f);
  frame.target = assets.images.add(Image::target(width, height));
  // Warm-up, so that the first use of the target isn't among the samples.
  for (int i = 0; i < 3; ++i) renderer.render(assets, frame);
  renderer.finish();
  GLuint texture = 0, framebuffer = 0;
  glCreateTextures(GL_TEXTURE_2D, 1, &texture);
  glTextureStorage2D(texture, 1, GL_SRGB8_ALPHA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  glCreateFramebuffers(1, &framebuffer);
  glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, texture, 0);
  const float clear[4] = {0.1f, 0.1f, 0.12f, 1.0f};
  std::vector<double> empty, raw;
  const int block = 8;
  // Whole blocks are run, so the count is rounded up: 100 frames give 13 blocks, or 104 samples on
  // each side.
  for (int done = 0; done < frames; done += block) {
    for (int i = 0; i < block; ++i) {
      const auto start = std::chrono::steady_clock::now();
      renderer.render(assets, frame);
      renderer.finish();
      empty.push_back(ms_since(start));
    }
    for (int i = 0; i < block; ++i) {
      const auto start = std::chrono::steady_clock::now();
      // Clears the framebuffer by name without binding it, so the renderer's bindings stay as they
      // were. glFinish waits for the clear to be done, as the other side waits with finish().
      glClearNamedFramebufferfv(framebuffer, GL_COLOR, 0, clear);
      glFinish();
      raw.push_back(ms_since(start));
    }
  }
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(1, &texture);
  const double e = percentile(empty, 0.5), r = percentile(raw, 0.5);
  fmt::print(
      "empty frame {}x{}: median {:.2f} ms through the renderer, {:.2f} ms for a raw clear and finish: "
      "{:.2f}x\n",
      width, height, e, r, e / r);
}

void measure(Renderer& renderer, Scene& scene, int first, int frames, Timings& t) {
  // The warm-up always uses frames 0 to 2, whatever `first` is. Reading the pixels back afterwards
  // needs the finished image, so the warm-up's drawing is over before the first timed frame.
  for (int i = 0; i < 3; ++i) {
    write_effects(scene, i);
    move_props(scene, i);
    renderer.render(scene.assets, scene.frame);
  }
  (void)renderer.read_pixels(*scene.frame.target);
  // The frame number alone sets the particles, the movers and the camera, so two calls with the
  // same `first` render the same poses.
  for (int i = first; i < first + frames; ++i) {
    // Both updates come before the clocks start, so rewriting the mesh and the matrices isn't
    // timed, though what render() then does with them is.
    write_effects(scene, i);
    move_props(scene, i);
    // Turn the camera a little so culling and cascades work every frame.
    const float yaw = still_camera ? 0.0f : 0.01f * static_cast<float>(i);
    // At yaw 0 the eye is at (0, 22, 17.4). It follows a slightly flattened circle around the
    // centre, with frame 100 one radian on.
    const glm::vec3 eye(std::sin(yaw) * 16.0f, 22.0f, std::cos(yaw) * 17.4f);
    scene.frame.camera.world = glm::inverse(glm::lookAt(eye, glm::vec3(0), glm::vec3(0, 1, 0)));
    const auto start = std::chrono::steady_clock::now();
    const double work_start = process_cpu_ms();
    t.last = renderer.render(scene.assets, scene.frame);
    // Waits for the drawing to finish before the clocks are read; otherwise the frame time would
    // cover little more than handing over the commands.
    renderer.finish();
    t.work_ms.push_back(process_cpu_ms() - work_start);
    t.frame_ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    t.cpu_ms.push_back(t.last.cpu_ms);
    t.ours_ms.push_back(t.last.prepare_ms);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 120;
  std::uint32_t width = 1280, height = 720;
  std::string png;
  std::uint32_t shadow_map = 2048;
  bool shadows = true;
  bool prepass = true;
  int lights = 32;
  std::string post;
  bool compare = false, empty = false;
  int effects = 0;
  int moving = 0;
  // A flag that needs a value matches only if another argument follows, and ++i steps over that
  // value. Without one it ends in the last branch with the usage text.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--frames" && i + 1 < argc)
      frames = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--width" && i + 1 < argc)
      width = static_cast<std::uint32_t>(std::atoi(argv[++i]));
    else if (arg == "--height" && i + 1 < argc)
      height = static_cast<std::uint32_t>(std::atoi(argv[++i]));
    else if (arg == "--png" && i + 1 < argc)
      png = argv[++i];
    else if (arg == "--shadow-map" && i + 1 < argc)
      shadow_map = static_cast<std::uint32_t>(std::atoi(argv[++i]));
    else if (arg == "--no-shadows")
      shadows = false;
    else if (arg == "--no-prepass")
      prepass = false;
    else if (arg == "--lights" && i + 1 < argc)
      lights = std::clamp(std::atoi(argv[++i]), 0, 32);
    else if (arg == "--post" && i + 1 < argc)
      post = argv[++i];
    else if (arg == "--still")
      still_camera = true;
    else if (arg == "--compare")
      compare = true;
    else if (arg == "--empty")
      empty = true;
    else if (arg == "--effects" && i + 1 < argc)
      effects = std::max(0, std::atoi(argv[++i]));
    else if (arg == "--moving" && i + 1 < argc)
      moving = std::max(0, std::atoi(argv[++i]));
    else {
      fmt::print(
          stderr,
          "usage: render_bench [--frames N] [--width W] [--height H] [--shadow-map N] [--no-shadows] "
          "[--no-prepass] "
          "[--lights N] [--png FILE] [--post low|medium|high|ultra|all] [--still] [--compare] [--empty] "
          "[--effects N] [--moving N]\n");
      // Bad arguments return 2; a missing GPU context or renderer returns 1.
      return 2;
    }
  }
  // Checked before the context is made, so a mistyped name fails at once and not after the main
  // run.
  const bool known_post = post.empty() || post == "all" ||
                          std::any_of(std::begin(post_presets), std::end(post_presets),
                                      [&](const PostPreset& p) { return post == p.name; });
  if (!known_post) {
    fmt::print(stderr, "render_bench: unknown --post preset \"{}\" (low, medium, high, ultra or all)\n",
               post);
    return 2;
  }
  std::string error;
  // Declared before the renderer made from it, so it is destroyed after it.
  auto context = GpuContext::create_offscreen(error);
  if (!context) {
    fmt::print(stderr, "render_bench: {}\n", error);
    return 1;
  }
  auto renderer = Renderer::create(*context, error);
  if (!renderer) {
    fmt::print(stderr, "render_bench: {}\n", error);
    return 1;
  }
  renderer->set_settings({shadow_map, prepass});
  // Returns before the scene is built, so --compare, --png and --post do nothing together with
  // --empty.
  if (empty) {
    time_empty_frame(*renderer, width, height, frames);
    return 0;
  }
  Scene scene;
  build(scene, width, height);
  scene.frame.suns[0].light.shadows_enabled = shadows;
  scene.frame.point_lights.resize(static_cast<std::size_t>(lights));
  // The effects go to the end of the draw list, so the indices that add_movers() takes from the
  // front aren't shifted.
  add_effects(scene, static_cast<std::size_t>(effects));
  add_movers(scene, static_cast<std::size_t>(moving));
  Timings base;
  measure(*renderer, scene, 0, frames, base);
  const std::vector<double>&frame_ms = base.frame_ms, &cpu_ms = base.cpu_ms, &ours_ms = base.ours_ms,
        &work_ms = base.work_ms;
  const FrameStats& last = base.last;
  // Counted for each draw, so a mesh used by 25 props counts 25 times.
  std::size_t triangles = 0;
  for (const DrawItem& d : scene.frame.draws)
    triangles += scene.assets.meshes.get(d.mesh)->indices.size() / 3;
  fmt::print(
      "render_bench: {}x{}, {} frames, {} draws ({} triangles, {} moving), {} point lights, shadow map {}{}, {} "
      "effect quads\n",
      width, height, frames, scene.frame.draws.size(), triangles, scene.movers.size(),
      scene.frame.point_lights.size(), shadow_map, shadows ? "" : " (off)", scene.effect_quads);
  fmt::print("frame (GPU finished): median {:.2f} ms, worst {:.2f} ms\n", percentile(frame_ms, 0.5),
             percentile(frame_ms, 1.0));
  fmt::print("CPU work of all threads per frame: median {:.1f} ms\n", percentile(work_ms, 0.5));
  fmt::print("CPU in our code (batching, culling, cascades, uniforms): median {:.3f} ms, worst {:.3f} ms\n",
             percentile(ours_ms, 0.5), percentile(ours_ms, 1.0));
  fmt::print("CPU time of the render thread in render(), its driver work included: median {:.2f} ms\n",
             percentile(cpu_ms, 0.5));
  fmt::print(
      "vertices: prepass {}, main {}, shadow {} ({} of {} cascades drawn in the last frame)\n",
      last.prepass_vertices, last.main_vertices, last.shadow_vertices, last.shadow_cascades_drawn,
      scene.frame.suns[0].light.shadows_enabled ? scene.frame.suns[0].light.cascades.bounds.size() : 0);
  fmt::print("draw calls: main {} (distinct mesh-material pairs {}), shadow {}, instances {}, culled {}\n",
             last.draw_calls, scene.distinct_pairs, last.shadow_draw_calls, last.instances, last.culled);
  if (compare) {
    // Each switch off and on take turns in short blocks.
    const auto compare_setting = [&](const char* what, bool RendererSettings::*flag) {
      // Both copies start from the current settings and differ only in the one flag, which the
      // member pointer selects.
      RendererSettings old_settings = renderer->settings(), new_settings = old_settings;
      old_settings.*flag = false;
      new_settings.*flag = true;
      // Rounded down to whole blocks, but at least one: 100 frames give 12 rounds, or 96 frames a
      // side, and 5 frames still give 8.
      const int block = 8, rounds = std::max(1, frames / block);
      Timings old_path, new_path;
      for (int r = 0; r < rounds; ++r) {
        renderer->set_settings(old_settings);
        // Both sides get the same first frame, so they render the same poses. The warm-up inside
        // measure() takes the cost of switching the setting.
        measure(*renderer, scene, r * block, block, old_path);
        renderer->set_settings(new_settings);
        measure(*renderer, scene, r * block, block, new_path);
      }
      // Leaves the flag on, so the next comparison and the pictures after it run with it.
      renderer->set_settings(new_settings);
      const double f0 = percentile(old_path.frame_ms, 0.5), f1 = percentile(new_path.frame_ms, 0.5);
      fmt::print(
          "compare ({} frames each): without {} {:.2f} ms, with it {:.2f} ms: {:.2f}x; CPU work {:.1f} "
          "against {:.1f} ms\n",
          rounds * block, what, f0, f1, f1 / f0, percentile(old_path.work_ms, 0.5),
          percentile(new_path.work_ms, 0.5));
    };
    compare_setting("the shadow cache", &RendererSettings::shadow_cache);
    compare_setting("the lights culled by depth", &RendererSettings::light_depth_culling);
  }
  if (!png.empty()) {
    // Saves whatever was rendered last into the scene's target, which after --compare is the last
    // frame of that comparison.
    if (!write_png(png, width, height, renderer->read_pixels(*scene.frame.target))) return 1;
    fmt::print("wrote {}\n", png);
  }
  if (!post.empty()) {
    // Effects off and the preset take turns in short blocks, so a busy machine slows both alike.
    const Frame off_frame = scene.frame;
    const RendererSettings off_settings = renderer->settings();
    Frame preset_frame = scene.frame;
    // A target of its own keeps the preset's picture apart from the one with effects off, which is
    // drawn in alternating blocks.
    preset_frame.target = scene.assets.images.add(Image::target(width, height));
    const int block = 8, rounds = std::max(1, frames / block);
    fmt::print("post presets against effects off (medians of {} frames each, in blocks of {}):\n",
               rounds * block, block);
    for (const PostPreset& p : post_presets) {
      if (post != "all" && post != p.name) continue;
      apply_preset(p, preset_frame, *renderer);
      Timings on, off;
      for (int r = 0; r < rounds; ++r) {
        // The whole frame is swapped, draws included. The copied draws still point into
        // scene.previous, which stays in place throughout.
        scene.frame = off_frame;
        renderer->set_settings(off_settings);
        measure(*renderer, scene, r * block, block, off);
        scene.frame = preset_frame;
        // Needed again in every round, because the block with effects off has put back its own
        // renderer settings, shadow map size included.
        apply_preset(p, scene.frame, *renderer);
        measure(*renderer, scene, r * block, block, on);
      }
      const double f = percentile(on.frame_ms, 0.5), f0 = percentile(off.frame_ms, 0.5);
      const double w = percentile(on.work_ms, 0.5), w0 = percentile(off.work_ms, 0.5);
      fmt::print(
          "  {:<6} frame {:.2f} ms against {:.2f} ms off: {:.2f}x; CPU work {:.1f} ms against {:.1f}: "
          "{:.2f}x "
          "(shadow map {}, {} cascade(s))\n",
          p.name, f, f0, f / f0, w, w0, w / w0, p.shadow_map_size, p.cascades);
      if (!png.empty()) {
        // Puts the preset's name before the ending: shot.png becomes shot_low.png. A name without
        // a dot is kept whole, since substr then runs to the end.
        const std::string file = png.substr(0, png.rfind('.')) + "_" + p.name + ".png";
        if (write_png(file, width, height, renderer->read_pixels(*scene.frame.target)))
          fmt::print("wrote {}\n", file);
      }
    }
    // The scene gets its own frame and target back after the last preset.
    scene.frame = off_frame;
  }
  return 0;
}
