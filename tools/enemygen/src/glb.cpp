/*
 * Serialises a Model as binary glTF. A single Writer collects vertex, skin and animation data in
 * one buffer, and the document refers to it by accessor index. Node numbers follow a fixed scheme
 * on which the hierarchy, the skin and the animation channels all depend: 0 is the armature, joint
 * j is node j + 1, and the body comes after the last joint.
 */
#include "glb.hpp"

#include <tiny_gltf.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstring>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace enemygen {
namespace {

class Writer {
 public:
  tinygltf::Model m;

  Writer() {
    m.asset.version = "2.0";
    m.asset.generator = "enemygen";
    m.buffers.resize(1);
  }

  // Appends raw bytes to the shared buffer, gives them a view and an accessor of their own, and
  // returns the accessor's index. Callers that need bounds set them on accessors.back() straight
  // away, before another call adds a new one.
  int accessor(const void* data, std::size_t bytes, int type, int component, std::size_t count,
               int target = 0) {
    // glTF wants data aligned to its component size, so the buffer is padded to a multiple of 4
    // before the offset is taken: after 6 bytes, the next block starts at 8.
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

  // Width is the number of floats per element and has to agree with type: 12 floats of width 3
  // make 4 elements.
  int floats(const std::vector<float>& v, int type, std::size_t width, int target = 0) {
    return accessor(v.data(), v.size() * sizeof(float), type, TINYGLTF_COMPONENT_TYPE_FLOAT, v.size() / width,
                    target);
  }
};

tinygltf::Material material(const char* name, float metallic, float roughness, glm::vec3 emissive) {
  tinygltf::Material mat;
  mat.name = name;
  // glTF multiplies this factor with the vertex colour, so white leaves the colours of the model
  // unchanged.
  mat.pbrMetallicRoughness.baseColorFactor = {1.0, 1.0, 1.0, 1.0};
  mat.pbrMetallicRoughness.metallicFactor = metallic;
  mat.pbrMetallicRoughness.roughnessFactor = roughness;
  mat.emissiveFactor = {emissive.x, emissive.y, emissive.z};
  return mat;
}

// Splits the vertices into one array per attribute. Each vertex follows a single joint with full
// weight; the other three slots, which glTF requires, are filled with zeros.
void add_primitive(Writer& w, tinygltf::Mesh& mesh, const Primitive& p, int material) {
  std::vector<float> pos, nrm, col, wts;
  std::vector<std::uint16_t> jnt;
  // The bounds start inside out so that the first vertex sets both. This needs at least one
  // vertex, which to_glb ensures by leaving out empty surfaces.
  glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (const Vertex& v : p.vertices) {
    pos.insert(pos.end(), {v.position.x, v.position.y, v.position.z});
    nrm.insert(nrm.end(), {v.normal.x, v.normal.y, v.normal.z});
    col.insert(col.end(), {v.color.r, v.color.g, v.color.b, v.color.a});
    jnt.insert(jnt.end(), {v.joint, 0, 0, 0});
    wts.insert(wts.end(), {1.0f, 0.0f, 0.0f, 0.0f});
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  tinygltf::Primitive prim;
  prim.mode = TINYGLTF_MODE_TRIANGLES;
  prim.attributes["POSITION"] = w.floats(pos, TINYGLTF_TYPE_VEC3, 3, TINYGLTF_TARGET_ARRAY_BUFFER);
  // glTF requires bounds on positions, and they have to be set before the normals add the next
  // accessor.
  w.m.accessors.back().minValues = {lo.x, lo.y, lo.z};
  w.m.accessors.back().maxValues = {hi.x, hi.y, hi.z};
  prim.attributes["NORMAL"] = w.floats(nrm, TINYGLTF_TYPE_VEC3, 3, TINYGLTF_TARGET_ARRAY_BUFFER);
  prim.attributes["COLOR_0"] = w.floats(col, TINYGLTF_TYPE_VEC4, 4, TINYGLTF_TARGET_ARRAY_BUFFER);
  // Each joint index takes 2 bytes and each vertex has four of them, so the count is the number of
  // vertices, not the array's size.
  prim.attributes["JOINTS_0"] = w.accessor(jnt.data(), jnt.size() * 2, TINYGLTF_TYPE_VEC4,
                                           TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, p.vertices.size(),
                                           TINYGLTF_TARGET_ARRAY_BUFFER);
  prim.attributes["WEIGHTS_0"] = w.floats(wts, TINYGLTF_TYPE_VEC4, 4, TINYGLTF_TARGET_ARRAY_BUFFER);
  prim.indices = w.accessor(p.indices.data(), p.indices.size() * 4, TINYGLTF_TYPE_SCALAR,
                            TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, p.indices.size(),
                            TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
  prim.material = material;
  mesh.primitives.push_back(prim);
}

bool same(glm::vec3 a, glm::vec3 b) { return glm::all(glm::lessThan(glm::abs(a - b), glm::vec3(1e-6f))); }
// A quaternion and its negative are the same rotation, hence the absolute value of the dot
// product.
bool same(glm::quat a, glm::quat b) { return std::abs(std::abs(glm::dot(a, b)) - 1.0f) < 1e-7f; }

void add_clip(Writer& w, const Model& model, const Clip& clip) {
  tinygltf::Animation anim;
  anim.name = clip.name;
  std::vector<float> times;
  // Keys are spread evenly from 0 to the full duration, so 5 keys over 1 s fall at 0, 0.25, 0.5,
  // 0.75 and 1. The divisor is n - 1, so a clip needs at least two keys.
  const std::size_t n = clip.keys.size();
  for (std::size_t k = 0; k < n; ++k)
    times.push_back(clip.duration * static_cast<float>(k) / static_cast<float>(n - 1));
  const int input = w.floats(times, TINYGLTF_TYPE_SCALAR, 1);
  // glTF requires bounds on the key times as well.
  w.m.accessors.back().minValues = {times.front()};
  w.m.accessors.back().maxValues = {times.back()};
  // Adds one sampler and the channel that uses it. All channels of a clip share the same time
  // accessor, so each needs one value per key.
  auto channel = [&](int node, const char* path, const std::vector<float>& values, int type, std::size_t width) {
    tinygltf::AnimationSampler s;
    s.input = input;
    s.output = w.floats(values, type, width);
    s.interpolation = "LINEAR";
    anim.samplers.push_back(s);
    tinygltf::AnimationChannel c;
    c.sampler = static_cast<int>(anim.samplers.size() - 1);
    c.target_node = node;
    c.target_path = path;
    anim.channels.push_back(c);
  };
  for (std::size_t j = 0; j < model.joints.size(); ++j) {
    const Joint& rest = model.joints[j];
    // A joint gets a channel only for what differs from rest in at least one key. Properties
    // without a channel keep the node's own transform, which keeps the file small. Each key must
    // hold a pose for every joint.
    bool moves = false, turns = false, scales = false;
    for (const auto& key : clip.keys) {
      moves |= !same(key[j].translation, rest.translation);
      turns |= !same(key[j].rotation, rest.rotation);
      scales |= !same(key[j].scale, glm::vec3(1.0f));
    }
    const int node = static_cast<int>(j) + 1;
    if (moves) {
      std::vector<float> v;
      for (const auto& key : clip.keys) v.insert(v.end(), {key[j].translation.x, key[j].translation.y, key[j].translation.z});
      channel(node, "translation", v, TINYGLTF_TYPE_VEC3, 3);
    }
    if (turns) {
      std::vector<float> v;
      glm::quat prev = rest.rotation;
      for (const auto& key : clip.keys) {
        // Keys on one hemisphere, so linear blending takes the short way.
        glm::quat q = key[j].rotation;
        // Negating q does not change the rotation. The comparison is with the previous key after
        // its own flip, so the choice of sign carries through the whole clip.
        if (glm::dot(q, prev) < 0.0f) q = -q;
        prev = q;
        // glTF stores quaternions with w last.
        v.insert(v.end(), {q.x, q.y, q.z, q.w});
      }
      channel(node, "rotation", v, TINYGLTF_TYPE_VEC4, 4);
    }
    if (scales) {
      std::vector<float> v;
      for (const auto& key : clip.keys) v.insert(v.end(), {key[j].scale.x, key[j].scale.y, key[j].scale.z});
      channel(node, "scale", v, TINYGLTF_TYPE_VEC3, 3);
    }
  }
  w.m.animations.push_back(anim);
}

}  // namespace

std::string to_glb(const Model& model) {
  Writer w;
  // The position in this list is the material index, and it has to match the surface number passed
  // to add_primitive below. Skipping an empty surface does not shift the others.
  w.m.materials = {material("Cloth", 0.0f, 0.85f, glm::vec3(0.0f)), material("Metal", 0.75f, 0.38f, glm::vec3(0.0f)),
                   material("Glow", 0.0f, 0.5f, model.glow)};
  tinygltf::Mesh mesh;
  mesh.name = model.name;
  for (std::size_t s = 0; s < surface_count; ++s)
    if (!model.surfaces[s].vertices.empty()) add_primitive(w, mesh, model.surfaces[s], static_cast<int>(s));
  w.m.meshes.push_back(mesh);

  // Node 0 the top, then the joints in order, then the skinned body.
  tinygltf::Node top;
  top.name = "Armature";
  w.m.nodes.push_back(top);
  std::vector<glm::vec3> world(model.joints.size());
  for (std::size_t j = 0; j < model.joints.size(); ++j) {
    const Joint& joint = model.joints[j];
    tinygltf::Node node;
    node.name = joint.name;
    node.translation = {joint.translation.x, joint.translation.y, joint.translation.z};
    // Adds up translations along the parent chain: an offset of 0.1 under a parent at 0.4 ends at
    // 0.5. The parent's entry is read here, so joints have to be listed after their parents.
    world[j] = joint.parent < 0 ? joint.translation : world[static_cast<std::size_t>(joint.parent)] + joint.translation;
    const int parent = joint.parent < 0 ? 0 : joint.parent + 1;
    w.m.nodes.push_back(node);
    w.m.nodes[static_cast<std::size_t>(parent)].children.push_back(static_cast<int>(j) + 1);
  }
  tinygltf::Node body;
  body.name = "Body";
  body.mesh = 0;
  body.skin = 0;
  w.m.nodes.push_back(body);
  // The body is added once all joints are in place, so their numbers stay at j + 1.
  w.m.nodes[0].children.push_back(static_cast<int>(w.m.nodes.size() - 1));

  tinygltf::Skin skin;
  skin.name = "Skeleton";
  std::vector<float> inverse_bind;
  for (std::size_t j = 0; j < model.joints.size(); ++j) {
    skin.joints.push_back(static_cast<int>(j) + 1);
    // The rest pose consists of translations only, so its inverse is just the negated position. It
    // takes a vertex from model space into the joint's space. glm and glTF both store matrices by
    // column, so the 16 floats are copied as they are.
    const glm::mat4 ib = glm::translate(glm::mat4(1.0f), -world[j]);
    inverse_bind.insert(inverse_bind.end(), glm::value_ptr(ib), glm::value_ptr(ib) + 16);
  }
  // Node 1 is the first joint, so the skeleton's root has to be first in the model.
  skin.skeleton = 1;
  skin.inverseBindMatrices = w.floats(inverse_bind, TINYGLTF_TYPE_MAT4, 16);
  w.m.skins.push_back(skin);

  // Animations keep the order of the model's clips, so a clip's index is the same in the file.
  for (const Clip& clip : model.clips) add_clip(w, model, clip);

  tinygltf::Scene scene;
  scene.name = model.name;
  scene.nodes = {0};
  w.m.scenes.push_back(scene);
  w.m.defaultScene = 0;

  std::ostringstream out;
  tinygltf::TinyGLTF writer;
  // The last two arguments turn off pretty printing and select the binary container. A failed
  // write throws, so no partial data is returned.
  if (!writer.WriteGltfSceneToStream(&w.m, out, false, true)) throw std::runtime_error("glTF write failed");
  return std::move(out).str();
}

}  // namespace enemygen
