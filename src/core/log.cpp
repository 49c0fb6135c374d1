/*
 * Turns a log call into one UTC text line and hands it to standard output, an optional log file
 * and the registered sinks. These outputs live in one process-wide state behind a mutex, which the
 * functions that change them take as well. The log file keeps its own byte count, so before a
 * write it can choose between appending and starting over without asking the file system.
 */
#include "src/core/log.h"

#include <fmt/format.h>

#include <chrono>
#include <ctime>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

namespace quenzo {
namespace {

// The mutex guards the other fields. The file stays empty until open_log_file is called, and sink
// ids count up from 1 and are not reused after removal.
struct LoggerState {
  std::mutex mutex;
  bool to_stdout = true;
  std::optional<SizeLimitedLogFile> file;
  std::vector<std::pair<int, LogSink>> sinks;
  int next_sink_id = 1;
};

LoggerState& state() {
  // Never destroyed: detached workers may still log while the program exits.
  static LoggerState* s = new LoggerState;
  return *s;
}

// A clock set before 1970 gives 0 instead of a negative time.
long long now_unix_seconds() {
  using namespace std::chrono;
  const auto secs = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
  return secs < 0 ? 0 : secs;
}

}  // namespace

std::string_view level_name(LogLevel level) {
  switch (level) {
    case LogLevel::Error:
      return "ERROR";
    case LogLevel::Warn:
      return "WARN";
    case LogLevel::Info:
      return "INFO";
    case LogLevel::Debug:
      return "DEBUG";
    case LogLevel::Trace:
      return "TRACE";
  }
  // Reached only for a value outside the enumeration, such as one made by a cast.
  return "INFO";
}

std::string format_log_line(long long unix_seconds, std::string_view target, LogLevel level,
                            std::string_view message) {
  const std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  // tm_year counts from 1900 and tm_mon from 0, so time 0 arrives as 70 and 0 and prints as
  // 1970-01.
  return fmt::format("[{:04}-{:02}-{:02}][{:02}:{:02}:{:02}][{}][{}] {}", tm.tm_year + 1900,
                     tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, target,
                     level_name(level), message);
}

void log(LogLevel level, std::string_view target, std::string_view message) {
  const std::string line = format_log_line(now_unix_seconds(), target, level, message);
  std::vector<std::pair<int, LogSink>> sinks;
  {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.to_stdout) std::cout << line << '\n' << std::flush;
    if (s.file) s.file->write(line + "\n");
    // The copy lets sinks be added or removed, even by a sink itself, while the loop below runs.
    sinks = s.sinks;
  }
  // Sinks run outside the lock: the pages' sink posts to the GUI thread, which may log in turn.
  for (const auto& [id, sink] : sinks) sink(line);
}

int add_log_sink(LogSink sink) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  const int id = s.next_sink_id++;
  s.sinks.emplace_back(id, std::move(sink));
  return id;
}

// An unknown id changes nothing. A log call that has already copied the list may still run the
// sink after this returns, so whatever the sink refers to must outlive such calls.
void remove_log_sink(int id) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  std::erase_if(s.sinks, [id](const auto& entry) { return entry.first == id; });
}

void open_log_file(const std::filesystem::path& file) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.file.emplace(file);
}

void set_log_stdout(bool enabled) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.to_stdout = enabled;
}

SizeLimitedLogFile::SizeLimitedLogFile(std::filesystem::path file, std::size_t limit)
    : file_(std::move(file)), limit_(limit) {
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  const auto existing = std::filesystem::file_size(file_, ec);
  // A file exactly at the limit is already replaced. If its size cannot be read, usually because
  // it does not exist yet, counting starts at 0.
  if (!ec && existing >= limit_) {
    std::filesystem::remove(file_, ec);
    size_ = 0;
  } else {
    size_ = ec ? 0 : static_cast<std::size_t>(existing);
  }
  // Append mode creates a missing file but leaves existing content alone, so the file is there
  // before the first write.
  std::FILE* f = std::fopen(file_.c_str(), "ab");
  if (f) std::fclose(f);
}

void SizeLimitedLogFile::write(std::string_view text) {
  // A text that would take a non-empty file past the limit starts a new file; a single text
  // longer than the limit is still written whole.
  const char* mode = "ab";
  // With a limit of 10 and 8 bytes present, 3 more would make 11, so the file is truncated and
  // then holds 3; another 7 make exactly 10 and are appended.
  if (size_ > 0 && size_ + text.size() > limit_) {
    mode = "wb";
    size_ = 0;
  }
  std::FILE* f = std::fopen(file_.c_str(), mode);
  if (!f) return;
  const std::size_t written = std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  size_ += written;
}

}  // namespace quenzo
