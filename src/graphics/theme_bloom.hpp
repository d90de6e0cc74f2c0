#pragma once
// The bloom intensity of the current level's theme: the theme lighting writes it, the graphics
// settings apply it to the camera's bloom.
namespace kestrune::graphics {

struct ThemeBloom {
  float intensity = 0.0f;  // 0 until the first theme is lit
};

}  // namespace kestrune::graphics
