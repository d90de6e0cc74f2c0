#pragma once
// Renderer assets live in the asset stores (assets::Assets<T>) behind their strong,
// reference-counted handles; the renderer keeps GPU copies keyed by the handles' ids.
#include "engine/assets/handle.hpp"

namespace engine::render {

template <typename T>
using Handle = assets::Handle<T>;

}  // namespace engine::render
