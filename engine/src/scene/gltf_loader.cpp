/*
 * Converts a glTF file into engine data: tinygltf parses the bytes, with file reads and image
 * decoding replaced by callbacks, and a Converter then translates the model step by step. The
 * steps depend on each other: materials look up converted images, meshes look up materials, and
 * skins and clips look up nodes. Indices in the converted data match those in the file, so an
 * unusable image keeps its slot. The first error stops the load, and scenes and animations are
 * added to the context only after all conversion has succeeded.
 */
#include "scene/gltf_loader.hpp"

#include "engine/log.hpp"
#include "scene/gltf_accessor.hpp"

#include <stb_image.h>

#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include <climits>
#include <cstring>

namespace engine::scene {
namespace {

using detail::read_floats;
using detail::read_uints;

// Every file a glTF names goes through the context, so nothing outside the asset folder is read.
bool fs_exists(const std::string&, void*) { return true; }
// Paths pass through unchanged and existence is always reported, which leaves the decision to
// fs_read; a file that cannot be read fails there with the context's own message.
std::string fs_expand(const std::string& path, void*) { return path; }
// The user pointer is the LoadContext that load_gltf registers with the callbacks, so the cast
// must stay in step with that call.
bool fs_read(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
  auto bytes = static_cast<assets::LoadContext*>(user)->read_relative(path, err);
  if (!bytes) return false;
  *out = std::move(*bytes);
  return true;
}
bool fs_write(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
  if (err) *err = "writing is not allowed";
  return false;
}

// Asks stb for four channels whatever the source has, so grey or RGB images also arrive as 8-bit
// RGBA. The source's own count lands in comp and is not used; images() accepts just this layout.
bool decode_image_cb(tinygltf::Image* image, int, std::string* err, std::string*, int, int,
                     const unsigned char* bytes, int size, void*) {
  int w = 0, h = 0, comp = 0;
  stbi_uc* pixels = stbi_load_from_memory(bytes, size, &w, &h, &comp, 4);
  if (!pixels) {
    if (err) *err += std::string("image decode failed: ") + stbi_failure_reason() + "\n";
    return false;
  }
  image->width = w;
  image->height = h;
  image->component = 4;
  image->bits = 8;
  image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
  // The width is widened before multiplying so that the byte count is computed in size_t, not int.
  image->image.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(pixels);
  return true;
}

// Copies raw floats, so V must consist of exactly N packed floats, as glm::vec3 does for N = 3 (12
// bytes per element).
template <typename V, std::size_t N>
std::vector<V> to_vec(const std::vector<std::array<float, N>>& in) {
  std::vector<V> out(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) std::memcpy(&out[i], in[i].data(), sizeof(float) * N);
  return out;
}

// Holds the state shared by the conversion steps. The model is borrowed and must outlive the
// converter. A step that returns false or nullopt leaves its reason in error.
struct Converter {
  const tinygltf::Model& model;
  GltfData data;
  std::string error;

  // Keeps the first message, so a precise one already written by an accessor reader wins over the
  // general one given here. It returns false so that callers can fail in one statement.
  bool fail(std::string why) {
    if (error.empty()) error = std::move(why);
    return false;
  }

  // Copies transforms and links, then gives each node its animation target id. Every node must
  // have at most one parent and be reachable from a node without one.
  bool nodes() {
    const std::size_t n = model.nodes.size();
    data.nodes.resize(n);
    std::vector<int> parent(n, -1);
    for (std::size_t i = 0; i < n; ++i) {
      const auto& src = model.nodes[i];
      NodeData& node = data.nodes[i];
      node.name = src.name;
      if (src.matrix.size() == 16) {
        glm::mat4 m;
        // Both glTF and glm store matrices by column, so the sixteen values are copied in order
        // without a transpose.
        for (int k = 0; k < 16; ++k) glm::value_ptr(m)[k] = static_cast<float>(src.matrix[k]);
        glm::vec3 skew;
        glm::vec4 perspective;
        glm::decompose(m, node.scale, node.rotation, node.translation, skew, perspective);
      } else {
        if (src.translation.size() == 3)
          node.translation = {src.translation[0], src.translation[1], src.translation[2]};
        // glTF stores a quaternion as x, y, z, w while this glm constructor takes w first: the
        // identity 0, 0, 0, 1 becomes quat(1, 0, 0, 0).
        if (src.rotation.size() == 4)
          node.rotation = glm::normalize(glm::quat(float(src.rotation[3]), float(src.rotation[0]),
                                                   float(src.rotation[1]), float(src.rotation[2])));
        if (src.scale.size() == 3) node.scale = {src.scale[0], src.scale[1], src.scale[2]};
      }
      if (src.mesh >= 0) {
        if (static_cast<std::size_t>(src.mesh) >= model.meshes.size())
          return fail("node names a missing mesh");
        node.mesh = static_cast<std::size_t>(src.mesh);
      }
      if (src.skin >= 0) {
        if (static_cast<std::size_t>(src.skin) >= model.skins.size())
          return fail("node names a missing skin");
        node.skin = static_cast<std::size_t>(src.skin);
      }
      for (int c : src.children) {
        // Rejects a child that is out of range, already has a parent, or is the node itself. A
        // child listed twice is caught too, because the first listing set its parent.
        if (c < 0 || static_cast<std::size_t>(c) >= n || parent[c] != -1 || static_cast<std::size_t>(c) == i)
          return fail("node hierarchy is not a forest");
        parent[c] = static_cast<int>(i);
        node.children.push_back(static_cast<std::size_t>(c));
      }
    }
    // Target ids follow the names from the top; walking down from the tops also finds cycles.
    std::size_t reached = 0;
    // An explicit stack keeps deep hierarchies from using up the call stack. A parent's target is
    // set before it is pushed, so it is ready when its children derive theirs.
    std::vector<std::size_t> stack;
    for (std::size_t i = 0; i < n; ++i)
      if (parent[i] == -1) {
        data.nodes[i].target = animation::child_target_id(animation::root_target_id, data.nodes[i].name);
        stack.push_back(i);
      }
    while (!stack.empty()) {
      const std::size_t i = stack.back();
      stack.pop_back();
      ++reached;
      for (std::size_t c : data.nodes[i].children) {
        data.nodes[c].target = animation::child_target_id(data.nodes[i].target, data.nodes[c].name);
        stack.push_back(c);
      }
    }
    // Nodes in a cycle all have parents, so no walk from the tops enters it. With node 0 alone and
    // nodes 1 and 2 naming each other as children, reached is 1 while n is 3.
    if (reached != n) return fail("node hierarchy has a cycle");
    return true;
  }

  // Resolves a texture to its image and writes the format and sampler onto that image. A missing
  // texture, source or pixel data gives nullopt, so the material goes without that texture and the
  // load continues.
  std::optional<TextureRef> texture(int index, bool srgb) {
    if (index < 0 || static_cast<std::size_t>(index) >= model.textures.size()) return std::nullopt;
    const auto& tex = model.textures[index];
    if (tex.source < 0 || static_cast<std::size_t>(tex.source) >= data.images.size()) return std::nullopt;
    render::Image& image = data.images[tex.source];
    if (image.data.empty()) return std::nullopt;
    // Colour textures are stored as sRGB and need decoding when sampled; normals, roughness and
    // occlusion are plain numbers that such decoding would distort.
    image.format = srgb ? render::ImageFormat::Rgba8Srgb : render::ImageFormat::Rgba8Unorm;
    if (tex.sampler >= 0 && static_cast<std::size_t>(tex.sampler) < model.samplers.size()) {
      const auto& s = model.samplers[tex.sampler];
      // Values other than the two named modes fall back to repeat, which is also glTF's default.
      auto wrap = [](int mode) {
        return mode == TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE     ? render::AddressMode::ClampToEdge
               : mode == TINYGLTF_TEXTURE_WRAP_MIRRORED_REPEAT ? render::AddressMode::MirrorRepeat
                                                               : render::AddressMode::Repeat;
      };
      image.sampler.address_u = wrap(s.wrapS);
      image.sampler.address_v = wrap(s.wrapT);
      if (s.magFilter == TINYGLTF_TEXTURE_FILTER_NEAREST)
        image.sampler.mag_filter = render::FilterMode::Nearest;
    }
    image.generate_mips = true;
    return TextureRef{static_cast<std::size_t>(tex.source)};
  }

  void images() {
    for (const auto& src : model.images) {
      render::Image image;
      // An image that does not hold exactly width * height * 4 bytes is still pushed, but empty,
      // so that later images keep their indices and texture() can recognise it.
      if (src.component == 4 && src.bits == 8 && src.width > 0 && src.height > 0 &&
          src.image.size() == static_cast<std::size_t>(src.width) * src.height * 4) {
        image.width = static_cast<std::uint32_t>(src.width);
        image.height = static_cast<std::uint32_t>(src.height);
        image.data = src.image;
      }
      data.images.push_back(std::move(image));
    }
  }

  // Needs images() to have run, since texture() looks up and changes entries in data.images.
  // Factors of the wrong length leave the material's defaults in place.
  void materials() {
    for (const auto& src : model.materials) {
      MaterialData m;
      m.name = src.name;
      auto& pbr = src.pbrMetallicRoughness;
      auto& out = m.material;
      if (pbr.baseColorFactor.size() == 4)
        out.base_color = render::Color::linear(float(pbr.baseColorFactor[0]), float(pbr.baseColorFactor[1]),
                                               float(pbr.baseColorFactor[2]), float(pbr.baseColorFactor[3]));
      out.metallic = float(pbr.metallicFactor);
      out.perceptual_roughness = float(pbr.roughnessFactor);
      if (src.emissiveFactor.size() == 3)
        out.emissive = render::Color::linear(float(src.emissiveFactor[0]), float(src.emissiveFactor[1]),
                                             float(src.emissiveFactor[2]));
      // Other strings, including OPAQUE, leave the default alpha mode.
      if (src.alphaMode == "MASK")
        out.alpha_mode = render::AlphaMode::Mask;
      else if (src.alphaMode == "BLEND")
        out.alpha_mode = render::AlphaMode::Blend;
      out.alpha_cutoff = float(src.alphaCutoff);
      out.double_sided = src.doubleSided;
      if (src.doubleSided) out.cull_mode = render::CullMode::None;
      m.base_color_texture = texture(pbr.baseColorTexture.index, true);
      m.emissive_texture = texture(src.emissiveTexture.index, true);
      m.metallic_roughness_texture = texture(pbr.metallicRoughnessTexture.index, false);
      m.normal_texture = texture(src.normalTexture.index, false);
      m.occlusion_texture = texture(src.occlusionTexture.index, false);
      data.materials.push_back(std::move(m));
    }
  }

  // Positions are required and set the vertex count; the other attributes are optional but must
  // match it. Materials must already be converted, both to check the index and to see whether
  // tangents are needed.
  bool meshes() {
    for (const auto& src : model.meshes) {
      std::vector<PrimitiveData> prims;
      for (const auto& p : src.primitives) {
        // A mode of -1 means the file gave none, and glTF then defaults to triangles. Other modes
        // are skipped with a warning, so a mesh may end up with fewer primitives than the file
        // lists, or none.
        if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) {
          log::get("engine::assets")
              ->warn("glTF mesh \"{}\": a primitive that is not a triangle list is skipped", src.name);
          continue;
        }
        PrimitiveData out;
        // Gives -1 for an absent attribute. Optional ones test for that, while for POSITION the
        // reader rejects -1 and so reports the accessor as missing.
        auto attr = [&](const char* name) {
          auto it = p.attributes.find(name);
          return it == p.attributes.end() ? -1 : it->second;
        };
        auto pos = read_floats<3>(model, attr("POSITION"), &error);
        if (!pos) return false;
        out.mesh.positions = to_vec<glm::vec3>(*pos);
        const std::size_t n = out.mesh.positions.size();
        // False both when the read failed and when the count differs, so one test covers both.
        auto same = [&](auto& opt) { return opt && opt->size() == n; };
        if (int a = attr("NORMAL"); a >= 0) {
          auto v = read_floats<3>(model, a, &error);
          if (!same(v)) return fail("normals do not match positions");
          out.mesh.normals = to_vec<glm::vec3>(*v);
        }
        if (int a = attr("TEXCOORD_0"); a >= 0) {
          auto v = read_floats<2>(model, a, &error);
          if (!same(v)) return fail("uvs do not match positions");
          out.mesh.uv0 = to_vec<glm::vec2>(*v);
        }
        if (int a = attr("TANGENT"); a >= 0) {
          auto v = read_floats<4>(model, a, &error);
          if (!same(v)) return fail("tangents do not match positions");
          out.mesh.tangents = to_vec<glm::vec4>(*v);
        }
        if (int a = attr("COLOR_0"); a >= 0) {
          // Colours may have three or four components. The four-component read is tried first; if
          // it fails, three are read and alpha is set to 1.
          if (auto v4 = read_floats<4>(model, a, &error); same(v4)) {
            out.mesh.colors = to_vec<glm::vec4>(*v4);
          } else if (auto v3 = read_floats<3>(model, a, &error); same(v3)) {
            for (auto& c : *v3) out.mesh.colors.emplace_back(c[0], c[1], c[2], 1.0f);
          } else {
            return fail("colours do not match positions");
          }
          // A successful three-component read leaves the message of the failed first attempt
          // behind. Without this, fail() would keep that stale text for a later, unrelated error.
          error.clear();
        }
        if (int a = attr("JOINTS_0"); a >= 0) {
          auto j = read_uints<4>(model, a, &error);
          // Joints without weights fail here, since the absent attribute becomes accessor -1.
          // Weights without joints are never read.
          auto w = read_floats<4>(model, attr("WEIGHTS_0"), &error);
          if (!same(j) || !same(w)) return fail("joints or weights do not match positions");
          for (auto& q : *j) {
            // Refuses indices above 65535 before they are stored, so that 65536, for example, is
            // reported as an error.
            if (std::max({q[0], q[1], q[2], q[3]}) > 0xffff) return fail("joint index out of range");
            out.mesh.joints.emplace_back(q[0], q[1], q[2], q[3]);
          }
          out.mesh.weights = to_vec<glm::vec4>(*w);
        }
        if (p.indices >= 0) {
          auto idx = read_uints<1>(model, p.indices, &error);
          if (!idx) return false;
          for (auto& i : *idx) out.mesh.indices.push_back(i[0]);
        }
        // Validation comes before tangent generation, so that generation starts from a mesh that
        // has passed it.
        if (auto bad = out.mesh.validate()) return fail("mesh \"" + src.name + "\": " + *bad);
        if (p.material >= 0 && static_cast<std::size_t>(p.material) < data.materials.size())
          out.material = static_cast<std::size_t>(p.material);
        // Tangents are generated only where a normal map will use them and the file supplied none.
        if (out.mesh.tangents.empty() && out.material && data.materials[*out.material].normal_texture)
          out.mesh.generate_tangents();
        prims.push_back(std::move(out));
      }
      data.meshes.push_back(std::move(prims));
    }
    return true;
  }

  // Needs nodes() to have filled data.nodes. Each joint is paired by position with one inverse
  // bind matrix.
  bool skins() {
    for (const auto& src : model.skins) {
      SkinData skin;
      for (int j : src.joints) {
        if (j < 0 || static_cast<std::size_t>(j) >= data.nodes.size())
          return fail("skin names a missing joint");
        skin.joints.push_back(static_cast<std::size_t>(j));
      }
      if (src.inverseBindMatrices >= 0) {
        auto m = read_floats<16>(model, src.inverseBindMatrices, &error);
        // More matrices than joints are accepted and the surplus is ignored; fewer would leave
        // joints without one.
        if (!m || m->size() < skin.joints.size())
          return fail("inverse bind matrices do not match the joints");
        for (std::size_t i = 0; i < skin.joints.size(); ++i)
          skin.inverse_bind.push_back(glm::make_mat4((*m)[i].data()));
      } else {
        // Without an accessor glTF takes the matrices as identity, and the list still gets one
        // entry per joint.
        skin.inverse_bind.assign(skin.joints.size(), glm::mat4(1.0f));
      }
      data.skins.push_back(std::move(skin));
    }
    return true;
  }

  // Builds one clip from the channels, each filling a single property of its node's curves.
  // Channels with an invalid node or sampler are skipped, but unreadable data or a malformed curve
  // fails the whole clip.
  std::optional<animation::AnimationClip> clip(const tinygltf::Animation& src) {
    animation::AnimationClip out;
    for (const auto& ch : src.channels) {
      if (ch.target_node < 0 || static_cast<std::size_t>(ch.target_node) >= data.nodes.size()) continue;
      if (ch.sampler < 0 || static_cast<std::size_t>(ch.sampler) >= src.samplers.size()) continue;
      const auto& s = src.samplers[ch.sampler];
      const auto interp = s.interpolation == "STEP"          ? animation::Interpolation::Step
                          : s.interpolation == "CUBICSPLINE" ? animation::Interpolation::CubicSpline
                                                             : animation::Interpolation::Linear;
      auto times = read_floats<1>(model, s.input, &error);
      if (!times) return std::nullopt;
      animation::TargetCurves curves;
      // Shared by the vector and quaternion curves. The return value is the curve's own validity
      // check, made once interpolation, times and values are all set.
      auto fill = [&](auto& curve, const auto& values) {
        curve.interpolation = interp;
        for (auto& t : *times) curve.times.push_back(t[0]);
        curve.values = values;
        return curve.valid();
      };
      if (ch.target_path == "translation" || ch.target_path == "scale") {
        auto v = read_floats<3>(model, s.output, &error);
        if (!v) return std::nullopt;
        animation::Curve<glm::vec3> c;
        if (!fill(c, to_vec<glm::vec3>(*v))) {
          fail("animation \"" + src.name + "\": malformed curve");
          return std::nullopt;
        }
        (ch.target_path == "translation" ? curves.translation : curves.scale) = std::move(c);
      } else if (ch.target_path == "rotation") {
        auto v = read_floats<4>(model, s.output, &error);
        if (!v) return std::nullopt;
        std::vector<glm::quat> q;
        // Reorders x, y, z, w to the w-first constructor, as nodes() does, but without
        // normalizing.
        for (auto& e : *v) q.emplace_back(e[3], e[0], e[1], e[2]);
        animation::Curve<glm::quat> c;
        if (!fill(c, q)) {
          fail("animation \"" + src.name + "\": malformed curve");
          return std::nullopt;
        }
        curves.rotation = std::move(c);
      } else {
        continue;  // morph weights: no consumer
      }
      // Curves are filed under the target id computed in nodes(), not the node index, so nodes()
      // must run before any clip is built.
      out.add(data.nodes[ch.target_node].target, std::move(curves));
    }
    return out;
  }
};

}  // namespace

assets::LoadResult<Gltf> load_gltf(std::span<const std::uint8_t> bytes, assets::LoadContext& ctx) {
  // The parser takes an unsigned int length, and a larger size would be cut short by the casts
  // below.
  if (bytes.size() > static_cast<std::size_t>(UINT_MAX)) return assets::LoadError{"file too large"};
  tinygltf::TinyGLTF parser;
  parser.SetFsCallbacks(tinygltf::FsCallbacks{&fs_exists, &fs_expand, &fs_read, &fs_write, &ctx});
  parser.SetImageLoader(&decode_image_cb, nullptr);
  tinygltf::Model model;
  std::string err, warn;
  // Binary files start with these four bytes, so the content decides the parser, not the file
  // name. Input shorter than four bytes goes to the text parser.
  const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
  const bool ok =
      binary ? parser.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(),
                                           static_cast<unsigned>(bytes.size()), "")
             : parser.LoadASCIIFromString(&model, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                          static_cast<unsigned>(bytes.size()), "");
  if (!ok) return assets::LoadError{"glTF: " + (err.empty() ? std::string("parse failed") : err)};

  Converter conv{model, {}, {}};
  conv.images();
  conv.materials();
  // The order matters, and || stops at the first failing step, so later steps never see
  // half-filled data.
  if (!conv.nodes() || !conv.meshes() || !conv.skins()) return assets::LoadError{"glTF: " + conv.error};
  std::vector<animation::AnimationClip> clips;
  for (const auto& a : model.animations) {
    auto c = conv.clip(a);
    if (!c) return assets::LoadError{"glTF: " + conv.error};
    clips.push_back(std::move(*c));
  }

  Gltf gltf;
  // The data becomes shared and constant here, so every scene can hold the same copy. The
  // converter's data is moved from and must not be used after this.
  auto data = std::make_shared<const GltfData>(std::move(conv.data));
  gltf.data = data;
  for (std::size_t i = 0; i < model.scenes.size(); ++i) {
    Scene scene{model.scenes[i].name, data, {}};
    // Root indices outside the node list are dropped without failing the load.
    for (int r : model.scenes[i].nodes)
      if (r >= 0 && static_cast<std::size_t>(r) < data->nodes.size())
        scene.roots.push_back(static_cast<std::size_t>(r));
    // Labels use the index because names may be empty or repeated; the first scene is Scene0.
    auto h = ctx.add_labelled("Scene" + std::to_string(i), std::move(scene));
    if (!model.scenes[i].name.empty()) gltf.named_scenes.emplace(model.scenes[i].name, h);
    gltf.scenes.push_back(std::move(h));
  }
  if (!gltf.scenes.empty()) {
    const int d = model.defaultScene;
    // An unset or out-of-range default falls back to the first scene: with two scenes, both -1 and
    // 5 select scene 0.
    gltf.default_scene = gltf.scenes[d >= 0 && static_cast<std::size_t>(d) < gltf.scenes.size() ? d : 0];
  }
  for (std::size_t i = 0; i < clips.size(); ++i) {
    auto h = ctx.add_labelled("Animation" + std::to_string(i), std::move(clips[i]));
    // Clips were pushed one per model animation, in order, so index i still finds the matching
    // name.
    if (!model.animations[i].name.empty()) gltf.named_animations.emplace(model.animations[i].name, h);
    gltf.animations.push_back(std::move(h));
  }
  return gltf;
}

}  // namespace engine::scene
