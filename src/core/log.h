#pragma once
// The host's one logger: every line is "[date][time][target][LEVEL] message" in UTC and goes to
// standard output, to the pages (as the event log://log) and to the size-limited log file.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace quenzo {

enum class LogLevel { Error, Warn, Info, Debug, Trace };

std::string_view level_name(LogLevel level);

// Builds one log line (without the trailing newline) for the given UTC time in unix seconds.
std::string format_log_line(long long unix_seconds, std::string_view target, LogLevel level,
                            std::string_view message);

void log(LogLevel level, std::string_view target, std::string_view message);

inline void log_error(std::string_view target, std::string_view m) {
  log(LogLevel::Error, target, m);
}
inline void log_warn(std::string_view target, std::string_view m) {
  log(LogLevel::Warn, target, m);
}
inline void log_info(std::string_view target, std::string_view m) {
  log(LogLevel::Info, target, m);
}
inline void log_debug(std::string_view target, std::string_view m) {
  log(LogLevel::Debug, target, m);
}

// Further outputs (the pages' event); each receives the finished line.
using LogSink = std::function<void(const std::string& line)>;
// Answers an id for remove_log_sink.
int add_log_sink(LogSink sink);
void remove_log_sink(int id);

// Opens the log file (creating its folder) and applies the size rule at start.
void open_log_file(const std::filesystem::path& file);

// Standard output is on by default; tests turn it off.
void set_log_stdout(bool enabled);

// The log file that deletes itself and starts anew instead of growing past its limit.
class SizeLimitedLogFile {
 public:
  static constexpr std::size_t kLimit = 40000;

  explicit SizeLimitedLogFile(std::filesystem::path file, std::size_t limit = kLimit);
  void write(std::string_view text);
  const std::filesystem::path& path() const { return file_; }

 private:
  std::filesystem::path file_;
  std::size_t limit_;
  std::size_t size_ = 0;
};

}  // namespace quenzo
