/*
 * Orders systems by their constraints and runs them one after another. Adding systems or
 * configuring sets only records data and marks the schedule dirty; the next run then builds the
 * order and a flat list of steps. Systems are known by their index in nodes_, which is also their
 * registration order and settles ties. Conditions on a system or its sets decide at run time
 * whether a step is skipped.
 */
#include "engine/ecs/schedule.hpp"

#include "engine/ecs/system_times.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <queue>

namespace engine::ecs {

struct Schedule::Node {
  std::unique_ptr<System> system;
  NodeConfig config;
  std::vector<std::unique_ptr<System>> conditions;
  std::vector<std::size_t> sets;  // every set the system is in, directly or through parents
};

struct Schedule::SetInfo {
  SetId id;
  NodeConfig config;
  std::vector<std::unique_ptr<System>> conditions;
};

void NodeConfig::merge(const NodeConfig& o) {
  sets.insert(sets.end(), o.sets.begin(), o.sets.end());
  before.insert(before.end(), o.before.begin(), o.before.end());
  after.insert(after.end(), o.after.begin(), o.after.end());
  conditions.insert(conditions.end(), o.conditions.begin(), o.conditions.end());
}

SystemConfigs SystemConfigs::named(std::string name) && {
  // Only a single system takes the name; on a group this has no effect.
  if (system_) system_->meta().name = std::move(name);
  return std::move(*this);
}

Schedule::Schedule(ScheduleLabel label) : label_(label) {}
Schedule::~Schedule() = default;

std::size_t Schedule::system_count() const { return nodes_.size(); }

void Schedule::add_systems(SystemConfigs configs) {
  std::vector<std::size_t> leaves;
  flatten(configs, NodeConfig{}, leaves);
  dirty_ = true;
}

void Schedule::flatten(SystemConfigs& configs, const NodeConfig& inherited,
                       std::vector<std::size_t>& leaves) {
  // Constraints add up on the way down, so each system ends with its own and those of every group
  // around it.
  NodeConfig merged = inherited;
  merged.merge(configs.config());
  if (configs.system()) {
    auto node = std::make_unique<Node>();
    node->system = std::move(configs.system());
    // The config holds factories, so each system gets its own instance of a group's condition and
    // it is evaluated once per member. A set's condition is evaluated at most once per run.
    for (const auto& make : merged.conditions) node->conditions.push_back(make());
    node->config = std::move(merged);
    leaves.push_back(nodes_.size());
    nodes_.push_back(std::move(node));
    return;
  }
  // Children get the group's own constraints; the group's conditions reach every member.
  std::vector<std::vector<std::size_t>> parts;
  for (auto& child : configs.children()) {
    parts.emplace_back();
    flatten(child, merged, parts.back());
  }
  // Everything in one part runs before everything in the next. A chain of a, (b, c), d gives a-b,
  // a-c, b-d and c-d, with b and c left unordered.
  if (configs.chained())
    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
      for (std::size_t a : parts[i])
        for (std::size_t b : parts[i + 1]) chain_edges_.emplace_back(a, b);
  for (auto& p : parts) leaves.insert(leaves.end(), p.begin(), p.end());
}

// Finds or creates. Each SetInfo is allocated on its own, so the reference stays valid as sets_
// grows.
Schedule::SetInfo& Schedule::set_info(const SetId& id) {
  for (auto& s : sets_)
    if (s->id == id) return *s;
  sets_.push_back(std::make_unique<SetInfo>());
  sets_.back()->id = id;
  return *sets_.back();
}

void Schedule::configure_set(SetConfigs configs) {
  SetInfo& info = set_info(configs.id());
  info.config.merge(configs.config());
  // Built from the new config, not the merged one, so configuring a set again does not duplicate
  // its earlier conditions.
  for (const auto& make : configs.config().conditions) info.conditions.push_back(make());
  dirty_ = true;
}

void Schedule::build(World& world) {
  for (auto& n : nodes_) {
    // Runs on every rebuild, so a system added earlier is initialized again and must cope with
    // that.
    n->system->initialize(world);
    for (auto& c : n->conditions) c->initialize(world);
  }
  // Register every set named by a system or a set so membership closure can see it.
  for (auto& n : nodes_)
    for (const auto& s : n->config.sets) set_info(s);
  // Loops by index because set_info can append to sets_ meanwhile, which would invalidate
  // iterators.
  for (std::size_t i = 0; i < sets_.size(); ++i)
    for (const auto& s : std::vector<SetId>(sets_[i]->config.sets)) set_info(s);
  for (auto& s : sets_)
    for (auto& c : s->conditions) c->initialize(world);

  auto set_index = [&](const SetId& id) {
    for (std::size_t i = 0; i < sets_.size(); ++i)
      if (sets_[i]->id == id) return i;
    // One past the last set means unknown; no system's list contains it, so it matches nothing.
    return sets_.size();
  };
  // Set membership, through parent sets.
  for (auto& n : nodes_) {
    n->sets.clear();
    std::vector<std::size_t> work;
    for (const auto& s : n->config.sets) work.push_back(set_index(s));
    while (!work.empty()) {
      const std::size_t s = work.back();
      work.pop_back();
      // Skipping sets already seen handles a parent reached by two routes, and ends the walk if
      // sets contain each other.
      if (std::find(n->sets.begin(), n->sets.end(), s) != n->sets.end()) continue;
      n->sets.push_back(s);
      for (const auto& parent : sets_[s]->config.sets) work.push_back(set_index(parent));
    }
  }

  const std::size_t count = nodes_.size();
  std::vector<std::vector<std::size_t>> next(count);
  std::vector<std::size_t> indegree(count, 0);
  auto edge = [&](std::size_t a, std::size_t b) {
    // A system may be ordered against a set it belongs to; it must not wait for itself. Duplicate
    // edges are harmless, as they are counted and released the same number of times.
    if (a == b) return;
    next[a].push_back(b);
    ++indegree[b];
  };
  auto matching = [&](const OrderTarget& t, auto&& visit) {
    bool found = false;
    for (std::size_t m = 0; m < count; ++m) {
      const Node& node = *nodes_[m];
      const bool hit =
          t.system ? node.system->key() == t.system
                   : std::find(node.sets.begin(), node.sets.end(), set_index(t.set)) != node.sets.end();
      if (hit) {
        found = true;
        visit(m);
      }
    }
    return found;
  };
  auto constrain = [&](const std::vector<std::size_t>& members, const NodeConfig& config,
                       std::string_view who) {
    for (const auto& t : config.before) {
      const bool found = matching(t, [&](std::size_t m) {
        for (std::size_t a : members) edge(a, m);
      });
      // Only a missing system is reported. A set with no members here is accepted silently.
      if (!found && t.system)
        world.report_error(
            {label_.kind, fmt::format("{}: the system it runs before is not in this schedule", who)});
    }
    for (const auto& t : config.after) {
      const bool found = matching(t, [&](std::size_t m) {
        for (std::size_t a : members) edge(m, a);
      });
      if (!found && t.system)
        world.report_error(
            {label_.kind, fmt::format("{}: the system it runs after is not in this schedule", who)});
    }
  };
  for (std::size_t n = 0; n < count; ++n) constrain({n}, nodes_[n]->config, nodes_[n]->system->meta().name);
  for (std::size_t s = 0; s < sets_.size(); ++s) {
    std::vector<std::size_t> members;
    for (std::size_t n = 0; n < count; ++n)
      if (std::find(nodes_[n]->sets.begin(), nodes_[n]->sets.end(), s) != nodes_[n]->sets.end())
        members.push_back(n);
    // A set's constraints apply to each member, including those that belong through a nested set.
    constrain(members, sets_[s]->config, sets_[s]->id.name);
  }
  for (auto [a, b] : chain_edges_) edge(a, b);

  // Kahn's algorithm, always taking the earliest-registered ready system.
  order_.clear();
  // A min-heap on the index. With systems 0, 1, 2 and 2 before 0, systems 1 and 2 are ready first,
  // so the order is 1, 2, 0.
  std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> ready;
  for (std::size_t n = 0; n < count; ++n)
    if (indegree[n] == 0) ready.push(n);
  std::vector<bool> placed(count, false);
  while (!ready.empty()) {
    const std::size_t n = ready.top();
    ready.pop();
    order_.push_back(n);
    placed[n] = true;
    for (std::size_t m : next[n])
      if (--indegree[m] == 0) ready.push(m);
  }
  if (order_.size() != count) {
    std::string names;
    // The leftovers are systems in a cycle and those waiting behind one. They are appended by
    // index, so they still run.
    for (std::size_t n = 0; n < count; ++n)
      if (!placed[n]) {
        names += names.empty() ? "" : ", ";
        names += nodes_[n]->system->meta().name;
        order_.push_back(n);
      }
    world.report_error(
        {label_.kind, fmt::format("ordering cycle among {}; they run in registration order", names)});
  }
  // Most systems have no condition anywhere above them; the run loop skips asking for those.
  steps_.clear();
  for (std::size_t n : order_) {
    Node& node = *nodes_[n];
    bool gated = !node.conditions.empty();
    for (std::size_t s : node.sets) gated = gated || !sets_[s]->conditions.empty();
    steps_.push_back(
        {node.system.get(), static_cast<std::uint32_t>(n), gated, node.system->meta().access.deferred()});
  }
  // Step positions may have shifted, so the cached timing entries are dropped.
  step_times_.assign(steps_.size(), StepTimes{});
  dirty_ = false;
}

// Sets are asked before the system's own conditions, which are not run at all if a set says no.
bool Schedule::conditions_hold(World& world, Node& node) {
  for (std::size_t s : node.sets) {
    // -1 is not yet asked, 0 no, 1 yes. The verdict holds for the whole run, even if an earlier
    // member changes what the condition looks at.
    if (set_verdicts_[s] < 0) {
      bool ok = true;
      for (auto& c : sets_[s]->conditions) {
        // Called even when ok is already false, so each condition gets its run whatever the others
        // answered. One that did not run counts as false.
        const auto out = c->run(world);
        ok = ok && out.ran && out.value;
      }
      set_verdicts_[s] = ok ? 1 : 0;
    }
    if (set_verdicts_[s] == 0) return false;
  }
  bool ok = true;
  for (auto& c : node.conditions) {
    const auto out = c->run(world);
    ok = ok && out.ran && out.value;
  }
  return ok;
}

void Schedule::clamp_ticks(Tick now) {
  for (auto& node : nodes_) {
    if (node->system) node->system->clamp_last_run(now);
    // Conditions are systems too, with a last run of their own to clamp.
    for (auto& c : node->conditions) c->clamp_last_run(now);
  }
  for (auto& set : sets_)
    for (auto& c : set->conditions) c->clamp_last_run(now);
}

void Schedules::clamp_ticks(Tick now) {
  for (auto& [label, schedule] : schedules_) schedule->clamp_ticks(now);
}

void Schedule::run(World& world) {
  // A nested run would reset the set verdicts and could rebuild steps_ while the outer loop is
  // using it.
  if (running_) {
    world.report_error({label_.kind, "the schedule is already running; a system asked to run it again"});
    return;
  }
  running_ = true;
  // Systems added while running wait for the next run, since the order is only rebuilt here.
  if (dirty_) build(world);
  set_verdicts_.assign(sets_.size(), -1);
  for (std::size_t i = 0; i < steps_.size(); ++i) {
    const Step step = steps_[i];
    if (step.gated && !conditions_hold(world, *nodes_[step.node])) continue;
    System& sys = *step.system;
    const bool timed = world.find_resource<SystemTimes>() != nullptr;
    // The measured time includes applying deferred work, as the clock is read again only after
    // that.
    const auto start = timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    const auto out = sys.run(world);
    if (out.ran && step.deferred) sys.apply_deferred(world);
    // Looked up again: the system may have added or removed the resource.
    if (auto* times = world.find_resource<SystemTimes>(); timed && times) {
      StepTimes& kept = step_times_[i];
      // Caching the entry saves a lookup by name on each step. A changed revision means the
      // resource may have been replaced, which could leave the pointer dangling.
      if (!kept.entry || kept.revision != world.resource_revision()) {
        kept.entry = &times->by_system[sys.meta().name];
        kept.revision = world.resource_revision();
      }
      auto& entry = *kept.entry;
      entry.ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      ++entry.runs;
    }
  }
  running_ = false;
}

// Reflects the last build: empty before the first run, and without systems added since.
std::vector<const System*> Schedule::systems_in_order() const {
  std::vector<const System*> out;
  for (std::size_t i : order_) out.push_back(nodes_[i]->system.get());
  return out;
}

// Schedules are held by pointer, so the returned reference stays valid when more are added.
Schedule& Schedules::get_or_create(const ScheduleLabel& label) {
  auto& slot = schedules_[label];
  if (!slot) slot = std::make_unique<Schedule>(label);
  return *slot;
}

Schedule* Schedules::find(const ScheduleLabel& label) {
  auto it = schedules_.find(label);
  return it == schedules_.end() ? nullptr : it->second.get();
}

}  // namespace engine::ecs
