/*
 * Writes backup files with libzip, and finds, checks and unpacks their entries with libarchive.
 * The writer checks names, sizes and free room, puts the hash of the server's archive into the
 * manifest, then packs both with a snapshot of the settings; guard objects delete the temporary
 * inputs on return. Reading goes through OpenEntry: seek_entry opens a ZIP and walks its headers
 * to one name, and the check and extract functions then stream the content from there. The room
 * estimates and the pruning work on the same pb_data/backups folder the writer takes its archive
 * from.
 */
#include "src/backup/qbk_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "src/backup/data_copy.h"
#include "src/backup/disk_room.h"
#include "src/core/unique_fd.h"
#include "src/data_root/paths.h"
#include "src/data_root/platform_facts.h"

namespace quenzo::backup {
namespace fs = std::filesystem;

namespace {

struct ArchiveFree {
  void operator()(archive* a) const { archive_read_free(a); }
};
using Reader = std::unique_ptr<archive, ArchiveFree>;

// The text belongs to the archive object and may be null, so it is copied here, before the reader
// can be freed.
std::string reader_error(archive* a) {
  const char* text = archive_error_string(a);
  return text && *text ? std::string(text) : std::string("unknown ZIP reader error");
}

// NotZip and NotFound stay apart because check_archive answers a different text for each.
enum class Found { Entry, NotFound, NotZip, NoFile };

// A ZIP opened with libarchive and positioned at the entry `name`.
struct OpenEntry {
  UniqueFd file;
  // Declared after `file`, so it is destroyed first: the reader is freed while its descriptor is
  // still open.
  Reader reader;
  Found found = Found::NotFound;
  std::string error;  // NoFile: the system's text; NotZip / NotFound: the reader's text
  archive_entry* entry = nullptr;  // the entry found (owned by the reader)
};

// On success `found` keeps its default, NotFound, until seek_entry meets the name; callers test
// for NoFile and NotZip to see whether opening worked.
void read_zip_from(OpenEntry& open) {
  open.reader.reset(archive_read_new());
  // Seekable: entries are found through the central directory, as every ZIP reader does.
  archive_read_support_format_zip_seekable(open.reader.get());
  if (archive_read_open_fd(open.reader.get(), open.file.get(), 64 * 1024) != ARCHIVE_OK) {
    open.found = Found::NotZip;
    open.error = reader_error(open.reader.get());
  }
}

void open_zip(OpenEntry& open, const fs::path& zip) {
  open.file.reset(::open(zip.c_str(), O_RDONLY | O_CLOEXEC));
  if (open.file.get() < 0) {
    open.found = Found::NoFile;
    open.error = std::strerror(errno);
    return;
  }
  read_zip_from(open);
}

// A reader of its own over a file already open: whatever replaces the path in between, the
// same file is read.
void open_zip(OpenEntry& open, int fd) {
  // The duplicate shares its file offset with `fd`. The seek below therefore rewinds the caller's
  // descriptor too, and two readers over the same descriptor must not be used in turns.
  open.file.reset(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  if (open.file.get() < 0 || ::lseek(open.file.get(), 0, SEEK_SET) != 0) {
    open.found = Found::NoFile;
    open.error = std::strerror(errno);
    return;
  }
  read_zip_from(open);
}

// `Source` is a path or an open descriptor and selects the open_zip overload. The walk stops at
// the first entry of that name, leaving the reader ready to stream its content.
template <typename Source>
void seek_entry(OpenEntry& open, const Source& zip, std::string_view name) {
  open_zip(open, zip);
  if (open.found == Found::NoFile || open.found == Found::NotZip) return;
  archive_entry* entry = nullptr;
  for (bool first = true;; first = false) {
    const int rc = archive_read_next_header(open.reader.get(), &entry);
    if (rc == ARCHIVE_EOF) {
      open.found = Found::NotFound;
      open.error = fmt::format("file not found in the archive: {}", name);
      return;
    }
    // Codes below ARCHIVE_WARN are failures; a mere warning still leaves a usable header. A
    // failure on the very first header means the file is no readable ZIP, a later one only that
    // the name was not reached. An empty ZIP ends in ARCHIVE_EOF above and counts as NotFound.
    if (rc < ARCHIVE_WARN) {
      open.found = first ? Found::NotZip : Found::NotFound;
      open.error = reader_error(open.reader.get());
      return;
    }
    // The name is null when libarchive cannot convert it to the current locale; such an entry
    // never matches.
    const char* path = archive_entry_pathname(entry);
    if (path && name == path) {
      open.found = Found::Entry;
      open.entry = entry;
      return;
    }
  }
}

// Streams the current entry's content to `sink`; answers the reader's text on failure (a CRC
// mismatch included).
std::optional<std::string> read_entry(
    archive* a,
    const std::function<std::optional<std::string>(const char* data, std::size_t size)>& sink) {
  std::array<char, 64 * 1024> buffer;
  for (;;) {
    const la_ssize_t n = archive_read_data(a, buffer.data(), buffer.size());
    if (n < 0) return reader_error(a);
    if (n == 0) return std::nullopt;
    // An error from the sink ends the read at once, which is how size limits stop an entry midway.
    if (auto error = sink(buffer.data(), static_cast<std::size_t>(n))) return error;
  }
}

// write() may take only part of the data, or be interrupted before taking any, so this loops until
// all of it is handed over.
std::optional<std::string> write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::string(std::strerror(errno));
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return std::nullopt;
}

// Writes the current entry to `target`, fsynced; stops at `limit` bytes, so an entry that
// inflates past what it declared (or past the room allowed) never fills the disk.
std::optional<std::string> stream_to_file(archive* a, const fs::path& target,
                                          std::uint64_t limit = kNoSizeLimit) {
  // O_NOFOLLOW makes the open fail if `target` is itself a symbolic link, instead of writing to
  // the file it points at.
  const int fd =
      ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::string(std::strerror(errno));
  std::uint64_t written = 0;
  auto error = read_entry(a, [fd, limit, &written](const char* data, std::size_t size) {
    written += size;
    // Checked before the block is written, so the file never grows past `limit`. With a limit of
    // 100000, a first block of 65536 bytes is written; a second of that size makes 131072 and is
    // refused whole.
    if (written > limit) return std::optional<std::string>(std::string(kOversizeText));
    return write_all(fd, data, size);
  });
  // The first error is the one answered: fsync is skipped after a failed read or write, and the
  // close, which runs in each case, reports only if nothing failed before. A failure leaves the
  // partial file in place.
  if (!error && ::fsync(fd) != 0) error = std::string(std::strerror(errno));
  if (::close(fd) != 0 && !error) error = std::string(std::strerror(errno));
  return error;
}

// The name is joined to a folder and the result is later deleted, so it must name something
// directly inside it: no separators, no drive colon, no dot names.
bool plain_file_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\:") == std::string::npos;
}

// The entry name's steps, or nothing when it is absolute or steps out of its folder.
std::optional<fs::path> safe_relative(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
      (name.size() > 1 && name[1] == ':'))
    return std::nullopt;
  fs::path relative;
  std::size_t start = 0;
  // Empty and "." steps are dropped: "a//./b" gives "a/b", "a/" gives "a", and "./" gives an empty
  // path, which callers must expect. The loop runs while start equals the size too, where substr
  // still yields a valid empty step.
  while (start <= name.size()) {
    auto end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    const auto step = name.substr(start, end - start);
    if (step == "..") return std::nullopt;
    if (!step.empty() && step != ".") relative /= std::string(step);
    start = end + 1;
  }
  return relative;
}

struct ZipWriterFailure {
  std::string text;
};

// Packs the time as ZIP headers store it, with seconds halved and years counted from 1980. For
// 2024-05-17 13:45:30 UTC the time is 13<<11 | 45<<5 | 15 = 28079 and the date 44<<9 | 5<<5 | 17 =
// 22705. Years before 1980 are stored as 1980.
std::pair<std::uint16_t, std::uint16_t> dos_time_utc(std::time_t now) {
  std::tm utc{};
  gmtime_r(&now, &utc);
  const auto time =
      static_cast<std::uint16_t>((utc.tm_hour << 11) | (utc.tm_min << 5) | (utc.tm_sec / 2));
  const int year = utc.tm_year + 1900 < 1980 ? 0 : utc.tm_year + 1900 - 1980;
  const auto date = static_cast<std::uint16_t>((year << 9) | ((utc.tm_mon + 1) << 5) | utc.tm_mday);
  return {time, date};
}

// libarchive's code for a format or method it cannot read (its ARCHIVE_ERRNO_FILE_FORMAT, which
// its public header leaves to the platform: EILSEQ where there is no EFTYPE).
#ifdef EFTYPE
constexpr int kUnreadableFormat = EFTYPE;
#else
constexpr int kUnreadableFormat = EILSEQ;
#endif

// Answered in three cases: the manifest entry is absent, it is encrypted, or its packing method
// cannot be read.
constexpr std::string_view kNoManifestText =
    "The backup has no manifest \xE2\x80\x94 it is not a Quenzo backup.";

// The process id separates running processes and the counter separates calls within one, so two
// snapshots never share a path.
fs::path temp_snapshot_path() {
  static std::atomic<unsigned> counter{0};
  return fs::temp_directory_path() /
         fmt::format("quenzo_settings_snapshot_{}_{}.db", ::getpid(), ++counter);
}

// Set only through test_hooks::pretend_stick_disk and read by disk_of.
std::atomic<bool> g_separate_disks{false};

// The device of `path`, or of its nearest existing parent.
std::optional<dev_t> disk_of(fs::path path) {
  if (g_separate_disks && path.string().find("/backup-stick") != std::string::npos)
    return dev_t(~0U);
  struct stat info {};
  // Climbs because the folder may not exist yet: when only /a exists, /a/b/c answers the device of
  // /a. The root is its own parent, and a relative path runs out of parents; both end the climb
  // with nothing.
  while (::stat(path.c_str(), &info) != 0) {
    if (!path.has_parent_path() || path.parent_path() == path) return std::nullopt;
    path = path.parent_path();
  }
  return info.st_dev;
}

}  // namespace

namespace {
std::uint64_t backup_file_estimate(const fs::path& data_root) {
  const fs::path pb_data = data_root / "pb_data";
  std::error_code ec;
  std::uint64_t settings = fs::file_size(data_root / std::string(kSettingsDbName), ec);
  // Without a readable settings database the estimate covers the server's data alone.
  if (ec) settings = 0;
  // The newest archive the data server wrote is what the next one will about weigh.
  std::optional<std::pair<fs::file_time_type, std::uint64_t>> newest;
  // If the folder cannot be opened, the error code makes the iterator an end iterator; the loop
  // does not run and the estimate falls back to the size of the data.
  for (const auto& entry :
       fs::directory_iterator(pb_data / std::string(kServerBackupsFolder), ec)) {
    std::error_code entry_ec;
    if (!entry.is_regular_file(entry_ec) || entry.path().extension() != ".zip") continue;
    const auto when = entry.last_write_time(entry_ec);
    const auto size = entry.file_size(entry_ec);
    if (!entry_ec && (!newest || when > newest->first)) newest = {when, size};
  }
  if (newest) return newest->second + settings;
  return tree_size(pb_data, kServerBackupsFolder) + settings;
}
}  // namespace

// With 500 MB of data, 2 MB of settings and a newest archive of 300 MB, `size` is 502 and
// `backup_file` 302. On one shared disk 804 MB must fit; on two, 502 on the data's disk and 302 on
// the backup folder's.
std::optional<BackupRoomShortfall> backup_room_shortfall(const fs::path& data_root,
                                                         const fs::path& target_folder) {
  const fs::path pb_data = data_root / "pb_data";
  std::error_code ec;
  std::uint64_t size = tree_size(pb_data, kServerBackupsFolder);
  const auto settings_size = fs::file_size(data_root / std::string(kSettingsDbName), ec);
  if (!ec) size += settings_size;
  const std::uint64_t backup_file = backup_file_estimate(data_root);
  const fs::path server_archives = pb_data / std::string(kServerBackupsFolder);
  // Attaches the disk to a shortfall and passes "enough room" through as nothing.
  auto on = [](BackupDisk disk, std::optional<RoomShortfall> room) {
    return room ? std::optional(BackupRoomShortfall{disk, *room}) : std::nullopt;
  };
  // The server's archive may take as much as the data; the file made of it, about what the last
  // archive took. Only the data's disk keeps the fixed floor for the sales.
  const auto data_disk = disk_of(server_archives);
  // If the data's device cannot be told, the two folders are treated as lying on separate disks.
  if (data_disk && data_disk == disk_of(target_folder))
    return on(BackupDisk::BackupFolder, room_shortfall(target_folder, size + backup_file));
  // The data's disk is checked first, so when both disks are short, that is the one reported.
  if (auto data = on(BackupDisk::Data, room_shortfall(server_archives, size))) return data;
  return on(BackupDisk::BackupFolder,
            room_shortfall(target_folder, backup_file, Margin::InProportion));
}

std::optional<std::string> check_backup_room(const fs::path& data_root,
                                             const fs::path& target_folder) {
  const auto shortfall = backup_room_shortfall(data_root, target_folder);
  if (!shortfall) return std::nullopt;
  // write_qbk_archive starts its own text for this case with the same "backup_no_room: " prefix.
  // On a shared disk the text names the backup file, although the room asked for covers the
  // server's archive as well.
  return "backup_no_room: " + no_room_text(shortfall->room, shortfall->disk == BackupDisk::Data
                                                                ? "the database archive"
                                                                : "the backup file");
}

// The kept file is compared by name and does not count towards the limit: with five other archives
// beside it, the two oldest go and four files remain. Failed removals are ignored.
void prune_server_archives(const fs::path& backups, const fs::path& keep_file) {
  std::vector<std::pair<fs::file_time_type, fs::path>> archives;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(backups, ec)) {
    std::error_code entry_ec;
    // A companion such as "x.zip.attrs" has the extension ".attrs", so it is not taken for an
    // archive here; it goes together with its archive below.
    if (!entry.is_regular_file(entry_ec) || entry.path().extension() != ".zip") continue;
    if (entry.path().filename() == keep_file.filename()) continue;
    archives.emplace_back(entry.last_write_time(entry_ec), entry.path());
  }
  if (archives.size() <= kServerArchivesKept) return;
  std::sort(archives.begin(), archives.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  for (std::size_t i = kServerArchivesKept; i < archives.size(); ++i) {
    fs::remove(archives[i].second, ec);
    fs::remove(archives[i].second.string() + ".attrs", ec);
  }
}

std::uint64_t count_storage_files(const fs::path& storage) {
  std::uint64_t count = 0;
  std::error_code ec;
  if (!fs::is_directory(storage, ec)) return 0;
  fs::recursive_directory_iterator it(storage, fs::directory_options::skip_permission_denied, ec);
  // An error during the walk ends it, and the files counted so far are the answer.
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code status_ec;
    // Tested first because is_regular_file follows links and would count a link to a file as a
    // file.
    if (it->is_symlink(status_ec)) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file(status_ec)) ++count;
  }
  return count;
}

std::variant<Manifest, std::string> write_qbk_archive(const ArchiveRequest& request) {
  const fs::path backups = request.data_root / "pb_data" / "backups";
  const fs::path source = backups / request.backup_file;
  std::error_code ec;
  // The name is checked before anything else because `source` is deleted at the end. A failure
  // here or at the folder check returns before the guard below exists, so the server's archive
  // stays.
  if (!plain_file_name(request.backup_file) || !fs::is_regular_file(source, ec)) {
    return fmt::format("The database backup archive was not found ({}).",
                       platform::to_valid_utf8(source.string()));
  }
  if (!fs::is_directory(request.target_folder, ec)) {
    return std::string(kNoBackupFolderText);
  }
  // From here the server's archive goes whether the file is written or not: a failed backup
  // (a full disk above all) never leaves a copy of the data in pb_data/backups.
  struct RemoveArchive {
    // A reference suffices, as `source` is declared earlier and outlives the guard. The guard has
    // to live to the end of the function, since libzip reads the archive only in zip_close.
    const fs::path& path;
    ~RemoveArchive() {
      std::error_code ignored;
      fs::remove(path, ignored);
      fs::remove(path.string() + ".attrs", ignored);
    }
  } remove_archive{source};

  // Archives an interrupted backup left behind would fill the disk one backup at a time.
  prune_server_archives(backups, source);

  // Hashes the whole file as it will be stored in the backup; check_archive computes the same
  // digest over the unpacked entry.
  const Digest digest = sha256_file(source);
  if (digest.error) return *digest.error;

  Manifest manifest;
  manifest.app_version = request.app_version.empty() ? "unknown" : request.app_version;
  manifest.pb_version = request.pb_version;
  manifest.created_at = request.created_at;
  manifest.counts = request.counts;
  // Only an object can take the named key; any other value goes into the manifest as it came,
  // without an image count.
  if (manifest.counts.is_object()) {
    manifest.counts["images"] = count_storage_files(request.data_root / "pb_data" / "storage");
  }
  manifest.total_records = request.total_records;
  manifest.pb_backup_sha256 = digest.hex;

  const std::string name = qbk_file_name(request.out_name);
  const fs::path out = request.target_folder / name;

  const fs::path settings = request.data_root / std::string(kSettingsDbName);
  // The settings database is optional: without it the backup holds two entries instead of three.
  const bool with_settings = fs::is_regular_file(settings, ec);
  const auto source_size = fs::file_size(source, ec);
  if (ec) return ec.message();
  if (source_size >= kZipEntryLimit) {
    return std::string("The database archive is 4 GiB or larger, which a backup file cannot hold.");
  }

  // A snapshot, since the pages may be writing the settings database right now.
  fs::path settings_copy;
  struct RemoveAfter {
    // Points at the path rather than copying it, because the path is filled in only later. While
    // it is empty there is nothing to remove.
    fs::path* path;
    ~RemoveAfter() {
      std::error_code ignored;
      if (!path->empty()) fs::remove(*path, ignored);
    }
  } remove_copy{&settings_copy};
  // Sums the sizes before compression. A 3 GiB archive with 2 GiB of settings passes both single
  // checks, yet is refused below for its total of 5 GiB.
  std::uint64_t total = source_size;
  if (with_settings) {
    // The path is set before the copy starts, so the guard also removes what a failed copy leaves
    // behind.
    settings_copy = temp_snapshot_path();
    if (auto error = copy_data_file(settings, settings_copy)) {
      return fmt::format("Could not copy the settings database: {}", *error);
    }
    // Measured on the snapshot, not the original, since the original may have changed size since
    // it was copied.
    const auto settings_size = fs::file_size(settings_copy, ec);
    if (ec) return ec.message();
    if (settings_size >= kZipEntryLimit) {
      return std::string(
          "The settings database is 4 GiB or larger, which a backup file cannot hold.");
    }
    total += settings_size;
  }
  // Offsets past 4 GiB would also need the ZIP64 form.
  if (total >= kZipEntryLimit) {
    return std::string("The backup would reach 4 GiB, which a backup file cannot hold.");
  }
  // By now the server's archive exists, so only the backup file itself still needs room, and its
  // real size replaces the earlier estimate. A shared disk gets the data disk's margin; separate
  // or unknown disks get the one in proportion.
  const auto data_disk = disk_of(request.data_root);
  const Margin margin = data_disk && data_disk == disk_of(request.target_folder)
                            ? Margin::DataDisk
                            : Margin::InProportion;
  if (auto no_room = check_room(request.target_folder, total, "the backup file", margin))
    return "backup_no_room: " + *no_room;

  // libzip writes into a temporary file beside `out` and renames it at close, so a failed
  // write never leaves a half file, and a previous backup of the same name stays until then.
  {
    const fs::path probe = request.target_folder / fmt::format(".{}.probe-{}", name, ::getpid());
    // zip_open creates nothing on disk, so a folder that refuses writes would show only in
    // zip_close, after all the packing. Creating and removing an empty file finds that out now,
    // with the system's own reason.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return fmt::format("Could not create the backup file: {}", std::strerror(errno));
    ::close(fd);
    fs::remove(probe, ec);
  }
  int zip_error = 0;
  // ZIP_TRUNCATE starts from an empty archive, so entries of an earlier backup with the same name
  // are not carried over.
  zip_t* zip = zip_open(out.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &zip_error);
  if (!zip) {
    // A failed zip_open gives no handle to ask for the text, only a code, which has to be turned
    // into text separately.
    zip_error_t error;
    zip_error_init_with_code(&error, zip_error);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return fmt::format("Could not create the backup file: {}", text);
  }
  // The text belongs to the handle, so it is copied before zip_discard frees both. Discarding
  // drops the pending entries and leaves any earlier file at `out` as it was.
  auto fail = [&zip]() -> std::string {
    std::string text = zip_strerror(zip);
    zip_discard(zip);
    return text;
  };

  // Must stay alive until zip_close: the buffer source below keeps a pointer to this text and
  // makes no copy.
  const std::string manifest_text = manifest_pretty_text(manifest);
  const auto [dos_time, dos_date] = dos_time_utc(std::time(nullptr));
  struct Entry {
    std::string_view name;
    zip_source_t* source;
    // True for the database, which is a ZIP already and would gain little from a second
    // compression; the others are deflated at level 6.
    bool stored;
  };
  Entry entries[3] = {
      {kManifestEntry, zip_source_buffer(zip, manifest_text.data(), manifest_text.size(), 0),
       false},
      {kDatabaseEntry, zip_source_file(zip, source.c_str(), 0, -1), true},
      {kSettingsEntry, with_settings ? zip_source_file(zip, settings_copy.c_str(), 0, -1) : nullptr,
       false},
  };
  for (auto& entry : entries) {
    // Has to come before the null test: a null source means a failure, except for settings that
    // are simply absent.
    if (entry.name == kSettingsEntry && !with_settings) continue;
    if (!entry.source) return fail();
    const zip_int64_t index =
        zip_file_add(zip, std::string(entry.name).c_str(), entry.source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // libzip takes over a source only when adding it succeeds; after a failure it is still ours
      // to free.
      zip_source_free(entry.source);
      return fail();
    }
    const auto i = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(zip, i, entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 entry.stored ? 0 : 6) != 0 ||
        zip_file_set_dostime(zip, i, dos_time, dos_date, 0) != 0) {
      return fail();
    }
  }
  // The sources are read and the file is written here, so read errors and a full disk show up at
  // this point. A failed close leaves the handle open, which is why fail() still has to discard
  // it.
  if (zip_close(zip) != 0) return fail();

  // Set after the manifest text was made, so this name reaches only the caller. check_archive
  // likewise takes the name from the file itself, which lets a backup be renamed.
  manifest.file_name = name;
  return manifest;
}

std::variant<Manifest, std::string> open_and_check_archive(const fs::path& qbk) {
  const UniqueFd file(::open(qbk.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return fmt::format("Could not open the backup: {}", std::strerror(errno));
  // The descriptor stays open for the whole call, and check_archive reads through duplicates of
  // it.
  return check_archive(file.get(), qbk);
}

// Goes from cheap to costly: the manifest must be found, parsed and name the right application
// before the whole database entry is read and hashed. The caller's file offset is moved.
std::variant<Manifest, std::string> check_archive(int qbk_fd, const fs::path& qbk) {
  OpenEntry manifest_entry;
  seek_entry(manifest_entry, qbk_fd, kManifestEntry);
  switch (manifest_entry.found) {
    case Found::NoFile:
      return fmt::format("Could not open the backup: {}", manifest_entry.error);
    case Found::NotZip:
      return std::string("This file is not a valid backup.");
    case Found::NotFound:
      return std::string(kNoManifestText);
    case Found::Entry:
      break;
  }
  // An entry this reader cannot open (encrypted, or packed by an unknown method) is no manifest;
  // a read that fails later (a CRC mismatch) answers the reader's own text.
  if (archive_entry_is_encrypted(manifest_entry.entry)) return std::string(kNoManifestText);
  std::string text;
  bool opened = false;
  // A small entry can inflate to a huge one. The size is checked before each append, so the text
  // held in memory never exceeds 16 MiB (16777216 bytes).
  constexpr std::size_t kManifestLimit = 16 * 1024 * 1024;
  if (auto error = read_entry(
          manifest_entry.reader.get(),
          [&text, &opened](const char* data, std::size_t size) -> std::optional<std::string> {
            opened = true;
            if (text.size() + size > kManifestLimit)
              return std::string("The backup manifest is unreadable.");
            text.append(data, size);
            return std::nullopt;
          })) {
    // `opened` tells whether any content came out. An unreadable packing method fails before the
    // first block; once data has arrived, the failure lies in the content and its own text is
    // answered.
    if (!opened && archive_errno(manifest_entry.reader.get()) == kUnreadableFormat)
      return std::string(kNoManifestText);
    return *error;
  }
  // Drops the first reader before the next one starts, since both would move the same shared file
  // offset.
  manifest_entry = OpenEntry{};

  auto manifest = parse_manifest(text);
  if (!manifest) return std::string("The backup manifest is unreadable.");
  if (manifest->app != kAppName) return std::string("This file is not a Quenzo backup.");

  OpenEntry database;
  seek_entry(database, qbk_fd, kDatabaseEntry);
  if (database.found != Found::Entry) {
    return std::string("The backup is missing its database archive.");
  }
  // Hashes block by block, so a database of several gigabytes needs no more memory than the read
  // buffer.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr);
  if (auto error =
          read_entry(database.reader.get(),
                     [&ctx](const char* data, std::size_t size) -> std::optional<std::string> {
                       EVP_DigestUpdate(ctx.get(), data, size);
                       return std::nullopt;
                     })) {
    return *error;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(ctx.get(), digest, &length);
  std::string hex;
  // Two lowercase digits a byte, so 0x0a becomes "0a" and the 32 bytes of SHA-256 make 64
  // characters. The comparison below is by exact text, so letter case matters.
  for (unsigned int i = 0; i < length; ++i) hex += fmt::format("{:02x}", digest[i]);
  // A manifest without a checksum skips this comparison; reading the entry to its end has still
  // let the reader check its CRC.
  if (!manifest->pb_backup_sha256.empty() && manifest->pb_backup_sha256 != hex) {
    return std::string("The backup is corrupted (checksum mismatch).");
  }
  manifest->file_name = platform::to_valid_utf8(qbk.filename().string());
  return *manifest;
}

std::optional<std::string> extract_entry(int zip_fd, std::string_view name, const fs::path& target,
                                         std::uint64_t room) {
  OpenEntry open;
  seek_entry(open, zip_fd, name);
  if (open.found != Found::Entry) return open.error;
  // With room for 1000 bytes, an entry declaring 400 may write 400, and one declaring 1200 is
  // refused before `target` is opened, so an existing file there survives. An entry that declares
  // no size may use all the room.
  std::uint64_t limit = room;
  if (archive_entry_size_is_set(open.entry)) {
    const auto declared =
        static_cast<std::uint64_t>(std::max<la_int64_t>(archive_entry_size(open.entry), 0));
    if (declared > room) return std::string(kOversizeText);
    limit = declared;
  }
  return stream_to_file(open.reader.get(), target, limit);
}

// Only headers are walked; the content of the entry is not read or checked.
bool has_entry(int zip_fd, std::string_view name) {
  OpenEntry open;
  seek_entry(open, zip_fd, name);
  return open.found == Found::Entry;
}

std::optional<std::string> extract_entry(const fs::path& zip, std::string_view name,
                                         const fs::path& target) {
  OpenEntry open;
  seek_entry(open, zip, name);
  if (open.found != Found::Entry) return open.error;
  // Runs without a cap, as the limit defaults to kNoSizeLimit.
  return stream_to_file(open.reader.get(), target);
}

bool has_entry(const fs::path& zip, std::string_view name) {
  OpenEntry open;
  seek_entry(open, zip, name);
  return open.found == Found::Entry;
}

// Makes two passes with two readers, because a reader only moves forward. A failure in the second
// pass leaves the files already unpacked under `target`.
std::optional<std::string> unpack_database_archive(const fs::path& zip, const fs::path& target,
                                                   std::uint64_t room) {
  // First the sizes the archive declares: too large a total is refused before a byte is written.
  {
    OpenEntry sizes;
    open_zip(sizes, zip);
    if (sizes.found == Found::NoFile || sizes.found == Found::NotZip) return sizes.error;
    std::uint64_t declared = 0;
    archive_entry* entry = nullptr;
    int rc;
    // A damaged header just ends this pass; the second pass meets it again and reports it. Entries
    // without a declared size add nothing here and are held back by `left` instead.
    while ((rc = archive_read_next_header(sizes.reader.get(), &entry)) == ARCHIVE_OK ||
           rc == ARCHIVE_WARN) {
      if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0)
        declared += static_cast<std::uint64_t>(archive_entry_size(entry));
      if (declared > room) return fmt::format("Could not unpack the database: {}", kOversizeText);
    }
  }
  OpenEntry open;
  open_zip(open, zip);
  if (open.found == Found::NoFile || open.found == Found::NotZip) return open.error;
  archive* a = open.reader.get();
  archive_entry* entry = nullptr;
  // The room not yet used. With 1000 at the start and a first file of 300 bytes, the next entry
  // may write at most 700, even if it declares no size.
  std::uint64_t left = room;
  for (;;) {
    const int rc = archive_read_next_header(a, &entry);
    if (rc == ARCHIVE_EOF) return std::nullopt;
    if (rc < ARCHIVE_WARN) return fmt::format("Could not unpack the database: {}", reader_error(a));
    const std::string name = archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "";
    const auto relative = safe_relative(name);
    if (!relative) {
      return fmt::format(
          "Could not unpack the database: the entry \"{}\" leads outside the data "
          "folder",
          platform::to_valid_utf8(name));
    }
    const auto type = archive_entry_filetype(entry);
    // Hard links are tested on their own because such an entry can carry the type of a regular
    // file. With links refused, no entry can place one for a later entry to write through.
    if (archive_entry_hardlink(entry) || (type != AE_IFREG && type != AE_IFDIR)) {
      return fmt::format("Could not unpack the database: the entry \"{}\" is not a plain file",
                         platform::to_valid_utf8(name));
    }
    const fs::path destination = target / *relative;
    std::error_code ec;
    if (type == AE_IFDIR) {
      fs::create_directories(destination, ec);
      if (ec) return fmt::format("Could not unpack the database: {}", ec.message());
      continue;
    }
    // A file whose name comes down to nothing, such as ".", would stand for `target` itself, so it
    // is skipped.
    if (relative->empty()) continue;
    // An archive may list a file without listing its folder first, so the parents are made here.
    fs::create_directories(destination.parent_path(), ec);
    if (ec) return fmt::format("Could not unpack the database: {}", ec.message());
    std::uint64_t limit = left;
    if (archive_entry_size_is_set(entry))
      limit = std::min(
          limit, static_cast<std::uint64_t>(std::max<la_int64_t>(archive_entry_size(entry), 0)));
    if (auto error = stream_to_file(a, destination, limit)) {
      return fmt::format("Could not unpack the database: {}", *error);
    }
    std::error_code size_ec;
    const auto size = fs::file_size(destination, size_ec);
    // Subtracts what the file really takes on disk. The min keeps the unsigned count from wrapping
    // below zero, and a size that cannot be read subtracts nothing.
    left -= size_ec ? 0 : std::min(left, size);
  }
}

namespace test_hooks {
// Changes only what disk_of answers for matching paths; the free room of the folder is still
// measured as it is.
void pretend_stick_disk(bool separate) { g_separate_disks = separate; }
}  // namespace test_hooks

}  // namespace quenzo::backup
