#pragma once
// The backup file (.qbk): a ZIP of manifest.json, the data server's own archive pb_backup.zip
// and the settings database. Written with libzip; read with libarchive, which also decodes the
// xz and zstd entries other ZIP writers produce.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "src/backup/disk_room.h"
#include "src/backup/manifest.h"

namespace quenzo::backup {

// An entry is refused at this size: larger ones need the ZIP64 form, which the file never uses.
inline constexpr std::uint64_t kZipEntryLimit = 4294967296ULL;

inline constexpr std::string_view kNoBackupFolderText =
    "backup_folder_missing: The selected backup folder does not exist.";

struct ArchiveRequest {
  std::filesystem::path data_root;
  std::filesystem::path target_folder;
  std::string out_name;
  std::string backup_file;  // the data server's archive in pb_data/backups
  std::string created_at;
  std::string pb_version;
  nlohmann::json counts;
  std::int64_t total_records = 0;
  std::string app_version;  // "unknown" when empty
};

// Writes the backup file and removes the data server's archive (and its ".attrs" companion),
// whether the file could be written or not once the folder is found; a failed write leaves the
// folder as it was.
// Answers the manifest with file_name set to the name written, or the failure text.
std::variant<Manifest, std::string> write_qbk_archive(const ArchiveRequest& request);

// Which disk lacks the room for a backup: the backup folder's (which also takes the server's
// archive where the two share a disk), or the data's, where the server writes its archive.
enum class BackupDisk { BackupFolder, Data };
struct BackupRoomShortfall {
  BackupDisk disk = BackupDisk::BackupFolder;
  RoomShortfall room;
};

// Before the data server is asked for its archive: the archive (about the data's size, in
// pb_data/backups, with the data disk's floor) and the backup file made of it (about the size of
// the server's newest archive, or of the data when there is none, with a margin in proportion)
// must both fit; where they share a disk, both with the floor.
std::optional<BackupRoomShortfall> backup_room_shortfall(
    const std::filesystem::path& data_root, const std::filesystem::path& target_folder);
// The same as the failure text.
std::optional<std::string> check_backup_room(const std::filesystem::path& data_root,
                                             const std::filesystem::path& target_folder);

// No cap on what an extraction may write.
inline constexpr std::uint64_t kNoSizeLimit = ~0ULL;
inline constexpr std::string_view kOversizeText =
    "the archive unpacks to more than it declares or than the disk has room for";

// Opens and checks a backup file; answers its manifest with file_name set to the file's own
// name, or the text of the first failed check.
std::variant<Manifest, std::string> open_and_check_archive(const std::filesystem::path& qbk);
// The same checks on a backup file already open (`qbk` gives the name only): a restore checks
// and reads one open file, whatever replaces the path in between.
std::variant<Manifest, std::string> check_archive(int qbk_fd, const std::filesystem::path& qbk);

// Copies the content of one entry of the open ZIP file into `target` (replaced, fsynced).
// An entry that declares, or inflates to, more than `room` bytes (or more than it declares) is
// refused. Answers the error.
std::optional<std::string> extract_entry(int zip_fd, std::string_view name,
                                         const std::filesystem::path& target,
                                         std::uint64_t room = kNoSizeLimit);

std::optional<std::string> extract_entry(const std::filesystem::path& zip, std::string_view name,
                                         const std::filesystem::path& target);

// Whether the open ZIP file holds an entry of that name (false also when it cannot be read).
bool has_entry(int zip_fd, std::string_view name);
bool has_entry(const std::filesystem::path& zip, std::string_view name);

// Extracts every entry of the data server's archive under `target`, each file fsynced. Entries
// with an absolute name, a ".." step, or that are links or special files are refused; so is an
// archive whose declared sizes add up to more than `room`, and an entry inflating past its size.
std::optional<std::string> unpack_database_archive(const std::filesystem::path& zip,
                                                   const std::filesystem::path& target,
                                                   std::uint64_t room = kNoSizeLimit);

// The data server's archives kept in pb_data/backups besides the one being written.
inline constexpr std::size_t kServerArchivesKept = 3;
// Removes all but the newest few archives (and their ".attrs" companions) of `backups`, never
// `keep_file`.
void prune_server_archives(const std::filesystem::path& backups,
                           const std::filesystem::path& keep_file);

// Regular files under pb_data/storage at any depth, links not followed.
std::uint64_t count_storage_files(const std::filesystem::path& storage);

namespace test_hooks {
// Makes every folder whose path holds "/backup-stick" lie on a disk of its own, as a stick does.
void pretend_stick_disk(bool separate);
}  // namespace test_hooks

}  // namespace quenzo::backup
