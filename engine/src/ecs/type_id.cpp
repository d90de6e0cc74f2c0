/*
 * Hands out type ids counting up from zero, and cuts a type's name out of the function signature a
 * compiler prints.
 */
#include "engine/ecs/type_id.hpp"

#include <atomic>

namespace engine::ecs::detail {

TypeId next_type_id() {
  static std::atomic<TypeId> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// GCC: "... [with T = Foo; std::string_view = ...]", clang: "... [T = Foo]".
std::string_view parse_type_name(std::string_view pretty) {
  const auto start = pretty.find("T = ");
  if (start == std::string_view::npos) return pretty;
  std::string_view rest = pretty.substr(start + 4);
  int depth = 0;
  // Brackets inside the name must not end it: in "T = A<int[3]>]" the inner ] only lowers the
  // depth, and the last one closes the name.
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c == '<' || c == '(' || c == '[')
      ++depth;
    else if (c == '>' || c == ')')
      --depth;
    else if ((c == ';' || c == ']') && depth <= 0)
      return rest.substr(0, i);
    if (c == ']' && depth > 0) --depth;
  }
  return rest;
}

}  // namespace engine::ecs::detail
