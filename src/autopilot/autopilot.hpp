#pragma once
// Autopilot: a switch nothing in the game turns on; while active, a won run records nothing, the
// tutorial does not run and in-battle actions are refused.
#include "engine/app/app.hpp"
#include "state/resources.hpp"

namespace kestrune::autopilot {

class AutopilotPlugin final : public engine::app::Plugin {
 public:
  void build(engine::app::App& app) override { app.init_resource<state::Autopilot>(); }
};

}  // namespace kestrune::autopilot
