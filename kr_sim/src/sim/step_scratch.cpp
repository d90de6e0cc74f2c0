#include "step_scratch.hpp"

#include <memory>

namespace kr_sim::sim {

StepScratchSlot::StepScratchSlot() = default;
StepScratchSlot::~StepScratchSlot() = default;
StepScratchSlot::StepScratchSlot(const StepScratchSlot&) {}
StepScratchSlot& StepScratchSlot::operator=(const StepScratchSlot& other) {
  if (this != &other) scratch_.reset();
  return *this;
}
StepScratchSlot::StepScratchSlot(StepScratchSlot&&) noexcept = default;
StepScratchSlot& StepScratchSlot::operator=(StepScratchSlot&&) noexcept = default;

// Made on first use, so a copied or moved-from Sim steps with fresh memory.
StepScratch& StepScratchSlot::get() {
  if (!scratch_) scratch_ = std::make_unique<StepScratch>();
  return *scratch_;
}

}  // namespace kr_sim::sim
