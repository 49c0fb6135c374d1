/*
 * Builds the files that backup tests work on and reads them back. TempDir owns a folder for the
 * length of a test, and the write helpers create missing parent folders, so a test can name a
 * nested path directly. The readers answer with an empty result when the file cannot be opened.
 */
#pragma once
// Test support: fresh data roots, ZIP files with chosen entries and methods, and small SQLite
// databases whose records can be read back.

#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zip.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace quenzo::backup::testing {

class TempDir {
 public:
  TempDir() {
    static std::atomic<int> counter{0};
    // Process id and counter keep parallel test processes and several folders in one test apart,
    // as in quenzo-backup-test-4711-2.
    path_ = std::filesystem::temp_directory_path() /
            ("quenzo-backup-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    // A process id can come round again, so leftovers of a run that ended without its destructor
    // are cleared first.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void write_text(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// A missing file reads as an empty string, so check existence separately where the difference
// matters.
inline std::string read_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct ZipEntry {
  std::string name;
  std::string content;
  zip_int32_t method = ZIP_CM_DEFLATE;
  // When set, content is the path the link points to.
  bool symlink = false;
};

// Writes the entries in order; throws when libzip refuses.
inline void make_zip(const std::filesystem::path& file, const std::vector<ZipEntry>& entries) {
  std::filesystem::create_directories(file.parent_path());
  int error = 0;
  zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) throw std::runtime_error("zip_open failed");
  for (const auto& entry : entries) {
    // The final 0 leaves the buffer with the caller. libzip reads it only in zip_close, so entries
    // must stay alive and unchanged until then.
    zip_source_t* source = zip_source_buffer(zip, entry.content.data(), entry.content.size(), 0);
    // A repeated name makes this fail, since ZIP_FL_OVERWRITE is not passed.
    const zip_int64_t index = zip_file_add(zip, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) throw std::runtime_error(zip_strerror(zip));
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), entry.method, 0);
    if (entry.symlink) {
      // For Unix entries the upper 16 bits of the attributes carry the file mode, here the symlink
      // type with permissions 0777.
      zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                       (0120777u) << 16);
    }
  }
  if (zip_close(zip) != 0) throw std::runtime_error(zip_strerror(zip));
}

// A database with a table `items` holding the given names.
inline void make_db(const std::filesystem::path& file, const std::vector<std::string>& names) {
  std::filesystem::create_directories(file.parent_path());
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  // Calling this again on the same file adds rows, because the table is created only when absent.
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE IF NOT EXISTS items(name TEXT)", nullptr,
               nullptr, nullptr);
  for (const auto& name : names) {
    sqlite3_exec(db, ("INSERT INTO items VALUES('" + name + "')").c_str(), nullptr, nullptr,
                 nullptr);
  }
  sqlite3_close(db);
}

inline std::vector<std::string> db_names(const std::filesystem::path& file) {
  std::vector<std::string> names;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails, and it still has to be closed.
    sqlite3_close(db);
    return names;
  }
  sqlite3_exec(
      db, "SELECT name FROM items ORDER BY rowid",
      [](void* out, int, char** values, char**) {
        static_cast<std::vector<std::string>*>(out)->push_back(values[0] ? values[0] : "");
        return 0;
      },
      &names, nullptr);
  sqlite3_close(db);
  return names;
}

// Writes past `bytes` fail from here on in this process, as on a full disk (for a forked child).
inline void limit_file_size(rlim_t bytes) {
  ::signal(SIGXFSZ, SIG_IGN);
  // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the process.
  // Lowering the hard limit too means an unprivileged process cannot raise it again.
  const rlimit limit{bytes, bytes};
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace quenzo::backup::testing
