#pragma once
// The online-ordering link's settings (cloud_config.json in the data root, the API key sealed at
// rest), its runtime record's two writers, and the status object the pages read.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "src/cloud/runtime.h"
#include "src/data_root/app_mode.h"

namespace quenzo {

inline constexpr std::string_view kCloudConfigName = "cloud_config.json";
inline constexpr std::string_view kCloudConfigLog = "app_lib::cloud_config";

struct CloudConfig {
  std::string base_url;
  std::string api_key;
  bool enabled = false;

  bool configured() const { return !base_url.empty() && !api_key.empty(); }
};

// Where the link's files are: the data root, and the per-user key that seals the API key.
struct CloudFiles {
  std::filesystem::path data_root;
  std::filesystem::path key_file;
};

// The running program's: data_root() and cloud_key_file().
CloudFiles app_cloud_files();

// The record as the file holds it (api_key sealed or clear); the default record for a file that
// is not one JSON object, repeats a key or holds a value of the wrong type.
CloudConfig parse_cloud_config(std::string_view bytes);

// The settings with the clear key. A sealed key that cannot be opened reads as no key; that is
// logged once per process, without the value.
CloudConfig read_cloud_config(const CloudFiles& files);

// Asked before the link leaves the address it has: nothing when the change is allowed (a member
// with settings.manage asked for it), else the refusal text.
using CloudAddressCheck = std::function<std::optional<std::string>()>;

inline constexpr std::string_view kCloudAddressNotGranted =
    "cloud_address_refused: Changing the online link's address needs the settings.manage right on "
    "this terminal.";

// The body of set_cloud_config: null or an error text. A blank or missing api_key keeps the
// stored one while the address stays; a new address drops the stored key unless it is typed
// again, so the key never follows the link to another host. Leaving a stored address takes
// `address_change` (none refuses it). A stored key in clear text is sealed on the way.
std::optional<std::string> set_cloud_config(ServerMode* mode, const CloudFiles& files,
                                            std::string_view base_url,
                                            const std::optional<std::string>& api_key, bool enabled,
                                            const CloudAddressCheck& address_change = {});

// Seals a key that an older version (or a hand edit) left in clear text; run at setup before the
// poller starts. Nothing happens when the file is missing or already sealed.
void seal_stored_cloud_key(const CloudFiles& files);

// The ten keys of CloudStatus; the key itself is never among them.
nlohmann::ordered_json cloud_status_json(const CloudConfig& config, CloudRuntime& runtime);
nlohmann::ordered_json get_cloud_config(const CloudFiles& files, CloudRuntime& runtime);

// After a heartbeat answered 200: connected, the time, and the restaurant's fields from answer.
void update_restaurant_status(CloudRuntime& runtime, const nlohmann::json& answer,
                              std::int64_t now_seconds);
// After any other answer: not connected, with the word, keeping everything else.
void mark_cloud_error(CloudRuntime& runtime, std::string_view word);

}  // namespace quenzo
