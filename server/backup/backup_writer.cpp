#include "server/backup/backup_writer.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <ctime>
#include <stdexcept>
#include <vector>

#include "server/core/clock.h"
#include "server/core/ids.h"
#include "server/db/sqlite.h"

namespace qz::backup {

namespace fs = std::filesystem;

namespace {

// The areas the backup screen shows, by the collection that holds them.
constexpr std::pair<const char*, const char*> kCountedAreas[] = {
    {"products", "products"}, {"customers", "customers"}, {"inventory", "ingredients"},
    {"orders", "orders"},     {"settings", "settings"},
};

bool journal_companion(const std::string& name) {
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    const std::string s(suffix);
    if (name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0)
      return true;
  }
  return false;
}

struct RemoveTree {
  fs::path path;
  ~RemoveTree() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

// Stored files are written once and never changed in place, so a hard link keeps exactly the
// bytes of this moment even if the record is deleted before the ZIP is closed. Answers false when
// the file went away meanwhile (its record was deleted).
bool link_or_copy(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::create_directories(to.parent_path(), ec);
  if (ec)
    throw std::runtime_error("cannot create " + to.parent_path().string() + ": " + ec.message());
  fs::create_hard_link(from, to, ec);
  if (!ec) return true;
  if (ec == std::errc::no_such_file_or_directory && !fs::exists(from)) return false;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec == std::errc::no_such_file_or_directory && !fs::exists(from)) return false;
  if (ec) throw std::runtime_error("cannot copy " + from.string() + ": " + ec.message());
  return true;
}

// Mirrors the data folder's files (not data.db, backups/, journal companions, links or special
// files) under `tree`; answers how many of them lie under storage/.
std::int64_t mirror_files(const fs::path& dir, const fs::path& tree) {
  std::int64_t images = 0;
  std::error_code ec;
  fs::recursive_directory_iterator it(dir, fs::directory_options::none, ec);
  if (ec) throw std::runtime_error("cannot read " + dir.string() + ": " + ec.message());
  for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) throw std::runtime_error("cannot read " + dir.string() + ": " + ec.message());
    const fs::path relative = it->path().lexically_relative(dir);
    const std::string first = relative.begin()->string();
    std::error_code status_ec;
    const auto status = it->symlink_status(status_ec);
    if (status_ec) continue;  // removed meanwhile
    if (it.depth() == 0 && first == "backups") {
      it.disable_recursion_pending();
      continue;
    }
    if (fs::is_symlink(status) || !fs::is_regular_file(status)) continue;
    const std::string name = it->path().filename().string();
    if (journal_companion(name) || (it.depth() == 0 && name == "data.db")) continue;
    if (link_or_copy(it->path(), tree / relative) && first == "storage") ++images;
  }
  return images;
}

std::int64_t count_rows(db::Connection& snapshot, const std::string& table) {
  try {
    auto st = snapshot.prepare("SELECT COUNT(*) FROM " + db::quote_identifier(table));
    st.step();
    return st.integer(0);
  } catch (const db::SqliteError&) {
    return 0;  // created after the snapshot was taken
  }
}

std::string zip_error_text(zip_t* zip) { return zip_strerror(zip); }

void write_zip(const fs::path& tree, const fs::path& out) {
  int code = 0;
  zip_t* zip = zip_open(out.c_str(), ZIP_CREATE | ZIP_EXCL, &code);
  if (!zip) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw std::runtime_error("cannot create the archive: " + text);
  }
  auto fail = [zip](const std::string& what) {
    std::string text = what + ": " + zip_error_text(zip);
    zip_discard(zip);
    throw std::runtime_error(text);
  };
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  const auto dos_time =
      static_cast<zip_uint16_t>((utc.tm_hour << 11) | (utc.tm_min << 5) | (utc.tm_sec / 2));
  const auto dos_date = static_cast<zip_uint16_t>(((utc.tm_year + 1900 - 1980) << 9) |
                                                  ((utc.tm_mon + 1) << 5) | utc.tm_mday);
  std::error_code ec;
  for (fs::recursive_directory_iterator it(tree, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    const std::string name = it->path().lexically_relative(tree).generic_string();
    zip_source_t* source = zip_source_file(zip, it->path().c_str(), 0, -1);
    if (!source) fail("cannot read " + name);
    const zip_int64_t index = zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      fail("cannot add " + name);
    }
    if (zip_file_set_dostime(zip, static_cast<zip_uint64_t>(index), dos_time, dos_date, 0) != 0)
      fail("cannot date " + name);
  }
  if (ec) {
    zip_discard(zip);
    throw std::runtime_error("cannot read " + tree.string() + ": " + ec.message());
  }
  if (zip_close(zip) != 0) fail("cannot write the archive");
}

void sync_path(const fs::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A backup cut short by a crash leaves its staging folder; one a day old is no running backup's.
void remove_stale_staging(const fs::path& backups) {
  std::error_code ec;
  const auto limit = fs::file_time_type::clock::now() - std::chrono::hours(24);
  for (const auto& entry : fs::directory_iterator(backups, ec)) {
    if (entry.path().filename().string().rfind(".staging-", 0) != 0) continue;
    std::error_code time_ec;
    const auto written = entry.last_write_time(time_ec);
    if (!time_ec && written < limit) fs::remove_all(entry.path(), time_ec);
  }
}

}  // namespace

BackupArchive write_backup(const db::Store& store) {
  const fs::path backups = store.dir() / "backups";
  fs::create_directories(backups);
  remove_stale_staging(backups);
  BackupArchive out;
  const auto now = std::chrono::system_clock::now();
  out.created_at = format_datetime(now);
  out.created_at[10] = 'T';
  const std::time_t secs = std::chrono::system_clock::to_time_t(now);
  std::tm utc{};
  gmtime_r(&secs, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &utc);
  // The random part keeps two backups of the same second apart.
  out.file_name = std::string("pb_backup_") + stamp + "_" + random_id(6) + ".zip";

  // Staged inside backups/ (left out of every archive, same file system as the data for the
  // hard links and the final rename).
  const RemoveTree staging{backups / (".staging-" + random_hex(8))};
  const fs::path tree = staging.path / "data";
  fs::create_directories(tree);

  {
    db::Connection live(store.database_file(), true);
    auto vacuum = live.prepare("VACUUM INTO ?");
    vacuum.bind(1, (tree / "data.db").string());
    vacuum.step();
  }
  const std::int64_t images = mirror_files(store.dir(), tree);

  out.counts = nlohmann::json::object();
  {
    db::Connection snapshot(tree / "data.db", true);
    const auto schema = store.schema();
    for (const auto& c : schema->collections) {
      if (!c.system) out.total += count_rows(snapshot, c.name);
    }
    for (const auto& [area, collection] : kCountedAreas) {
      out.counts[area] = schema->find(collection) ? count_rows(snapshot, collection) : 0;
    }
  }
  // Reading the snapshot may have left companions beside it; they must not enter the archive.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    std::error_code ignored;
    fs::remove(tree / (std::string("data.db") + suffix), ignored);
  }
  out.counts["images"] = images;

  const fs::path archive = staging.path / "archive.zip";
  write_zip(tree, archive);
  sync_path(archive, O_RDONLY);
  fs::rename(archive, backups / out.file_name);
  sync_path(backups, O_RDONLY | O_DIRECTORY);
  return out;
}

}  // namespace qz::backup
