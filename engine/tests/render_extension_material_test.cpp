/*
 * Draws a quad with custom fragment shaders and reads the pixel at the centre of the view. A test
 * first calls frame(), which also creates the shared mesh, then add() to store a shader and a
 * material that points to it, and draws. Later edits go through the asset stores while the frame
 * keeps its handles, so a second draw shows whether the renderer picks up the change.
 */
#include "render_fixture.hpp"

#include <cstring>

using namespace render_test;

namespace {

// Tints the standard input by a uniform and by layer 1 of the first array, then shades it
// with the standard lighting.
constexpr const char* tint_shader = R"(
#include "standard_lib.glsl"
layout(std140, binding = EXT_UNIFORM_BINDING) uniform TintExt { vec4 tint; };
void main() {
  StandardInput s = standard_input();
  s.base_color.rgb *= tint.rgb * texture(ext_array0, vec3(s.uv, 1.0)).rgb;
  frag_color = standard_shade(s);
}
)";

// A lone vec4 in a std140 block is 16 bytes without padding, so the raw bytes match TintExt.
// Another member would have to follow std140 alignment.
std::vector<std::uint8_t> vec4_bytes(glm::vec4 v) {
  std::vector<std::uint8_t> bytes(sizeof v);
  std::memcpy(bytes.data(), &v, sizeof v);
  return bytes;
}

Image two_layer_array(Color layer0, Color layer1) {
  Image a = Image::solid(2, 2, layer0, ImageFormat::Rgba8Unorm);
  Image b = Image::solid(2, 2, layer1, ImageFormat::Rgba8Unorm);
  // Layers lie one after the other: 16 bytes for each 2x2 layer, 32 in all. The layer count and
  // dimension must be set to match.
  a.data.insert(a.data.end(), b.data.begin(), b.data.end());
  a.layers = 2;
  a.dimension = ImageDimension::D2Array;
  a.keep_cpu_copy = false;
  return a;
}

class ExtensionFixture : public RenderFixture {
 protected:
  Frame frame() {
    Frame f = basic_frame({0, 0, 3});
    f.camera.tonemapping = Tonemapping::None;
    mesh = assets.meshes.add(quad_mesh(2));
    return f;
  }
  Handle<ExtensionMaterial> add(const char* source, glm::vec4 tint, std::optional<Handle<Image>> array) {
    ExtensionMaterial m;
    m.base.base_color = Color::linear(1, 1, 1);
    // Unlit and white, so the pixel is just tint times array layer, with no light in the sum.
    m.base.unlit = true;
    m.uniforms = vec4_bytes(tint);
    m.arrays[0] = array;
    m.fragment = assets.shaders.add({"tint", source});
    return assets.extension_materials.add(m);
  }
  Handle<Mesh> mesh;
};

}  // namespace

TEST_F(ExtensionFixture, UniformAndArrayLayerChangeTheImage) {
  Frame f = frame();
  // Layer 0 is black, so sampling the wrong layer would turn the whole pixel black.
  const auto array = assets.images.add(two_layer_array(Color::linear(0, 0, 0), Color::linear(1, 1, 0.5f)));
  const auto m = add(tint_shader, {1, 0.5f, 1, 1}, array);
  f.draws.push_back({mesh, m, glm::mat4(1.0f)});
  const glm::ivec4 first = draw(f, 160, 90, "extension").at(80, 45);
  EXPECT_NEAR(first.r, 255, 2);
  // Linear 0.5 is about 0.735 in sRGB, and 0.735 * 255 is about 188.
  EXPECT_NEAR(first.g, 188, 2);  // 0.5
  EXPECT_NEAR(first.b, 188, 2);  // layer 1 has 0.5 blue
  EXPECT_TRUE(assets.images.get(array)->data.empty()) << "the CPU copy is dropped after upload";

  // Edits the stored material behind the same handle; the frame itself is untouched.
  assets.extension_materials.get_mut(m)->uniforms = vec4_bytes({0, 1, 0, 1});
  const glm::ivec4 second = draw(f).at(80, 45);
  EXPECT_NEAR(second.r, 0, 2);
  EXPECT_NEAR(second.g, 255, 2);
}

TEST_F(ExtensionFixture, MissingArrayBindsAWhiteFallback) {
  Frame f = frame();
  // With a white tint, anything but white from the empty array slot would show in the pixel.
  f.draws.push_back({mesh, add(tint_shader, {1, 1, 1, 1}, std::nullopt), glm::mat4(1.0f)});
  EXPECT_EQ(draw(f).at(80, 45), glm::ivec4(255, 255, 255, 255));
}

TEST_F(ExtensionFixture, BrokenShaderFallsBackToStandardShading) {
  // Both broken shaders come with a black tint, so a white pixel proves that the tint was not
  // applied.
  Frame f = frame();
  f.draws.push_back(
      {mesh, add("void main() { this is not glsl }", {0, 0, 0, 1}, std::nullopt), glm::mat4(1.0f)});
  // The standard shading of the base colour: white, untinted.
  EXPECT_EQ(draw(f).at(80, 45), glm::ivec4(255, 255, 255, 255));
  // An unknown include is reported the same way.
  f.draws[0].material = add("#include \"no_such_file.glsl\"\nvoid main() {}", {0, 0, 0, 1}, std::nullopt);
  EXPECT_EQ(draw(f).at(80, 45), glm::ivec4(255, 255, 255, 255));
}

// A shader rewritten in place, or a material given another shader, shades the next frame.
TEST_F(ExtensionFixture, EachFrameShadesWithTheShaderAsItIsNow) {
  const auto flat = [](const char* rgb) {
    return std::string("#include \"standard_lib.glsl\"\nvoid main() { frag_color = vec4(") + rgb +
           ", 1.0); }";
  };
  Frame f = frame();
  const auto m = add(tint_shader, {1, 1, 1, 1}, std::nullopt);
  f.draws.push_back({mesh, m, glm::mat4(1.0f)});
  EXPECT_EQ(draw(f).at(80, 45), glm::ivec4(255, 255, 255, 255));
  // The shader has already been drawn with once, so a program kept from that draw must not be
  // reused.
  assets.shaders.get_mut(assets.extension_materials.get(m)->fragment)->source = flat("1.0, 0.0, 0.0");
  // Added before the second draw, so that the third draw differs only in the material's handle.
  const auto green = assets.shaders.add({"green", flat("0.0, 1.0, 0.0")});
  EXPECT_EQ(draw(f).at(80, 45), glm::ivec4(255, 0, 0, 255));
  // A frame where no shader changed, only the material's choice of one.
  assets.extension_materials.get_mut(m)->fragment = green;
  EXPECT_EQ(draw(f).at(80, 45), glm::ivec4(0, 255, 0, 255));
}
