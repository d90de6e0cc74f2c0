#pragma once
// The main camera's shake: effects add trauma, the camera control turns it into an offset and
// lets it decay.
namespace kestrune::visuals::environment {

struct CameraShake {
  // 0 to 1.
  float trauma = 0.0f;
};

}  // namespace kestrune::visuals::environment
