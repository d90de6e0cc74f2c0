#pragma once
// Achievements: the all-stars check and the platform's achievement sync.
#include "engine/prelude.hpp"

namespace kestrune {

// What the platform sync last reported. This platform has no achievement service, so it stays
// empty; achievements live only in the save.
struct GameCenterSync {
  bool signed_in = false;
};

class GameCenterPlugin final : public engine::app::Plugin {
 public:
  void build(engine::app::App& app) override;
};

}  // namespace kestrune
