#pragma once
// The manifest of a backup file (.qbk) and the rules for its file name.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace quenzo::backup {

inline constexpr std::string_view kAppName = "Quenzo POS";
inline constexpr std::string_view kManifestEntry = "manifest.json";
inline constexpr std::string_view kDatabaseEntry = "pb_backup.zip";
inline constexpr std::string_view kSettingsEntry = "quenzo_settings.db";

struct Manifest {
  std::string app = std::string(kAppName);
  std::uint32_t format_version = 1;
  std::string app_version;
  std::string pb_version;
  std::string created_at;
  nlohmann::json counts = nlohmann::json::object();
  std::int64_t total_records = 0;
  std::string pb_backup_sha256;
  std::string file_name;
};

// Keys in manifest order; the keys of an object `counts` in ascending byte order.
nlohmann::ordered_json manifest_record(const Manifest& manifest);
// The text of manifest.json: two-space indented, no final newline.
std::string manifest_pretty_text(const Manifest& manifest);
// The compact form the commands answer.
std::string manifest_to_json(const Manifest& manifest);
// Every key but file_name is required; unknown keys are ignored. Nothing when unreadable.
std::optional<Manifest> parse_manifest(std::string_view text);

// The name a wished name becomes: the part after the last "/", "\" or ":", trimmed, with ".qbk"
// appended unless it already ends so in any letter case; "quenzo-backup.qbk" when nothing is left.
std::string qbk_file_name(std::string_view wished);

// Two-space indented text of a record whose keys keep their order (the small JSON files of the
// data root), no final newline; text that is not UTF-8 becomes U+FFFD.
std::string ordered_record_text(const nlohmann::ordered_json& record);

}  // namespace quenzo::backup
