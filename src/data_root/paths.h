#pragma once
// The data root: the one folder that holds every per-terminal file. Resolved once per process
// (override, then the portable folder beside the executable, then the per-user folder) and
// never changed afterwards.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "src/data_root/platform_facts.h"

namespace quenzo {

enum class DataRootSource { EnvOverride, Portable, AppData, Degraded };

// "env_override", "portable", "app_data", "degraded": what the pages receive.
std::string_view source_json_text(DataRootSource source);
// "EnvOverride", "Portable", "AppData", "Degraded": what the log shows.
std::string_view source_variant_name(DataRootSource source);

struct DataRootInfo {
  std::filesystem::path path;
  DataRootSource source = DataRootSource::AppData;
  // The per-user folder, whatever the source: where older versions kept their data.
  std::filesystem::path legacy_path;
  std::string note;
};

inline constexpr std::string_view kOverrideVariable = "QUENZO_DATA_DIR";
inline constexpr std::string_view kWriteProbePrefix = ".quenzo-write-probe-";
inline constexpr std::string_view kSettingsDbName = "quenzo_settings.db";

// The answer of get_data_root_info: path, source, portable, legacy_path, note.
nlohmann::ordered_json data_root_info_json(const DataRootInfo& info);
// "[paths] root=... source=... legacy=... note=..."
std::string data_root_log_line(const DataRootInfo& info);

// "sqlite:" + the settings database's path with "%", "?" and "#" percent-encoded.
std::string settings_db_url(platform::PathStyle style, std::string_view root);

// ----- the steps of the resolution ------------------------------------------------------------

struct OverrideCandidate {
  enum class Kind { Unset, NotAbsolute, Folder };
  Kind kind = Kind::Unset;
  // NotAbsolute: the trimmed text as given; Folder: that text without a verbatim prefix.
  std::string text;
};

// Trims white space, then double quotes, from both ends of the variable's value.
OverrideCandidate read_override(const std::optional<std::string>& raw, platform::PathStyle style);

// The executable's folder, when the system names an absolute one.
std::optional<std::string> exe_dir(const platform::PlatformFacts& facts);

// Why the executable's folder E cannot hold the portable data root; nothing when it can.
std::optional<std::string> portable_decline_reason(std::string_view exe_folder,
                                                   const platform::PlatformFacts& facts);

// Creates, writes, fsyncs and removes a probe file; the failure text says why the folder is not
// writable.
std::optional<std::string> write_probe(const std::filesystem::path& folder);

// Whether folder holds pb_data/data.db, quenzo_settings.db or app_mode.json.
bool is_data_folder(const std::filesystem::path& folder);

DataRootInfo resolve_data_root(const platform::PlatformFacts& facts);

// The process-wide data root; the first caller runs the resolution, later callers wait for it.
const DataRootInfo& data_root();

// ----- command bodies -------------------------------------------------------------------------

nlohmann::ordered_json get_data_root_info();
std::string get_settings_db_url();

}  // namespace quenzo
