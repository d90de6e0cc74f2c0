/*
 * Turns glTF accessors into plain vectors of fixed-size tuples. Both readers first ask view_of to
 * check the chain from accessor to buffer view to buffer; it hands back a base pointer, stride and
 * count, or writes a message and returns nothing. The readers then walk that view without further
 * bounds checks, so a new check on ranges belongs in view_of. Elements are copied out, so the
 * results do not depend on the model's lifetime.
 */
#include "scene/gltf_accessor.hpp"

#include <cstring>

namespace engine::scene::detail {
namespace {

// Element i starts at base + i * stride. The pointer borrows the model's buffer, so a View must
// not outlive the model or a change to that buffer.
struct View {
  const unsigned char* base = nullptr;
  std::size_t stride = 0;
  std::size_t count = 0;
  int component_type = 0;
  int components = 0;
  bool normalized = false;
};

std::optional<View> view_of(const tinygltf::Model& model, int index, std::size_t want_components,
                            std::string* error) {
  // Writes through error without a null test, so callers must pass a real string.
  auto fail = [&](const std::string& why) -> std::optional<View> {
    *error = "accessor " + std::to_string(index) + ": " + why;
    return std::nullopt;
  };
  if (index < 0 || static_cast<std::size_t>(index) >= model.accessors.size()) return fail("missing");
  const auto& a = model.accessors[index];
  const int components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
  const int size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
  if (components <= 0 || size <= 0) return fail("unknown type");
  if (static_cast<std::size_t>(components) != want_components) return fail("unexpected element type");
  if (a.sparse.isSparse) return fail("sparse accessors are not supported");
  if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= model.bufferViews.size())
    return fail("no buffer view");
  const auto& bv = model.bufferViews[a.bufferView];
  if (bv.buffer < 0 || static_cast<std::size_t>(bv.buffer) >= model.buffers.size()) return fail("no buffer");
  const auto& buffer = model.buffers[bv.buffer].data;
  const std::size_t elem = static_cast<std::size_t>(components) * size;
  // A byteStride of zero means tightly packed: three floats then step by 12 bytes. Interleaved
  // data gives a larger stride.
  const std::size_t stride = bv.byteStride ? bv.byteStride : elem;
  if (stride < elem) return fail("stride below element size");
  // The length is compared with what remains after the offset, since adding offset and length
  // could wrap round and pass.
  if (bv.byteOffset > buffer.size() || bv.byteLength > buffer.size() - bv.byteOffset)
    return fail("view outside buffer");
  // An empty accessor skips the range test, because count - 1 would wrap; the readers then return
  // an empty vector, not a failure.
  if (a.count > 0) {
    // The last element needs only its own size, not a whole stride. With offset 4, stride 16,
    // count 3 and 12-byte elements, that is 4 + 32 + 12 = 48 bytes.
    const std::size_t need = a.byteOffset + stride * (a.count - 1) + elem;
    // The product inside need can wrap for a huge count, so the count is also tested by division,
    // and the offset by itself.
    if (a.byteOffset > bv.byteLength || need > bv.byteLength || (a.count - 1) > bv.byteLength / stride)
      return fail("accessor outside its view");
  }
  return View{buffer.data() + bv.byteOffset + a.byteOffset,
              stride,
              a.count,
              a.componentType,
              components,
              a.normalized};
}

// Multi-byte values are copied with memcpy because the pointer may not be aligned for their type.
float component_as_float(const unsigned char* p, int type, bool normalized) {
  switch (type) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: {
      float f;
      std::memcpy(&f, p, 4);
      return f;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalized ? float(*p) / 255.0f : float(*p);
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
      const auto v = static_cast<std::int8_t>(*p);
      // Signed bytes reach -128, and -128 / 127 is about -1.008, so the result is clamped to keep
      // the range at -1 to 1. The 16-bit case does the same for -32768.
      return normalized ? std::max(float(v) / 127.0f, -1.0f) : float(v);
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
      std::uint16_t v;
      std::memcpy(&v, p, 2);
      return normalized ? float(v) / 65535.0f : float(v);
    }
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
      std::int16_t v;
      std::memcpy(&v, p, 2);
      return normalized ? std::max(float(v) / 32767.0f, -1.0f) : float(v);
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
      std::uint32_t v;
      std::memcpy(&v, p, 4);
      // The normalized flag is not used here, and values above 2^24 may be rounded, since a float
      // has 24 bits of precision.
      return float(v);
    }
    default: return 0.0f;
  }
}

}  // namespace

template <std::size_t N>
std::optional<std::vector<std::array<float, N>>> read_floats(const tinygltf::Model& model, int accessor,
                                                             std::string* error) {
  auto v = view_of(model, accessor, N, error);
  if (!v) return std::nullopt;
  const int size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(v->component_type));
  std::vector<std::array<float, N>> out(v->count);
  // view_of has matched the component count to N, so c * size stays inside one element. For 16-bit
  // pairs with stride 8, element 2, component 1 is at byte 2 * 8 + 2 = 18.
  for (std::size_t i = 0; i < v->count; ++i)
    for (std::size_t c = 0; c < N; ++c)
      out[i][c] = component_as_float(v->base + i * v->stride + c * size, v->component_type, v->normalized);
  return out;
}

template <std::size_t N>
std::optional<std::vector<std::array<std::uint32_t, N>>> read_uints(const tinygltf::Model& model,
                                                                    int accessor, std::string* error) {
  auto v = view_of(model, accessor, N, error);
  if (!v) return std::nullopt;
  const int type = v->component_type;
  // Signed and float components are refused, not converted, because these values serve as indices.
  if (type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE && type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
      type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
    *error = "accessor " + std::to_string(accessor) + ": not unsigned integers";
    return std::nullopt;
  }
  const int size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(type));
  std::vector<std::array<std::uint32_t, N>> out(v->count);
  for (std::size_t i = 0; i < v->count; ++i)
    for (std::size_t c = 0; c < N; ++c) {
      const unsigned char* p = v->base + i * v->stride + c * size;
      // One- and two-byte values are widened to 32 bits, so callers handle a single type whatever
      // the file stores.
      std::uint32_t value = 0;
      if (size == 1)
        value = *p;
      else if (size == 2) {
        std::uint16_t s;
        std::memcpy(&s, p, 2);
        value = s;
      } else
        std::memcpy(&value, p, 4);
      out[i][c] = value;
    }
  return out;
}

// The template bodies live in this source file, so other files can link only to the sizes
// instantiated here. A new tuple size needs its own line.
template std::optional<std::vector<std::array<float, 1>>> read_floats<1>(const tinygltf::Model&, int,
                                                                         std::string*);
template std::optional<std::vector<std::array<float, 2>>> read_floats<2>(const tinygltf::Model&, int,
                                                                         std::string*);
template std::optional<std::vector<std::array<float, 3>>> read_floats<3>(const tinygltf::Model&, int,
                                                                         std::string*);
template std::optional<std::vector<std::array<float, 4>>> read_floats<4>(const tinygltf::Model&, int,
                                                                         std::string*);
template std::optional<std::vector<std::array<float, 16>>> read_floats<16>(const tinygltf::Model&, int,
                                                                           std::string*);
template std::optional<std::vector<std::array<std::uint32_t, 1>>> read_uints<1>(const tinygltf::Model&, int,
                                                                                std::string*);
template std::optional<std::vector<std::array<std::uint32_t, 4>>> read_uints<4>(const tinygltf::Model&, int,
                                                                                std::string*);

}  // namespace engine::scene::detail
