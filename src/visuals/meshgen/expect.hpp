#pragma once
// Programming-error checks of the procedural kit: a broken invariant stops the program with a
// message naming the cause, in every build.
#include <cstdio>
#include <cstdlib>

namespace kestrune::visuals {

inline void expect(bool ok, const char* message) {
  if (ok) return;
  std::fprintf(stderr, "fatal: %s\n", message);
  std::abort();
}

}  // namespace kestrune::visuals
