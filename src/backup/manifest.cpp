/*
 * Turns a Manifest into JSON text and back, and derives the name of a backup file. Both writers
 * build on manifest_record, so the indented and the compact form have the same keys in the same
 * order. Reading is strict about types: a field of the wrong type gives nothing rather than a
 * part-filled record. parse_manifest does not compare app or format_version with expected values,
 * so a caller that cares must do so. The name rules work on bytes and recognise white space by its
 * UTF-8 encoding.
 */
#include "src/backup/manifest.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace quenzo::backup {
namespace {

using ordered_json = nlohmann::ordered_json;

// nlohmann::json keeps object members sorted by key bytes; going through it sorts every level.
ordered_json sorted_counts(const nlohmann::json& counts) {
  // The replace handler puts U+FFFD for invalid UTF-8, where dump would otherwise throw.
  return ordered_json::parse(counts.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// pos must lie inside text. On true, width is the length of the space in bytes; on false it must
// not be used.
bool is_space_at(std::string_view text, std::size_t pos, std::size_t& width) {
  const auto c = static_cast<unsigned char>(text[pos]);
  if (c < 0x80) {
    width = 1;
    return std::isspace(c) != 0;
  }
  // The Unicode white space outside ASCII that a wished name may carry: U+0085, U+00A0, U+1680,
  // U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
  auto at = [&](std::size_t i) {
    // The 0 past the end matches none of the bytes compared below, so a sequence cut short is no
    // space.
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
  };
  if (c == 0xC2 && (at(pos + 1) == 0x85 || at(pos + 1) == 0xA0)) {
    width = 2;
    return true;
  }
  if (c == 0xE1 && at(pos + 1) == 0x9A && at(pos + 2) == 0x80) {
    width = 3;
    return true;
  }
  if (c == 0xE2 && at(pos + 1) == 0x80 &&
      ((at(pos + 2) >= 0x80 && at(pos + 2) <= 0x8A) || at(pos + 2) == 0xA8 || at(pos + 2) == 0xA9 ||
       at(pos + 2) == 0xAF)) {
    width = 3;
    return true;
  }
  if (c == 0xE2 && at(pos + 1) == 0x81 && at(pos + 2) == 0x9F) {
    width = 3;
    return true;
  }
  if (c == 0xE3 && at(pos + 1) == 0x80 && at(pos + 2) == 0x80) {
    width = 3;
    return true;
  }
  return false;
}

std::string_view trim_unicode(std::string_view text) {
  std::size_t width = 0;
  while (!text.empty() && is_space_at(text, 0, width)) text.remove_prefix(width);
  // From the end: try the widths a space character can have.
  for (bool trimmed = true; trimmed && !text.empty();) {
    trimmed = false;
    for (std::size_t w = 1; w <= 3 && w <= text.size(); ++w) {
      const std::size_t pos = text.size() - w;
      // The width must equal the length tried. In "x z", w = 2 finds the space before the z with
      // width 1; without the second test " z" would be cut off.
      if (is_space_at(text, pos, width) && width == w) {
        text.remove_suffix(w);
        trimmed = true;
        break;
      }
    }
  }
  return text;
}

}  // namespace

ordered_json manifest_record(const Manifest& manifest) {
  // ordered_json keeps the order of insertion, so the order of these assignments is the order in
  // the text.
  ordered_json record = ordered_json::object();
  record["app"] = manifest.app;
  record["format_version"] = manifest.format_version;
  record["app_version"] = manifest.app_version;
  record["pb_version"] = manifest.pb_version;
  record["created_at"] = manifest.created_at;
  record["counts"] = sorted_counts(manifest.counts);
  record["total_records"] = manifest.total_records;
  record["pb_backup_sha256"] = manifest.pb_backup_sha256;
  record["file_name"] = manifest.file_name;
  return record;
}

std::string ordered_record_text(const ordered_json& record) {
  return record.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string manifest_pretty_text(const Manifest& manifest) {
  return ordered_record_text(manifest_record(manifest));
}

std::string manifest_to_json(const Manifest& manifest) {
  return manifest_record(manifest).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<Manifest> parse_manifest(std::string_view text) {
  // With exceptions off, a syntax error gives a discarded value, which is not an object either.
  const auto value = nlohmann::json::parse(text, nullptr, false);
  if (!value.is_object()) return std::nullopt;
  auto text_field = [&](const char* key) -> const nlohmann::json* {
    const auto it = value.find(key);
    return it != value.end() && it->is_string() ? &*it : nullptr;
  };
  const auto* app = text_field("app");
  const auto* app_version = text_field("app_version");
  const auto* pb_version = text_field("pb_version");
  const auto* created_at = text_field("created_at");
  const auto* sha = text_field("pb_backup_sha256");
  const auto format = value.find("format_version");
  const auto total = value.find("total_records");
  if (!app || !app_version || !pb_version || !created_at || !sha || !value.contains("counts"))
    return std::nullopt;
  // The parser stores a whole number without a minus sign as unsigned, so -1 and 1.0 both fail
  // here; the range test keeps the narrowing to 32 bits lossless.
  if (format == value.end() || !format->is_number_unsigned() ||
      format->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max())
    return std::nullopt;
  // is_number_integer accepts both signs. An unsigned value above 9223372036854775807 is refused,
  // since it does not fit the signed total_records.
  if (total == value.end() || !total->is_number_integer() ||
      (total->is_number_unsigned() &&
       total->get<std::uint64_t>() >
           static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())))
    return std::nullopt;

  Manifest manifest;
  manifest.app = app->get<std::string>();
  manifest.format_version = format->get<std::uint32_t>();
  manifest.app_version = app_version->get<std::string>();
  manifest.pb_version = pb_version->get<std::string>();
  manifest.created_at = created_at->get<std::string>();
  manifest.counts = value.at("counts");
  manifest.total_records = total->get<std::int64_t>();
  manifest.pb_backup_sha256 = sha->get<std::string>();
  // An absent file_name keeps its empty default, but one that is not a string makes the whole
  // manifest unreadable.
  if (const auto it = value.find("file_name"); it != value.end()) {
    if (!it->is_string()) return std::nullopt;
    manifest.file_name = it->get<std::string>();
  }
  return manifest;
}

std::string qbk_file_name(std::string_view wished) {
  const auto cut = wished.find_last_of("/\\:");
  if (cut != std::string_view::npos) wished.remove_prefix(cut + 1);
  const std::string name(trim_unicode(wished));
  if (name.empty()) return "quenzo-backup.qbk";
  // Lowercased only for the comparison; the name keeps its letters, so "Backup.QBK" comes back
  // unchanged.
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".qbk") == 0) return name;
  return name + ".qbk";
}

}  // namespace quenzo::backup
