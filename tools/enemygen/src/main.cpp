// enemygen: writes every enemy model the game loads as a rigged binary glTF below
// <asset folder>/models/enemies/, the same bytes on every run.
#include "glb.hpp"
#include "roster.hpp"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: enemygen <asset folder>\n");
    return 2;
  }
  try {
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / "models" / "enemies";
    std::filesystem::create_directories(dir);
    for (const auto& entry : enemygen::roster()) {
      const std::string bytes = enemygen::to_glb(entry.build());
      std::ofstream out(dir / (entry.id + ".glb"), std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (!out) {
        std::fprintf(stderr, "enemygen: cannot write %s\n", (dir / (entry.id + ".glb")).c_str());
        return 1;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "enemygen: %s\n", e.what());
    return 1;
  }
  return 0;
}
