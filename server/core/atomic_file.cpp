/*
 * Replaces files whole and reads them whole. A write goes to a randomly named sibling, is synced
 * and then renamed, so readers of the path see either the old content or the new. Failures throw,
 * and a failed write or rename removes the temporary file first.
 */
#include "server/core/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "server/core/ids.h"

namespace qz {

void write_file_atomic(const std::filesystem::path& path, const std::string& content, mode_t mode) {
  auto tmp = path;
  tmp += ".tmp-" + random_hex(6);
  // O_EXCL makes an existing file of that name an error instead of overwriting it.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0)
    throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
  const char* p = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first, because close and unlink may change errno.
      int e = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(e));
    }
    // A write may take only part of the data, so the loop continues from where it stopped.
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // Synced before the rename, so the path is not switched to content still waiting to reach the
  // disk.
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(e));
  }
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace qz
