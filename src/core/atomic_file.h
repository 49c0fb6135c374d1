#pragma once
// The host's one writer of files: a reader, or a crash at any moment, sees either the old file
// or the whole new one, never a part.

#include <sys/types.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace quenzo {

// Temporary files are named this prefix + pid + counter, in the target's own folder, so that a
// leftover of a crash is recognisable.
inline constexpr std::string_view kAtomicTempPrefix = ".quenzo-tmp-";

// Writes bytes through a temporary file in the same folder (created new with the final mode,
// fsynced), renames it over file and fsyncs the folder. Answers the system's error text on
// failure, when file still holds what it held before.
[[nodiscard]] std::optional<std::string> write_file_atomic(const std::filesystem::path& file,
                                                           std::string_view bytes,
                                                           mode_t mode = 0644);

// Two-space indented JSON without a final newline; object members come in ascending byte order
// of their keys, and text that is not UTF-8 becomes U+FFFD.
std::string pretty_json(const nlohmann::json& value);

[[nodiscard]] std::optional<std::string> write_json_atomic(const std::filesystem::path& file,
                                                           const nlohmann::json& value,
                                                           mode_t mode = 0644);

// Creates file new (never replacing one), writes bytes and fsyncs it; a file that could not be
// written whole is removed. For secrets made once, such as per-user keys (mode 0600). Answers
// the system's error text on failure ("File exists" when it is already there).
[[nodiscard]] std::optional<std::string> create_file_exclusive(const std::filesystem::path& file,
                                                               std::string_view bytes,
                                                               mode_t mode = 0600);

namespace test_hooks {
// Makes every following rename of the writer fail with err (0 restores normal renames): a kill
// between writing and renaming leaves the same files behind.
void fail_atomic_renames(int err);
}  // namespace test_hooks

}  // namespace quenzo
