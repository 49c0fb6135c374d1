/*
 * Answers the PlatformFacts questions on Linux through system calls, the environment and the
 * application's own configuration. The class has no fields, so each system query is made anew and
 * a changed variable or working folder shows in the next call. Where a system call made here
 * fails, the caller gets an empty optional or false and no reason. Callers reach the single shared
 * object through linux_facts.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "src/config/app_config.h"
#include "src/data_root/app_folders.h"
#include "src/data_root/platform_facts.h"

namespace quenzo::platform {
namespace {

// statfs f_type values of the file systems a portable data folder must not live on.
constexpr long kNfs = 0x6969;
constexpr long kSmb = 0x517B;
constexpr long kCifs = 0xFF534D42;
constexpr long kSmb2 = 0xFE534D42;
constexpr long kTmpfs = 0x01021994;
constexpr long kRamfs = 0x858458F6;
constexpr long kIso9660 = 0x9660;
constexpr long kUdf = 0x15013346;
constexpr long kSquashfs = 0x73717368;

// Unset, empty and relative values all count as missing; for an empty string value[0] is the
// terminating zero.
bool absolute_env(const char* name) {
  const char* value = std::getenv(name);
  return value && value[0] == '/';
}

class LinuxPlatformFacts final : public PlatformFacts {
 public:
  PathStyle path_style() const override { return PathStyle::Posix; }

  std::string app_identifier() const override { return config::app_config().identifier; }

  std::optional<std::string> app_data_dir() const override {
    // Without XDG_DATA_HOME or HOME there is no per-user folder to name.
    if (!absolute_env("XDG_DATA_HOME") && !absolute_env("HOME")) return std::nullopt;
    return roaming_app_data_dir().string();
  }

  std::optional<std::string> env_app_data_dir() const override { return std::nullopt; }

  std::optional<std::string> executable_path() const override {
    std::error_code ec;
    // The kernel keeps this link pointing at the running binary, and reading it does not need argv
    // or PATH. If the binary has been deleted, the link text ends in " (deleted)".
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return exe.string();
  }

  std::optional<std::string> current_dir() const override {
    std::error_code ec;
    const auto cwd = std::filesystem::current_path(ec);
    if (ec) return std::nullopt;
    return cwd.string();
  }

  std::optional<std::string> env(const std::string& name) const override {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  }

  bool is_local_disk(const std::string& path) const override {
    struct statfs st {};
    // statfs needs an existing path, so a folder not yet created reads as not local; ask about an
    // existing parent instead.
    if (::statfs(path.c_str(), &st) != 0) return false;
    switch (static_cast<long>(st.f_type)) {
      case kNfs:
      case kSmb:
      case kCifs:
      case kSmb2:
      case kTmpfs:
      case kRamfs:
      case kIso9660:
      case kUdf:
      case kSquashfs:
        return false;
      // The list names what is refused, so a file system it does not mention counts as local.
      default:
        return true;
    }
  }

  std::vector<std::string> install_roots() const override { return {"/usr", "/opt"}; }

  bool is_in_build_tree(const std::string& folder) const override {
    std::error_code ec;
    // For "/a/b" this looks in "/a/b", "/a" and "/". A relative path ends when its parent becomes
    // empty.
    for (std::filesystem::path p(folder); !p.empty(); p = p.parent_path()) {
      if (std::filesystem::exists(p / "CMakeCache.txt", ec)) return true;
      // The root directory is its own parent, so without this the loop would never end.
      if (p == p.parent_path()) break;
    }
    return false;
  }

  std::optional<std::uint64_t> free_bytes(const std::string& path) const override {
    struct statvfs st {};
    if (::statvfs(path.c_str(), &st) != 0) return std::nullopt;
    // f_bavail leaves out blocks reserved for the superuser and is counted in units of f_frsize:
    // 1000 blocks of 4096 bytes give 4096000. The cast comes first so that the product is 64 bits
    // wide.
    return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
  }

  bool loopback_port_answers(std::uint16_t port, std::chrono::milliseconds timeout) const override {
    // A non-blocking socket makes connect return at once, which leaves the waiting, and so the
    // time limit, to poll.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool answered = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
      answered = true;
    } else if (errno == EINPROGRESS) {
      pollfd pfd{fd, POLLOUT, 0};
      if (::poll(&pfd, 1, static_cast<int>(timeout.count())) == 1) {
        // A refused connection also makes the socket writable, so only SO_ERROR tells success from
        // failure.
        int err = 0;
        socklen_t len = sizeof err;
        answered = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
      }
    }
    ::close(fd);
    return answered;
  }

  std::chrono::system_clock::time_point now() const override {
    return std::chrono::system_clock::now();
  }
};

}  // namespace

const PlatformFacts& linux_facts() {
  // Built on the first call, safely even with several threads, and alive until the program exits,
  // so callers may keep the reference.
  static const LinuxPlatformFacts facts;
  return facts;
}

}  // namespace quenzo::platform
