/*
 * Adds a sink of its own to a module's logger on construction and takes it off again on
 * destruction, so a test can search the text logged in between.
 */
#pragma once
// Collects what one module's logger says during a test.
#include "engine/log.hpp"

#include <spdlog/sinks/ostream_sink.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

namespace kestrune::testing {

class LogCapture {
 public:
  explicit LogCapture(const char* module) : logger_(engine::log::get(module)) {
    sink_ = std::make_shared<spdlog::sinks::ostream_sink_mt>(out_);
    sink_->set_pattern("%l|%v");
    logger_->sinks().push_back(sink_);
  }
  ~LogCapture() {
    auto& sinks = logger_->sinks();
    // Removes its own sink and leaves the others. Left in place, the sink would go on writing to
    // out_ after that is gone.
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Every line as "level|message\n".
  std::string text() const { return out_.str(); }
  // Matches may overlap, since the search resumes one character on: "aa" is found twice in "aaa".
  std::size_t count(const std::string& needle) const {
    const std::string all = text();
    std::size_t n = 0;
    for (std::size_t at = all.find(needle); at != std::string::npos; at = all.find(needle, at + 1)) ++n;
    return n;
  }

 private:
  std::shared_ptr<spdlog::logger> logger_;
  std::ostringstream out_;
  std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink_;
};

}  // namespace kestrune::testing
