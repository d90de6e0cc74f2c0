/*
 * Keeps entities, component storages, resources and removal logs in vectors indexed by entity
 * index or type id. A despawn sends each component through the same path as a single removal, so
 * hooks and logs see both alike; the raised generation then makes old handles to that index fail.
 * clear_trackers advances the removal logs and from time to time clamps the stored ticks.
 */
#include "engine/ecs/world.hpp"

#include "engine/ecs/schedule.hpp"
#include "engine/log.hpp"

#include <fmt/format.h>

namespace engine::ecs {

World::World() : schedules_(std::make_unique<Schedules>()) {}
World::~World() = default;

// Freed indices are reused last in, first out, with the generation despawn raised: entity {3, 0}
// can come back as {3, 1}.
Entity World::reserve() {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(generations_.size());
    generations_.push_back(0);
    alive_.push_back(0);
  }
  alive_[index] = 1;
  ++alive_count_;
  return Entity{index, generations_[index]};
}

bool World::contains(Entity e) const {
  return e.index < generations_.size() && alive_[e.index] && generations_[e.index] == e.generation;
}

bool World::despawn(Entity e) {
  if (!contains(e)) return false;
  // Index loop: hooks may create storages.
  for (std::size_t t = 0; t < storages_.size(); ++t) {
    SparseSet* s = storages_[t].get();
    if (s && s->contains(e)) remove_component(static_cast<TypeId>(t), e);
  }
  alive_[e.index] = 0;
  ++generations_[e.index];
  free_.push_back(e.index);
  --alive_count_;
  return true;
}

bool World::remove_component(TypeId type, Entity e) {
  SparseSet* s = find_set(type);
  if (!s || !s->contains(e)) return false;
  // Runs before the erase, so the hook can still read the component.
  if (s->on_remove) s->on_remove(*this, e);
  // The hook has the whole world at hand, so the storage is looked up again; if it already dropped
  // the component, erase returns false and nothing is logged twice.
  s = find_set(type);
  if (!s->erase(e)) return false;
  if (type < removals_.size() && removals_[type]) removals_[type]->write(e);
  return true;
}

SparseSet& World::install_storage(std::unique_ptr<SparseSet> storage) {
  const TypeId id = storage->type();
  if (id >= storages_.size()) storages_.resize(std::size_t{id} + 1);
  storages_[id] = std::move(storage);
  return *storages_[id];
}

ResourceSlot& World::resource_slot(TypeId type) {
  if (type >= resources_.size()) {
    resources_.resize(std::size_t{type} + 1);
    // Growing may move the slots, so references handed out earlier can dangle; the revision
    // changes along with it.
    ++resource_revision_;
  }
  return resources_[type];
}

Messages<Entity>& World::removals(TypeId type) {
  if (type >= removals_.size()) removals_.resize(std::size_t{type} + 1);
  if (!removals_[type]) removals_[type] = std::make_unique<Messages<Entity>>();
  return *removals_[type];
}

void World::clear_trackers() {
  for (auto& log : removals_)
    if (log) log->update();
  if (static_cast<Tick>(change_tick_ - last_clamp_) >= check_tick_interval) clamp_ticks();
}

void World::clamp_ticks() {
  const Tick now = change_tick_;
  last_clamp_ = now;
  ++clamp_count_;
  for (auto& s : storages_)
    if (s) s->clamp_ticks(now);
  for (ResourceSlot& r : resources_) {
    clamp_tick(r.added, now);
    clamp_tick(r.changed, now);
  }
  schedules_->clamp_ticks(now);
}

bool World::run_schedule(const ScheduleLabel& label) {
  Schedule* s = schedules_->find(label);
  if (!s || s->running()) {
    if (s) s->run(*this);  // reports the re-entry
    return false;
  }
  s->run(*this);
  return true;
}

void World::report_error(const ErrorReport& report) const {
  if (error_handler_) {
    error_handler_(report);
    return;
  }
  // A local static, so the logger is fetched once, on the first report without a handler.
  static const auto logger = engine::log::get("engine::ecs");
  logger->warn("{}: {}", report.source, report.message);
}

void World::report_missing_entity(std::string_view action, std::string_view type, Entity e) const {
  report_error({action, fmt::format("cannot {} {}: entity {} does not exist", action, type, e)});
}

}  // namespace engine::ecs
