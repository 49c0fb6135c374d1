#include "src/bridge/relaunch.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace quenzo::bridge {
namespace {

// Descriptors opened without close-on-exec (a database, the log file) must not leak into the
// new run, where nothing would ever close them.
void close_on_exec_above_stderr() {
  DIR* fds = ::opendir("/proc/self/fd");
  if (!fds) return;
  const int own = ::dirfd(fds);
  while (const dirent* entry = ::readdir(fds)) {
    const int fd = std::atoi(entry->d_name);
    if (fd > 2 && fd != own) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  ::closedir(fds);
}

}  // namespace

std::string relaunch_self() {
  std::error_code ec;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "Cannot find the Quenzo executable: " + ec.message();
  std::string program = executable.string();
  // An update replaces the file while we run; the link then names the old one as deleted.
  constexpr std::string_view kDeleted = " (deleted)";
  if (program.ends_with(kDeleted)) program.resize(program.size() - kDeleted.size());
  char* argv[] = {program.data(), nullptr};
  close_on_exec_above_stderr();
  ::execv(program.c_str(), argv);
  return "Cannot restart Quenzo: " + std::string(std::strerror(errno));
}

}  // namespace quenzo::bridge
