/*
 * Puts a file's new content in place through a temporary file in the same folder: create, set the
 * mode, write, fsync, close, rename, then fsync the folder. TempFile owns the descriptor and the
 * temporary name, so an early return between its construction and the rename also removes the
 * temporary. Failures come back as the text of errno, success as nullopt. create_file_exclusive
 * takes another path: it writes straight to the final name and unlinks it on error.
 */
#include "src/core/atomic_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace quenzo {
namespace {

std::atomic<int> g_rename_failure{0};
// Shared by all threads, so that two writers in one process get different temporary names.
std::atomic<unsigned long long> g_counter{0};

std::string error_text(int err) { return std::strerror(err); }

// Closes fd and removes the temporary file unless it was renamed into place.
class TempFile {
 public:
  TempFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  ~TempFile() {
    close_fd();
    if (!kept_) ::unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int fd() const { return fd_; }
  const std::filesystem::path& path() const { return path_; }
  // Clears fd_ even when close fails, so the destructor doesn't close a number that open may have
  // given out again.
  int close_fd() {
    int rc = 0;
    if (fd_ >= 0) rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }
  void keep() { kept_ = true; }

 private:
  int fd_;
  std::filesystem::path path_;
  bool kept_ = false;
};

// Goes on after short writes: of 10 bytes with 4 taken, the next call gets the other 6. On false,
// errno holds the reason.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::optional<std::string> write_file_atomic(const std::filesystem::path& file,
                                             std::string_view bytes, mode_t mode) {
  const std::filesystem::path folder =
      file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  int fd = -1;
  std::filesystem::path temp;
  // A name can be taken by a leftover of an earlier process that had the same pid.
  for (int tries = 0; tries < 100 && fd < 0; ++tries) {
    temp = folder / fmt::format("{}{}-{}", kAtomicTempPrefix, ::getpid(), g_counter++);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) return error_text(errno);
  }
  if (fd < 0) return error_text(EEXIST);
  TempFile tmp(fd, temp);
  // open() applies the umask; the file must carry exactly its final mode before it has content.
  if (::fchmod(tmp.fd(), mode) != 0) return error_text(errno);
  // The error text is built before tmp's destructor runs, so its close and unlink can't change
  // errno first.
  if (!write_all(tmp.fd(), bytes)) return error_text(errno);
  if (::fsync(tmp.fd()) != 0) return error_text(errno);
  if (tmp.close_fd() != 0) return error_text(errno);
  if (const int injected = g_rename_failure.load()) return error_text(injected);
  if (::rename(tmp.path().c_str(), file.c_str()) != 0) return error_text(errno);
  tmp.keep();
  // The rename is durable only once the folder itself is on disk.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A failure here goes unreported, because an error answer means that file still has its old
  // content, and by now it is replaced.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return std::nullopt;
}

std::string pretty_json(const nlohmann::json& value) {
  return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::string> write_json_atomic(const std::filesystem::path& file,
                                             const nlohmann::json& value, mode_t mode) {
  return write_file_atomic(file, pretty_json(value), mode);
}

namespace test_hooks {
void fail_atomic_renames(int err) { g_rename_failure = err; }
}  // namespace test_hooks

std::optional<std::string> create_file_exclusive(const std::filesystem::path& file,
                                                 std::string_view bytes, mode_t mode) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  // An existing file ends here with EEXIST, ahead of the unlink below, which therefore removes
  // only a file this call created.
  if (fd < 0) return std::string(std::strerror(errno));
  std::size_t done = 0;
  int err = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // err keeps the first failure, since close and unlink may change errno.
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  ::close(fd);
  if (err != 0) {
    ::unlink(file.c_str());
    return std::string(std::strerror(err));
  }
  return std::nullopt;
}

}  // namespace quenzo
