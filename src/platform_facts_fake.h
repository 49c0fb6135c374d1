/*
 * Tests set the fake's fields directly, and the code under test reads them through the const
 * overrides; the real system is consulted only for the clock's starting value. The scratch folder
 * and the log capture are bound to an object's life: the constructor creates the folder or adds
 * the sink, and the destructor removes it. The two text helpers write and read whole files, byte
 * for byte.
 */
#pragma once
// Test support for the data root: a settable PlatformFacts, a scratch folder and a log capture.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "src/log.h"
#include "src/platform_facts.h"

namespace quenzo::platform {

// A settable stand-in for tests; every value is a plain member.
class FakePlatformFacts : public PlatformFacts {
 public:
  PathStyle style = PathStyle::Posix;
  std::string identifier = "com.dorvask.quenzo";
  std::optional<std::string> app_data;
  std::optional<std::string> env_app_data;
  std::optional<std::string> exe;
  std::optional<std::string> cwd;
  std::map<std::string, std::string> environment;
  bool local_disk = true;
  std::vector<std::string> installs;
  bool build_tree = false;
  std::optional<std::uint64_t> free;
  bool port_answers = false;
  // Read once when the fake is built, so time stands still until a test moves it: after clock +=
  // 1h, now() answers exactly one hour later.
  std::chrono::system_clock::time_point clock = std::chrono::system_clock::now();

  PathStyle path_style() const override { return style; }
  std::string app_identifier() const override { return identifier; }
  std::optional<std::string> app_data_dir() const override { return app_data; }
  std::optional<std::string> env_app_data_dir() const override { return env_app_data; }
  std::optional<std::string> executable_path() const override { return exe; }
  std::optional<std::string> current_dir() const override { return cwd; }
  // A variable set to "" answers an empty string, while one missing from the map answers nullopt,
  // so tests can tell the two apart.
  std::optional<std::string> env(const std::string& name) const override {
    const auto it = environment.find(name);
    if (it == environment.end()) return std::nullopt;
    return it->second;
  }
  // The path is ignored here and in the other overrides that take one, so a test cannot give two
  // paths different answers at once.
  bool is_local_disk(const std::string&) const override { return local_disk; }
  std::vector<std::string> install_roots() const override { return installs; }
  bool is_in_build_tree(const std::string&) const override { return build_tree; }
  std::optional<std::uint64_t> free_bytes(const std::string&) const override { return free; }
  bool loopback_port_answers(std::uint16_t, std::chrono::milliseconds) const override {
    return port_answers;
  }
  std::chrono::system_clock::time_point now() const override { return clock; }
};

// A fresh folder under the system's temporary folder, removed with its contents at the end.
class ScratchDir {
 public:
  ScratchDir() {
    // Shared by all objects in the process and atomic, so folders made on different threads get
    // different names: process 4711 makes qz-scratch-4711-0, then qz-scratch-4711-1.
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("qz-scratch-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // An earlier process with the same id may have left this folder behind; it must start empty.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void write_text(const std::filesystem::path& file, std::string_view text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

// A file that cannot be opened gives "", the same as an empty one.
inline std::string read_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Collects the log lines written while it lives (standard output is turned off meanwhile).
class CapturedLog {
 public:
  CapturedLog() {
    set_log_stdout(false);
    // The sink holds this, so the object must stay where it is and the destructor must remove the
    // sink before the members go; that is also why copying is deleted.
    sink_ = add_log_sink([this](const std::string& line) {
      std::lock_guard lock(mutex_);
      lines_.push_back(line);
    });
  }
  ~CapturedLog() { remove_log_sink(sink_); }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  std::vector<std::string> lines() const {
    // Answers a copy made under the lock, so has() and any_contains() search without holding up
    // threads that log.
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // Whether a line ends with "[target][LEVEL] message".
  bool has(std::string_view target, std::string_view level, std::string_view message) const {
    // has("db", "WARN", "slow") looks for "[db][WARN] slow" at the end of a line; what stands
    // before it, such as a time, does not matter, but the message must be complete.
    const std::string tail =
        "[" + std::string(target) + "][" + std::string(level) + "] " + std::string(message);
    for (const auto& line : lines()) {
      if (line.ends_with(tail)) return true;
    }
    return false;
  }
  bool any_contains(std::string_view text) const {
    for (const auto& line : lines()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  int sink_ = 0;
};

}  // namespace quenzo::platform
