#pragma once
// A fresh folder with an "assets" folder inside, under the system's temp folder and named after
// the running test; removed again when the fixture goes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace test_assets {

class TempAssetFolder {
 public:
  explicit TempAssetFolder(std::string_view prefix)
      : root_(std::filesystem::temp_directory_path() /
              (std::string(prefix) +
               ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "assets");
  }
  ~TempAssetFolder() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TempAssetFolder(const TempAssetFolder&) = delete;
  TempAssetFolder& operator=(const TempAssetFolder&) = delete;

  const std::filesystem::path& root() const { return root_; }
  // Writes a file below the root, making its folders.
  void write(const std::string& relative, std::string_view bytes) const {
    const auto file = root_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::filesystem::path root_;
};

}  // namespace test_assets
