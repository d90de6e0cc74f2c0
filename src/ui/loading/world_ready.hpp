#pragma once
// The loading screen's flag that the level's world is ready.

namespace kestrune::ui::loading {

struct WorldReady {
  bool ready = false;
  friend bool operator==(const WorldReady&, const WorldReady&) = default;
};

}  // namespace kestrune::ui::loading
