/*
 * Loads and saves the link's settings and keeps the runtime record behind the status object.
 * Reading goes from the file's bytes through parse_cloud_config to read_cloud_config, which opens
 * the sealed key; writing starts from the stored record, seals the key and replaces the file. Both
 * functions that change the file hold one mutex from their read to their write, so neither loses
 * the other's change. The runtime record has a lock of its own.
 */
#include "src/cloud/config.h"

#include <fmt/format.h>

#include <atomic>
#include <fstream>
#include <limits>
#include <mutex>
#include <set>
#include <sstream>
#include <vector>

#include "src/cloud/secret.h"
#include "src/cloud/url.h"
#include "src/core/atomic_file.h"
#include "src/core/log.h"
#include "src/data_root/app_mode.h"
#include "src/data_root/paths.h"

namespace quenzo {
namespace {

// Every read-modify-write of cloud_config.json: set_cloud_config and the sealing at setup.
std::mutex& config_writer() {
  static std::mutex writer;
  return writer;
}

std::optional<std::string> read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return buffer.str();
}

// A missing or unreadable file gives the default record, so a first start needs no special case.
// The key comes back as stored, sealed or clear.
CloudConfig read_stored(const CloudFiles& files) {
  const auto bytes = read_file(files.data_root / kCloudConfigName);
  return bytes ? parse_cloud_config(*bytes) : CloudConfig{};
}

std::optional<std::string> write_stored(const CloudFiles& files, const CloudConfig& config) {
  std::error_code ec;
  std::filesystem::create_directories(files.data_root, ec);
  // Just these three fields are written. A new setting has to be added here and in
  // parse_cloud_config, or the next save loses it.
  const nlohmann::ordered_json record = {
      {"base_url", config.base_url}, {"api_key", config.api_key}, {"enabled", config.enabled}};
  // With the replace handler, invalid UTF-8 in a setting is written as a replacement character;
  // the default handler would throw.
  const std::string text = record.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  if (auto error = write_file_atomic(files.data_root / kCloudConfigName, text, 0600)) {
    return fmt::format("write cloud_config: {}", *error);
  }
  return std::nullopt;
}

std::string trimmed(std::string_view text) {
  const auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// A count of 7 gives 7 and -3 gives -3; a missing key, 2.5, the string "7" or 9223372036854775808,
// one above the signed maximum, gives 0.
std::int64_t integer_or_zero(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return 0;
  const auto it = object.find(key);
  if (it == object.end()) return 0;
  // Non-negative integers arrive as unsigned, and one above the signed range must not wrap.
  if (it->is_number_unsigned()) {
    const auto value = it->get<std::uint64_t>();
    if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return static_cast<std::int64_t>(value);
    return 0;
  }
  if (it->is_number_integer()) return it->get<std::int64_t>();
  return 0;
}

}  // namespace

CloudFiles app_cloud_files() { return {data_root().path, cloud_key_file()}; }

// The JSON library accepts a repeated key without complaint, so the callback looks for repeats
// itself. seen holds one set of keys for each object still open: {"enabled":true,"enabled":false}
// is refused, while the same key inside a nested object lands in a set of its own.
CloudConfig parse_cloud_config(std::string_view bytes) {
  bool repeated = false;
  std::vector<std::set<std::string>> seen;
  const auto watch_keys = [&](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    using Event = nlohmann::json::parse_event_t;
    if (event == Event::object_start) seen.emplace_back();
    if (event == Event::object_end && !seen.empty()) seen.pop_back();
    if (event == Event::key && !seen.empty() &&
        !seen.back().insert(parsed.get<std::string>()).second)
      repeated = true;
    return true;
  };
  // The final false turns exceptions off; broken text gives a discarded value, which the next line
  // catches.
  const auto doc = nlohmann::json::parse(bytes.begin(), bytes.end(), watch_keys, false);
  if (doc.is_discarded() || !doc.is_object() || repeated) return {};

  CloudConfig config;
  // Unknown keys are passed over, but a known key of the wrong type throws away the whole record,
  // so half-read settings are not used.
  for (const auto& [key, value] : doc.items()) {
    if (key == "base_url" || key == "api_key") {
      if (!value.is_string()) return {};
      (key == "base_url" ? config.base_url : config.api_key) = value.get<std::string>();
    } else if (key == "enabled") {
      if (!value.is_boolean()) return {};
      config.enabled = value.get<bool>();
    }
  }
  return config;
}

CloudConfig read_cloud_config(const CloudFiles& files) {
  CloudConfig config = read_stored(files);
  if (!is_sealed_key(config.api_key)) return config;
  if (auto clear = open_sealed_key(config.api_key, files.key_file)) {
    config.api_key = std::move(*clear);
    return config;
  }
  static std::atomic<bool> told{false};
  if (!told.exchange(true)) {
    log_warn(kCloudConfigLog,
             "[cloud] the stored API key cannot be unlocked for this user on this machine; enter "
             "it again in the cloud settings");
  }
  config.api_key.clear();
  return config;
}

std::optional<std::string> set_cloud_config(ServerMode* mode, const CloudFiles& files,
                                            std::string_view base_url,
                                            const std::optional<std::string>& api_key, bool enabled,
                                            const CloudAddressCheck& address_change) {
  if (!is_server_terminal(mode))
    return "cloud_server_only: Cloud config can only be set on the server terminal.";
  // Blanks and trailing slashes go before the comparison with the stored address, so retyping it
  // with one more slash does not count as a move and does not drop the key.
  std::string base = trimmed(base_url);
  while (base.ends_with('/')) base.pop_back();
  if (!base.empty()) {
    if (auto refused = cloud_base_refusal(base)) return refused;
  }

  std::lock_guard lock(config_writer());
  CloudConfig stored = read_stored(files);
  const bool moved = base != stored.base_url;
  // Setting a first address skips this check. address_change runs with config_writer held, so it
  // must not call set_cloud_config or seal_stored_cloud_key: the mutex is not recursive.
  if (moved && !stored.base_url.empty()) {
    if (!address_change) return std::string(kCloudAddressNotGranted);
    if (auto refused = address_change()) return refused;
  }
  std::string key = api_key ? trimmed(*api_key) : std::string();
  // The stored key was given for the old address: a new one gets it only when it is typed again.
  if (moved && key.empty()) stored.api_key.clear();
  stored.base_url = base;
  stored.enabled = enabled;
  // Picks up a key still in clear text so that it is sealed below. This has to follow the clearing
  // above, or a moved link would keep the old key. If key stays empty, the stored value, sealed or
  // empty, is written back unchanged.
  if (key.empty() && !is_sealed_key(stored.api_key)) key = stored.api_key;
  if (!key.empty()) {
    auto sealed = seal_api_key(key, files.key_file);
    if (auto* error = std::get_if<1>(&sealed)) {
      return fmt::format("Cannot protect the API key: {}", *error);
    }
    stored.api_key = std::get<0>(sealed);
  }
  return write_stored(files, stored);
}

void seal_stored_cloud_key(const CloudFiles& files) {
  std::lock_guard lock(config_writer());
  CloudConfig stored = read_stored(files);
  if (stored.api_key.empty() || is_sealed_key(stored.api_key)) return;
  auto sealed = seal_api_key(stored.api_key, files.key_file);
  // A failure here is only logged: read_cloud_config also accepts a clear key, so the settings
  // stay usable and the next setup can try again.
  if (auto* error = std::get_if<1>(&sealed)) {
    log_warn(kCloudConfigLog, "[cloud] the API key stays in clear text for now: " + *error);
    return;
  }
  stored.api_key = std::get<0>(sealed);
  if (auto error = write_stored(files, stored)) {
    log_warn(kCloudConfigLog, "[cloud] the API key stays in clear text for now: " + *error);
    return;
  }
  log_info(kCloudConfigLog, "[cloud] the stored API key is now protected at rest");
}

nlohmann::ordered_json cloud_status_json(const CloudConfig& config, CloudRuntime& runtime) {
  CloudRuntimeRecord copy;
  {
    // Copied under the shared lock and formatted after it, so building the JSON does not hold up a
    // writer.
    std::shared_lock lock(runtime.lock);
    copy = runtime.record;
  }
  return {{"base_url", config.base_url},
          {"enabled", config.enabled},
          {"has_key", !config.api_key.empty()},
          {"connected", copy.connected},
          {"last_heartbeat", copy.last_heartbeat},
          {"last_error", copy.last_error},
          {"restaurant_status", copy.restaurant_status},
          {"online_ordering_enabled", copy.online_ordering},
          {"pending_orders", copy.pending_orders},
          {"pending_reservations", copy.pending_reservations}};
}

nlohmann::ordered_json get_cloud_config(const CloudFiles& files, CloudRuntime& runtime) {
  // A sealed key that cannot be opened reads as empty, so has_key is then false although the file
  // still holds it.
  return cloud_status_json(read_cloud_config(files), runtime);
}

void update_restaurant_status(CloudRuntime& runtime, const nlohmann::json& answer,
                              std::int64_t now_seconds) {
  // Fields that are missing or of the wrong type become an empty status, false and 0; the values
  // of the last heartbeat are not kept.
  std::string status;
  bool online = false;
  if (answer.is_object()) {
    const auto restaurant = answer.find("restaurant");
    if (restaurant != answer.end() && restaurant->is_object()) {
      const auto s = restaurant->find("status");
      if (s != restaurant->end() && s->is_string()) status = s->get<std::string>();
      const auto o = restaurant->find("online_ordering_enabled");
      if (o != restaurant->end() && o->is_boolean()) online = o->get<bool>();
    }
  }
  const std::int64_t orders = integer_or_zero(answer, "pending_orders");
  const std::int64_t reservations = integer_or_zero(answer, "pending_reservations");
  // Taken only once the answer has been read, and held for all the fields, so a reader never sees
  // a mix of two heartbeats.
  std::unique_lock lock(runtime.lock);
  auto& r = runtime.record;
  r.connected = true;
  r.last_heartbeat = now_seconds < 0 ? 0 : now_seconds;
  r.last_error.clear();
  r.restaurant_status = std::move(status);
  r.online_ordering = online;
  r.pending_orders = orders;
  r.pending_reservations = reservations;
}

void mark_cloud_error(CloudRuntime& runtime, std::string_view word) {
  std::unique_lock lock(runtime.lock);
  runtime.record.connected = false;
  runtime.record.last_error = std::string(word);
}

}  // namespace quenzo
