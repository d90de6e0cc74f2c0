/*
 * Builds a small glTF model in memory and saves it to disk, so tests need no asset file of their
 * own. push_data appends bytes to buffer 0 and hands back an accessor index, which make_rig stores
 * in the primitive, the skin and the animation samplers. Nodes, joints, textures and materials
 * refer to each other by plain vector index, so the order in which they are added is part of the
 * data. write_rig builds a new model on each call and picks the container format.
 */
#pragma once
// A tiny rigged glTF made in code: Root -> Hip (joint) -> Knee (joint), and a skinned Body
// triangle under Root. Clips: 0 "Walk" (Hip turns 90 degrees about Z over 1 s, linear; Knee
// steps up by 1 at 0.5 s), 1 "Bob" (Hip translation on a cubic spline over 2 s).
#include <tiny_gltf.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace test_rig {

// Wraps the bytes in a new view and accessor and returns the accessor's index. Buffer 0 must
// already exist. `count` is in elements of `type`, not bytes or floats, and nothing checks it
// against `bytes`: nine position floats are 36 bytes and a count of 3.
inline int push_data(tinygltf::Model& m, const void* data, std::size_t bytes, int type, int component,
                     std::size_t count, int target = 0) {
  // glTF wants accessor data aligned to its component size, and 4 suits both floats and shorts.
  // The six bytes of indices end at 114, for example, so the matrices after them start at 116.
  auto& buf = m.buffers[0].data;
  while (buf.size() % 4) buf.push_back(0);
  const std::size_t offset = buf.size();
  buf.resize(offset + bytes);
  std::memcpy(buf.data() + offset, data, bytes);
  tinygltf::BufferView view;
  view.buffer = 0;
  view.byteOffset = offset;
  view.byteLength = bytes;
  view.target = target;
  m.bufferViews.push_back(view);
  tinygltf::Accessor a;
  a.bufferView = static_cast<int>(m.bufferViews.size() - 1);
  a.componentType = component;
  a.type = type;
  a.count = count;
  m.accessors.push_back(a);
  return static_cast<int>(m.accessors.size() - 1);
}

// Adds an RGBA8 image (stored as PNG) and a texture of it; returns the texture's index.
inline int add_texture(tinygltf::Model& m, int width, int height, std::vector<unsigned char> rgba,
                       int sampler = -1) {
  tinygltf::Image image;
  // These fields describe raw pixels, so `rgba` has to hold width * height * 4 bytes: 16 for the 2
  // by 2 image of the rig.
  image.width = width;
  image.height = height;
  image.component = 4;
  image.bits = 8;
  image.pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
  image.mimeType = "image/png";
  image.image = std::move(rgba);
  m.images.push_back(image);
  tinygltf::Texture texture;
  texture.source = static_cast<int>(m.images.size() - 1);
  texture.sampler = sampler;
  m.textures.push_back(texture);
  return static_cast<int>(m.textures.size() - 1);
}

inline tinygltf::Model make_rig() {
  tinygltf::Model m;
  m.asset.version = "2.0";
  // push_data writes to buffer 0 without making it, so this comes before the first call.
  m.buffers.resize(1);

  const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  // Four joint slots a vertex, as indices into the skin's joint list and not into the nodes. With
  // the weights below, vertex 0 follows joint 0, vertex 1 is split evenly between both, and vertex
  // 2 follows joint 1.
  const std::uint16_t joints[] = {0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0};
  const float weights[] = {1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 1, 0, 0, 0};
  const std::uint16_t indices[] = {0, 1, 2};
  tinygltf::Primitive prim;
  prim.mode = TINYGLTF_MODE_TRIANGLES;
  prim.attributes["POSITION"] =
      push_data(m, positions, sizeof positions, TINYGLTF_TYPE_VEC3, TINYGLTF_COMPONENT_TYPE_FLOAT, 3);
  // glTF requires bounds on position accessors. back() is the right one only until the next
  // push_data.
  m.accessors.back().minValues = {0, 0, 0};
  m.accessors.back().maxValues = {1, 1, 0};
  prim.attributes["JOINTS_0"] =
      push_data(m, joints, sizeof joints, TINYGLTF_TYPE_VEC4, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, 3);
  prim.attributes["WEIGHTS_0"] =
      push_data(m, weights, sizeof weights, TINYGLTF_TYPE_VEC4, TINYGLTF_COMPONENT_TYPE_FLOAT, 3);
  prim.indices =
      push_data(m, indices, sizeof indices, TINYGLTF_TYPE_SCALAR, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, 3);
  prim.material = 0;
  tinygltf::Mesh mesh;
  mesh.name = "BodyMesh";
  mesh.primitives.push_back(prim);
  m.meshes.push_back(mesh);

  // The first texture, so it gets the index 0 that the material names below.
  add_texture(m, 2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});

  tinygltf::Material mat;
  mat.name = "Skin";
  mat.pbrMetallicRoughness.baseColorFactor = {0.5, 0.25, 1.0, 0.8};
  mat.pbrMetallicRoughness.baseColorTexture.index = 0;
  mat.pbrMetallicRoughness.metallicFactor = 0.1;
  mat.pbrMetallicRoughness.roughnessFactor = 0.7;
  mat.emissiveFactor = {0.2, 0.0, 0.0};
  mat.alphaMode = "BLEND";
  mat.doubleSided = true;
  m.materials.push_back(mat);

  // Stored column by column, so the translation is in the last four numbers of each matrix. The
  // second one's -1 on y undoes the knee's rest offset of +1.
  const float inverse_bind[32] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0,  0, 1,
                                  1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1};
  tinygltf::Skin skin;
  // Node indices: joint 0 is Hip (node 1) and joint 1 is Knee (node 2), matching the order of the
  // matrices above.
  skin.joints = {1, 2};
  skin.inverseBindMatrices =
      push_data(m, inverse_bind, sizeof inverse_bind, TINYGLTF_TYPE_MAT4, TINYGLTF_COMPONENT_TYPE_FLOAT, 2);
  m.skins.push_back(skin);

  tinygltf::Node root, hip, knee, body;
  root.name = "Root";
  root.children = {1, 3};
  hip.name = "Hip";
  hip.children = {2};
  knee.name = "Knee";
  knee.translation = {0, 1, 0};
  body.name = "Body";
  body.mesh = 0;
  body.skin = 0;
  // This order gives the indices used for children, joints and animation targets: Root 0, Hip 1,
  // Knee 2, Body 3.
  m.nodes = {root, hip, knee, body};
  tinygltf::Scene scene;
  scene.name = "Main";
  scene.nodes = {0};
  m.scenes.push_back(scene);
  m.defaultScene = 0;

  // Adds one sampler and one channel to `anim`, with keys and values going into the model's shared
  // buffer. `times` must not be empty, since its first and last entries become the bounds glTF
  // requires on key times.
  auto channel = [&](tinygltf::Animation& anim, int node, const char* path, const std::vector<float>& times,
                     const std::vector<float>& values, int type, const char* interpolation) {
    tinygltf::AnimationSampler s;
    s.input = push_data(m, times.data(), times.size() * 4, TINYGLTF_TYPE_SCALAR,
                        TINYGLTF_COMPONENT_TYPE_FLOAT, times.size());
    m.accessors.back().minValues = {times.front()};
    m.accessors.back().maxValues = {times.back()};
    // Turns floats into elements: eight rotation floats are 2 quaternions, while the spline's 18
    // floats are 6 vectors, as each of its keys stores in-tangent, value and out-tangent.
    const std::size_t width = type == TINYGLTF_TYPE_VEC4 ? 4 : 3;
    s.output = push_data(m, values.data(), values.size() * 4, type, TINYGLTF_COMPONENT_TYPE_FLOAT,
                         values.size() / width);
    s.interpolation = interpolation;
    anim.samplers.push_back(s);
    tinygltf::AnimationChannel c;
    c.sampler = static_cast<int>(anim.samplers.size() - 1);
    c.target_node = node;
    c.target_path = path;
    anim.channels.push_back(c);
  };
  // Sine and cosine of 45 degrees, so the x, y, z, w quaternion (0, 0, h, h) is a 90 degree turn
  // about Z.
  const float h = 0.70710678f;
  tinygltf::Animation walk;
  walk.name = "Walk";
  channel(walk, 1, "rotation", {0, 1}, {0, 0, 0, 1, 0, 0, h, h}, TINYGLTF_TYPE_VEC4, "LINEAR");
  channel(walk, 2, "translation", {0, 0.5f}, {0, 1, 0, 0, 2, 0}, TINYGLTF_TYPE_VEC3, "STEP");
  tinygltf::Animation bob;
  bob.name = "Bob";
  // Keys at 0 and 2 s, values 0 and 4 on x, zero tangents: a smoothstep from 0 to 4.
  channel(bob, 1, "translation", {0, 2}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0},
          TINYGLTF_TYPE_VEC3, "CUBICSPLINE");
  m.animations = {walk, bob};
  return m;
}

// Writes the rig; `binary` picks .glb, else .gltf with the buffer in `buffer_uri`.
inline bool write_rig(const std::filesystem::path& file, bool binary,
                      const std::string& buffer_uri = "rig.bin") {
  tinygltf::Model m = make_rig();
  tinygltf::TinyGLTF writer;
  // A .glb carries the buffer in its own binary chunk, so only the .gltf form names a separate
  // file.
  if (!binary) m.buffers[0].uri = buffer_uri;
  // Images are embedded in both forms, so a .gltf needs only its buffer file beside it. The result
  // is false when writing fails.
  return writer.WriteGltfSceneToFile(&m, file.string(), true, binary, false, binary);
}

}  // namespace test_rig
