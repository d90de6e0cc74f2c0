#pragma once
// How the process's heap hands freed memory back to the system.

namespace engine::app::detail {

// Keeps up to 64 MiB of freed heap at its top and serves blocks below 32 MiB from the heap, so a
// frame that frees and allocates large blocks (the software GL driver does, draw after draw) does
// not return those pages to the system and fault them in again. The first call sets it for the
// process; later calls do nothing. Without glibc's allocator it does nothing.
void keep_freed_heap();

}  // namespace engine::app::detail
