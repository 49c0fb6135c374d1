#pragma once
// What the data root needs to know of the machine: path grammar, per-user folders, the
// executable, the kind of file system, free space, the environment and the clock. The data root
// rules are written once over this interface; the Windows path forms are kept in the grammar so
// that the rules read the same on either system.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenzo::platform {

enum class PathStyle { Posix, Windows };

// How the first component of a path reads.
enum class PathPrefix {
  None,   // relative, or rooted without a drive ("\name", "C:name" counts as drive-relative)
  Disk,   // a local disk path: "X:\", "\\?\X:\" on Windows, "/" on POSIX
  Other,  // a share, a device or any other verbatim prefix
};

// ----- path grammar (pure text) ------------------------------------------------------------

bool is_absolute(PathStyle style, std::string_view path);
PathPrefix path_prefix(PathStyle style, std::string_view path);
// "\\?\UNC\srv\share" -> "\\srv\share", "\\?\D:\Pos" -> "D:\Pos"; POSIX paths are unchanged.
std::string strip_verbatim_prefix(PathStyle style, std::string_view path);
// The names of a path after its prefix and root, without empty names.
std::vector<std::string> path_names(PathStyle style, std::string_view path);
// The prefix component ("C:", "\\srv\share", "/"), empty when there is none.
std::string path_prefix_text(PathStyle style, std::string_view path);
std::string join_path(PathStyle style, std::string_view folder, std::string_view name);
// Whether path lies within (or is) root, component by component; Windows folds ASCII case.
bool path_within(PathStyle style, std::string_view path, std::string_view root);
// Replaces every byte sequence that is not UTF-8 with U+FFFD.
std::string to_valid_utf8(std::string_view text);

// ----- facts of the machine ------------------------------------------------------------------

class PlatformFacts {
 public:
  virtual ~PlatformFacts() = default;

  virtual PathStyle path_style() const = 0;
  virtual std::string app_identifier() const = 0;
  // The per-user (roaming) application-data folder of the application, when the system names one.
  virtual std::optional<std::string> app_data_dir() const = 0;
  // The environment-derived stand-in for app_data_dir (APPDATA on Windows; none on Linux).
  virtual std::optional<std::string> env_app_data_dir() const = 0;
  virtual std::optional<std::string> executable_path() const = 0;
  virtual std::optional<std::string> current_dir() const = 0;
  virtual std::optional<std::string> env(const std::string& name) const = 0;
  // Whether the volume holding path is a local fixed or removable disk.
  virtual bool is_local_disk(const std::string& path) const = 0;
  // Install roots where a portable data folder never lives (Program Files, /usr).
  virtual std::vector<std::string> install_roots() const = 0;
  // Build trees beyond the grammar's own rule (a CMake build folder on Linux).
  virtual bool is_in_build_tree(const std::string& folder) const = 0;
  // Free bytes available to this user on the volume holding path.
  virtual std::optional<std::uint64_t> free_bytes(const std::string& path) const = 0;
  // Whether something accepts a TCP connection on 127.0.0.1:port within the time-out.
  virtual bool loopback_port_answers(std::uint16_t port,
                                     std::chrono::milliseconds timeout) const = 0;
  virtual std::chrono::system_clock::time_point now() const = 0;
};

// Whole seconds since 1970, 0 for a clock that reads earlier.
std::uint64_t unix_seconds(std::chrono::system_clock::time_point t);

// The facts of this machine.
const PlatformFacts& linux_facts();

}  // namespace quenzo::platform
