#pragma once
// Collects the log lines written while it lives (standard output off).

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "src/core/log.h"

namespace quenzo::testing {

class LogCapture {
 public:
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  LogCapture() {
    set_log_stdout(false);
    id_ = add_log_sink([this](const std::string& line) {
      std::lock_guard lock(mutex_);
      lines_.push_back(line);
    });
  }
  ~LogCapture() { remove_log_sink(id_); }

  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // Whether some line ends with `tail` (the part after the date, time, target and level).
  bool has(const std::string& tail) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& l) { return l.ends_with(tail); });
  }
  // Whether some line ends with "[target][LEVEL] message".
  bool has(std::string_view target, std::string_view level, std::string_view message) const {
    return has("[" + std::string(target) + "][" + std::string(level) + "] " + std::string(message));
  }
  bool contains(const std::string& part) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  int id_ = 0;
};

}  // namespace quenzo::testing
