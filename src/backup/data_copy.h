#pragma once
// Copies of this terminal's data that stay consistent while the data server and the pages keep
// writing: SQLite files go through SQLite's online backup, never a plain file copy.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quenzo::backup {

// Whether the file starts with SQLite's header.
bool is_sqlite_file(const std::filesystem::path& file);

// A consistent snapshot of the database `source` written as `target` (replaced). Answers
// SQLite's error text on failure.
std::optional<std::string> snapshot_sqlite(const std::filesystem::path& source,
                                           const std::filesystem::path& target);

// Copies a file, through snapshot_sqlite when it is a SQLite database. Answers the error text.
std::optional<std::string> copy_data_file(const std::filesystem::path& source,
                                          const std::filesystem::path& target);

// Recursive copy of a data folder: sub-folders by recursion, SQLite databases as snapshots,
// other regular files byte for byte (replacing). Journal companions ("-wal", "-shm",
// "-journal") are left out, since a live WAL beside a snapshot would be replayed over it;
// symbolic links and special files are not followed. The first failure ends the copy.
std::optional<std::string> copy_dir_recursive(const std::filesystem::path& source,
                                              const std::filesystem::path& destination);

// The data server's own archives inside pb_data: never part of a copy of the data (each would
// carry every earlier one again).
inline constexpr std::string_view kServerBackupsFolder = "backups";

// copy_dir_recursive of pb_data without its `backups` folder.
std::optional<std::string> copy_pb_data(const std::filesystem::path& pb_data,
                                        const std::filesystem::path& destination);

// SHA-256 of a file's bytes as 64 lowercase hexadecimal digits, or the system's error text.
struct Digest {
  std::string hex;
  std::optional<std::string> error;
};
Digest sha256_file(const std::filesystem::path& file);

// Whole seconds since 1970 UTC; 0 when the clock reads earlier.
long long unix_seconds_now();

}  // namespace quenzo::backup
