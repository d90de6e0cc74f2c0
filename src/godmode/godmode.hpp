#pragma once
// God mode: a switch nothing in the game turns on; while on, a won run records nothing.
#include "engine/app/app.hpp"
#include "state/resources.hpp"

namespace kestrune::godmode {

class GodModePlugin final : public engine::app::Plugin {
 public:
  void build(engine::app::App& app) override { app.init_resource<state::GodMode>(); }
};

}  // namespace kestrune::godmode
