#include "src/core/system_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <thread>

extern char** environ;

namespace quenzo {

bool is_openable_link(std::string_view url) {
  std::string lower(url.substr(0, std::min<std::size_t>(url.size(), 8)));
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const bool scheme_ok =
      lower.starts_with("https://") || lower.starts_with("tel:") || lower.starts_with("mailto:");
  const bool clean = std::none_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20; });
  return scheme_ok && clean;
}

bool open_with_system(std::string_view url) {
  if (!is_openable_link(url)) return false;
  std::string arg(url);
  char program[] = "xdg-open";
  char* argv[] = {program, arg.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
  // xdg-open hands the link over and returns quickly; reap it off the caller's thread.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}

}  // namespace quenzo
