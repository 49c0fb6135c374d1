/*
 * Lets a test decide what the machine looks like by assigning members, and gives it real files to
 * work on where text answers are not enough. The fake's overrides read those members at call time,
 * so a change between two calls shows in the second. ScratchDir and the two text helpers use the
 * real file system, and files written below the scratch path vanish with the object.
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

#include "src/core/log.h"
#include "src/data_root/platform_facts.h"
#include "src/testing/log_capture.h"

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
  // Starts empty and is separate from the real process environment, so a test sees only the
  // variables it puts here.
  std::map<std::string, std::string> environment;
  bool local_disk = true;
  std::vector<std::string> installs;
  bool build_tree = false;
  std::optional<std::uint64_t> free;
  bool port_answers = false;
  // Read once at construction; time then stands still until the test assigns a new value.
  std::chrono::system_clock::time_point clock = std::chrono::system_clock::now();

  PathStyle path_style() const override { return style; }
  std::string app_identifier() const override { return identifier; }
  std::optional<std::string> app_data_dir() const override { return app_data; }
  std::optional<std::string> env_app_data_dir() const override { return env_app_data; }
  std::optional<std::string> executable_path() const override { return exe; }
  std::optional<std::string> current_dir() const override { return cwd; }
  std::optional<std::string> env(const std::string& name) const override {
    const auto it = environment.find(name);
    // A variable set to "" is still found and returned as an empty string, which differs from an
    // absent one.
    if (it == environment.end()) return std::nullopt;
    return it->second;
  }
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
    // The counter separates folders within one process and the process id separates processes,
    // giving names such as "qz-scratch-4021-0".
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("qz-scratch-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Process ids are reused, so a folder left by an earlier run could bear the same name.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // A copy would delete the folder while the other object still used it.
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

inline std::string read_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream buffer;
  // A file that cannot be opened yields an empty string, the same as an empty file.
  buffer << in.rdbuf();
  return buffer.str();
}

using CapturedLog = quenzo::testing::LogCapture;

}  // namespace quenzo::platform
