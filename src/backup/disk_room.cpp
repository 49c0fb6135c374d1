/*
 * Compares the free space of a disk with what a write needs. tree_size gives the bytes a folder
 * holds, free_bytes the bytes available, and room_shortfall sets a size against the free space
 * with a margin; check_room turns a shortfall into text. room_left answers the reverse question,
 * how much may still be written. Free space that cannot be read counts as enough in both
 * directions. The test hooks set shared figures that free_bytes consults before the real disk, and
 * these hold until set again.
 */
#include "src/backup/disk_room.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace quenzo::backup {
namespace fs = std::filesystem;

namespace {
// The largest value means that nothing is pretended, so it cannot itself be a pretended figure.
constexpr std::uint64_t kNoPretence = ~0ULL;
std::atomic<std::uint64_t> g_pretended_free{kNoPretence};
constexpr std::uint64_t kMinimumMargin = 64ULL << 20;
std::mutex g_pretended_mutex;
std::string g_pretended_part;
std::uint64_t g_pretended_part_free = 0;
}  // namespace

std::uint64_t tree_size(const fs::path& folder, std::string_view skip) {
  std::uint64_t total = 0;
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code status_ec;
    const auto status = it->symlink_status(status_ec);
    if (!skip.empty() && it.depth() == 0 && it->path().filename().string() == skip) {
      // Without this call the iterator would still descend into the skipped folder at the next
      // increment.
      it.disable_recursion_pending();
      continue;
    }
    if (fs::is_regular_file(status)) {
      const auto size = it->file_size(status_ec);
      if (!status_ec) total += size;
    }
  }
  return total;
}

namespace {
std::optional<std::uint64_t> free_bytes(const fs::path& folder) {
  {
    std::lock_guard lock(g_pretended_mutex);
    if (!g_pretended_part.empty() && folder.string().find(g_pretended_part) != std::string::npos)
      return g_pretended_part_free;
  }
  const std::uint64_t pretended = g_pretended_free.load();
  if (pretended != kNoPretence) return pretended;
  std::error_code ec;
  // The folder itself may not exist yet: its nearest existing parent is on the same disk.
  fs::path probe = folder;
  // Climbs until a folder exists; the root is its own parent, so the last test ends the loop
  // there.
  while (!probe.empty() && !fs::exists(probe, ec) && probe.has_parent_path() &&
         probe.parent_path() != probe)
    probe = probe.parent_path();
  const auto space = fs::space(probe, ec);
  if (ec) return std::nullopt;
  return space.available;
}
}  // namespace

std::uint64_t room_left(const fs::path& folder) {
  const auto free = free_bytes(folder);
  if (!free) return ~0ULL;
  // A tenth of the free space, but at least 64 MiB: 1000 MiB free leave 900, 500 MiB leave 436,
  // and 64 MiB or less leave 0.
  const std::uint64_t margin = std::max(*free / 10, kMinimumMargin);
  return *free > margin ? *free - margin : 0;
}

std::optional<RoomShortfall> room_shortfall(const fs::path& folder, std::uint64_t bytes,
                                            Margin margin) {
  const auto free = free_bytes(folder);
  if (!free) return std::nullopt;
  // Rounded up, so that even one byte has a margin. For 100 MiB the tenth is 10 MiB: 164 MiB are
  // needed on the data disk, 110 MiB in proportion.
  const std::uint64_t proportion = (bytes + 9) / 10;
  const std::uint64_t need =
      bytes + (margin == Margin::DataDisk ? std::max(proportion, kMinimumMargin) : proportion);
  if (*free >= need) return std::nullopt;
  return RoomShortfall{need, *free, bytes};
}

std::string size_text(std::uint64_t bytes) {
  // Both units round up: 1 byte reads "1 KB", and 1 MiB plus one byte reads "2 MB".
  if (bytes < (1ULL << 20)) return fmt::format("{} KB", (bytes + 1023) >> 10);
  return fmt::format("{} MB", (bytes + (1 << 20) - 1) >> 20);
}

std::string no_room_text(const RoomShortfall& shortfall, std::string_view what) {
  return fmt::format(
      "Not enough free disk space for {}: about {} are needed ({} for it and a margin of {}) and "
      "{} are free.",
      what, size_text(shortfall.needed), size_text(shortfall.bytes), size_text(shortfall.margin()),
      size_text(shortfall.free));
}

std::optional<std::string> check_room(const fs::path& folder, std::uint64_t bytes,
                                      std::string_view what, Margin margin) {
  const auto shortfall = room_shortfall(folder, bytes, margin);
  if (!shortfall) return std::nullopt;
  return no_room_text(*shortfall, what);
}

namespace test_hooks {
void pretend_free_bytes(std::optional<std::uint64_t> bytes) {
  g_pretended_free = bytes.value_or(kNoPretence);
}
void pretend_free_bytes_under(std::string part, std::uint64_t bytes) {
  std::lock_guard lock(g_pretended_mutex);
  g_pretended_part = std::move(part);
  g_pretended_part_free = bytes;
}
}  // namespace test_hooks

}  // namespace quenzo::backup
