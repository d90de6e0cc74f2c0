#pragma once
// Time spent in each system, kept only while this resource is in the world: benchmarks insert it
// to see where a frame goes. A system that runs a schedule counts that schedule's systems too.
#include <cstdint>
#include <string>
#include <unordered_map>

namespace engine::ecs {

struct SystemTimes {
  struct Entry {
    double ms = 0;
    std::uint64_t runs = 0;
  };
  // By the system's name. The schedules keep pointers to the entries while no resource comes or
  // goes: read them freely, and take them away by removing the resource, not by erasing them.
  std::unordered_map<std::string, Entry> by_system;
};

}  // namespace engine::ecs
