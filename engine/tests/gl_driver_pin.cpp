// SDL's offscreen video driver ends its EGL display when a window closes, which unloads the
// software GL driver; LeakSanitizer then reports the driver's leftover allocations with no
// symbols, so the suppressions for it cannot match. Loading the driver's modules once more with
// RTLD_NODELETE keeps them mapped until the leak check has run.
#include <dlfcn.h>

namespace {

struct PinGlDriver {
  PinGlDriver() {
    const char* const libs[] = {"libEGL_mesa.so.0", "libglapi.so.0",
                                "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"};
    for (const char* lib : libs) dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);  // may be absent
  }
};
const PinGlDriver pin;

}  // namespace
