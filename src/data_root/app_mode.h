#pragma once
// The terminal's role: the running flag ServerMode and its file app_mode.json in the data root.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace quenzo {

// true on the server terminal.
struct ServerMode {
  std::mutex mutex;
  bool value = false;
};

inline constexpr std::string_view kAppModeName = "app_mode.json";

// The value of server_mode (false when absent); nothing for a file that is not exactly one JSON
// object, begins with a byte-order mark, holds server_mode twice, or holds a non-boolean there.
std::optional<bool> parse_app_mode(std::string_view bytes);

// The persisted role in data_root; nothing when the file is missing, unreadable or invalid.
std::optional<bool> read_app_mode(const std::filesystem::path& data_root);

// Writes "{\n  \"server_mode\": true\n}" atomically; the error text is "write app_mode: ...".
std::optional<std::string> write_app_mode(const std::filesystem::path& data_root, bool mode);

// Changes the running role and persists it. When the file cannot be written the running role is
// put back, so the terminal never runs a role that the next start would not find.
std::optional<std::string> set_server_mode(ServerMode& flag, const std::filesystem::path& data_root,
                                           bool mode);

bool read_server_mode(ServerMode& flag);

// For the exit flow and the cloud link, which may run before the flag exists.
bool is_server_terminal(ServerMode* flag);

}  // namespace quenzo
