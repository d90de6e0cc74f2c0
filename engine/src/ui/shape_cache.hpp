#pragma once
// Internal: shaped texts shared by every node showing the same string in the same font and size,
// so a number that appears again and again is shaped once. Shaping depends on nothing else.
#include "engine/text/text_layout.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine::ui {

class ShapeCache {
 public:
  std::shared_ptr<const text::ShapedText> get(text::FontLibrary& fonts, std::string_view value, text::FontId font,
                                              float pixel_size) {
    key_.assign(sizeof(font.index) + sizeof(pixel_size), '\0');
    std::memcpy(key_.data(), &font.index, sizeof(font.index));
    std::memcpy(key_.data() + sizeof(font.index), &pixel_size, sizeof(pixel_size));
    key_.append(value);
    if (const auto found = shapes_.find(key_); found != shapes_.end()) return found->second;
    auto shaped = std::make_shared<const text::ShapedText>(fonts, value, font, pixel_size);
    shapes_.emplace(key_, shaped);
    if (shapes_.size() > trim_at_) trim();
    return shaped;
  }

  std::size_t size() const { return shapes_.size(); }

 private:
  // Drops the shapes no node holds; how often is set by what is left, so trimming stays cheap.
  void trim() {
    std::erase_if(shapes_, [](const auto& entry) { return entry.second.use_count() == 1; });
    trim_at_ = std::max<std::size_t>(256, shapes_.size() * 2);
  }

  std::unordered_map<std::string, std::shared_ptr<const text::ShapedText>> shapes_;
  std::string key_;
  std::size_t trim_at_ = 256;
};

}  // namespace engine::ui
