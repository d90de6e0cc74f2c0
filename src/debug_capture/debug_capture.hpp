#pragma once
// The place for debugging captures; it adds nothing to a shipped game.
#include "engine/app/app.hpp"

namespace kestrune::debug_capture {

class DebugCapturePlugin final : public engine::app::Plugin {
 public:
  void build(engine::app::App&) override {}
};

}  // namespace kestrune::debug_capture
