/*
 * Keeps the server mode both as a flag in memory and as a small JSON file in the data root.
 * Reading is strict: a file that is missing, unreadable or malformed gives no value, which callers
 * can tell apart from a stored false. Changing the mode sets the flag first, then writes the file,
 * and puts the old flag value back if the write fails.
 */
#include "src/data_root/app_mode.h"

#include <fmt/format.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "src/core/atomic_file.h"
#include "src/core/log.h"

namespace quenzo {

std::optional<bool> parse_app_mode(std::string_view bytes) {
  // The parser would skip a byte-order mark silently; the file format has none.
  if (bytes.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  // Tracks nesting so that only top-level keys count: in
  // {"server_mode":true,"x":{"server_mode":false}} the second key is met at depth 2, and the file
  // stays valid.
  int depth = 0;
  int server_mode_keys = 0;
  // The parser keeps the last of two equal keys; a second server_mode must void the file.
  const auto count_keys = [&](int /*unused*/, nlohmann::json::parse_event_t event,
                              nlohmann::json& parsed) {
    using Event = nlohmann::json::parse_event_t;
    if (event == Event::object_start || event == Event::array_start) ++depth;
    if (event == Event::object_end || event == Event::array_end) --depth;
    if (event == Event::key && depth == 1 && parsed == "server_mode") ++server_mode_keys;
    return true;
  };
  // The last argument turns off exceptions, so a syntax error yields a discarded value that the
  // next line tests.
  const auto doc = nlohmann::json::parse(bytes.begin(), bytes.end(), count_keys, false);
  if (doc.is_discarded() || !doc.is_object() || server_mode_keys > 1) return std::nullopt;
  const auto it = doc.find("server_mode");
  // A valid object without the key means false, whereas a value of another type, such as 1 or
  // "true", voids the file.
  if (it == doc.end()) return false;
  if (!it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

std::optional<bool> read_app_mode(const std::filesystem::path& data_root) {
  std::ifstream in(data_root / kAppModeName, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return parse_app_mode(buffer.str());
}

std::optional<std::string> write_app_mode(const std::filesystem::path& data_root, bool mode) {
  std::error_code ec;
  // The error is not examined here, since without the folder the write below fails and reports it.
  std::filesystem::create_directories(data_root, ec);
  if (auto error = write_json_atomic(data_root / kAppModeName, {{"server_mode", mode}})) {
    return fmt::format("write app_mode: {}", *error);
  }
  return std::nullopt;
}

std::optional<std::string> set_server_mode(ServerMode& flag, const std::filesystem::path& data_root,
                                           bool mode) {
  bool previous = false;
  {
    // The lock is held only for the swap, not during the disk write, so readers are not kept
    // waiting and may see the new mode before it is saved.
    std::lock_guard lock(flag.mutex);
    previous = flag.value;
    flag.value = mode;
  }
  auto error = write_app_mode(data_root, mode);
  if (error) {
    log_warn("app_lib", fmt::format("[Main] Failed to persist app_mode: {}", *error));
    std::lock_guard lock(flag.mutex);
    flag.value = previous;
  }
  return error;
}

bool read_server_mode(ServerMode& flag) {
  std::lock_guard lock(flag.mutex);
  return flag.value;
}

// A null flag counts as not being a server terminal.
bool is_server_terminal(ServerMode* flag) { return flag != nullptr && read_server_mode(*flag); }

}  // namespace quenzo
