/*
 * Builds the stamp's JSON purely from its arguments and, in a separate step, writes it into a
 * folder with the time and identifier taken from the platform facts.
 */
#include "src/data_root/stamp.h"

#include <fmt/format.h>

#include "src/core/atomic_file.h"
#include "src/core/log.h"

namespace quenzo {

nlohmann::json data_stamp_json(std::uint64_t now_unix, std::string_view identifier,
                               const std::optional<StampMigration>& migration) {
  nlohmann::json stamp = {
      {"schema", 1}, {"identifier", std::string(identifier)}, {"created_at", now_unix}};
  if (migration) {
    // A POSIX path may hold any bytes, and nlohmann::json by default throws when it dumps a string
    // that is not valid UTF-8, so the path is converted first. Both times come from now_unix and
    // are therefore equal.
    stamp["migrated_from"] = platform::to_valid_utf8(migration->from.string());
    stamp["migrated_at"] = now_unix;
    stamp["files"] = migration->files;
    stamp["bytes"] = migration->bytes;
  }
  return stamp;
}

void write_data_stamp(const std::filesystem::path& folder,
                      const std::optional<StampMigration>& migration,
                      const platform::PlatformFacts& facts) {
  const auto file = folder / kDataStampName;
  const auto stamp =
      data_stamp_json(platform::unix_seconds(facts.now()), facts.app_identifier(), migration);
  if (const auto error = write_json_atomic(file, stamp)) {
    log_error("app_lib::paths", fmt::format("[paths] could not write {}: {}",
                                            platform::to_valid_utf8(file.string()), *error));
  }
}

}  // namespace quenzo
