/*
 * Copies folders of data file by file and hashes single files. copy_pb_data and copy_dir_recursive
 * both enter copy_tree, which walks a folder and hands its regular files to copy_data_file; that
 * one picks between a SQLite snapshot and a plain copy by the file's header. Errors travel back up
 * as optional text, where nullopt means success, so the first text returned ends the walk. Files
 * copied before that stay in place, and removing them is left to the caller.
 */
#include "src/backup/data_copy.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>

#include "src/core/hex.h"

namespace quenzo::backup {
namespace fs = std::filesystem;

namespace {

bool ends_with(const std::string& text, std::string_view suffix) {
  // The size test comes first because text.size() - suffix.size() would wrap around for a text
  // shorter than the suffix.
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool is_journal_companion(const std::string& name) {
  return ends_with(name, "-wal") || ends_with(name, "-shm") || ends_with(name, "-journal");
}

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

std::string db_error(sqlite3* db, int rc) {
  return db ? std::string(sqlite3_errmsg(db)) : std::string(sqlite3_errstr(rc));
}

}  // namespace

bool is_sqlite_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  char header[16] = {};
  if (!in.read(header, sizeof header)) return false;
  // The literal has 15 characters, so comparing 16 bytes includes its closing zero, which belongs
  // to the header. A file shorter than 16 bytes has already failed the read and is copied as a
  // plain file.
  return std::memcmp(header, "SQLite format 3", 16) == 0;
}

std::optional<std::string> snapshot_sqlite(const fs::path& source, const fs::path& target) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(source.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  // SQLite can hand out a connection even when opening fails, so it is owned before rc is looked
  // at; db_error also reads its message from it.
  Db from(raw);
  if (rc != SQLITE_OK) return db_error(raw, rc);
  sqlite3_busy_timeout(from.get(), 5000);

  // Written beside the target and renamed over it, so a failed snapshot leaves no half file.
  const fs::path partial = target.string() + ".partial";
  std::error_code ec;
  fs::remove(partial, ec);
  raw = nullptr;
  rc = sqlite3_open_v2(partial.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Db to(raw);
  if (rc != SQLITE_OK) return db_error(raw, rc);

  sqlite3_backup* copy = sqlite3_backup_init(to.get(), "main", from.get(), "main");
  // sqlite3_backup_init records its error on the destination connection, so the text comes from
  // `to`.
  if (!copy) return db_error(to.get(), sqlite3_errcode(to.get()));
  // Each step copies up to 256 pages. SQLITE_OK means pages remain, busy or locked means another
  // try after 50 ms, and SQLITE_DONE or a different error leaves the loop.
  do {
    rc = sqlite3_backup_step(copy, 256);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(50);
  } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
  sqlite3_backup_finish(copy);
  if (rc != SQLITE_DONE) {
    std::string error = sqlite3_errstr(rc);
    to.reset();
    fs::remove(partial, ec);
    return error;
  }
  // The snapshot is a self-contained rollback-journal database, whatever mode the source used.
  sqlite3_exec(to.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
  to.reset();
  fs::rename(partial, target, ec);
  if (ec) {
    fs::remove(partial, ec);
    return ec.message();
  }
  return std::nullopt;
}

std::optional<std::string> copy_data_file(const fs::path& source, const fs::path& target) {
  if (is_sqlite_file(source)) return snapshot_sqlite(source, target);
  std::error_code ec;
  fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
  if (ec) return ec.message();
  return std::nullopt;
}

namespace {

std::optional<std::string> copy_tree(const fs::path& source, const fs::path& destination,
                                     std::string_view skip) {
  std::error_code ec;
  if (!fs::exists(destination, ec)) {
    fs::create_directories(destination, ec);
    if (ec) return ec.message();
  }
  fs::directory_iterator it(source, ec);
  if (ec) return ec.message();
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return ec.message();
    const auto name = it->path().filename();
    // skip applies to this level only, as the recursive call passes an empty one: pb_data/backups
    // is left out, but pb_data/storage/backups would be copied.
    if (!skip.empty() && name.string() == skip) continue;
    const auto target = destination / name;
    const auto status = it->symlink_status(ec);
    if (ec) return ec.message();
    if (fs::is_directory(status)) {
      if (auto error = copy_tree(it->path(), target, {})) return error;
    } else if (fs::is_regular_file(status)) {
      if (is_journal_companion(name.string())) continue;
      if (auto error = copy_data_file(it->path(), target)) return error;
    }
  }
  // A failed increment turns the iterator into the end iterator, so the loop stops before its own
  // check; here that error is told apart from a finished listing.
  if (ec) return ec.message();
  return std::nullopt;
}

}  // namespace

std::optional<std::string> copy_dir_recursive(const fs::path& source, const fs::path& destination) {
  return copy_tree(source, destination, {});
}

std::optional<std::string> copy_pb_data(const fs::path& pb_data, const fs::path& destination) {
  return copy_tree(pb_data, destination, kServerBackupsFolder);
}

Digest sha256_file(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {{}, std::string(std::strerror(errno))};
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr);
  std::array<char, 64 * 1024> buffer;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      // Kept before close, which may change errno.
      const std::string error = std::strerror(errno);
      ::close(fd);
      return {{}, error};
    }
    if (n == 0) break;
    EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(ctx.get(), digest, &length);
  return {to_hex(digest, length), std::nullopt};
}

long long unix_seconds_now() {
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
  return secs < 0 ? 0 : static_cast<long long>(secs);
}

}  // namespace quenzo::backup
