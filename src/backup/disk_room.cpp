#include "src/backup/disk_room.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>

namespace quenzo::backup {
namespace fs = std::filesystem;

namespace {
constexpr std::uint64_t kNoPretence = ~0ULL;
std::atomic<std::uint64_t> g_pretended_free{kNoPretence};
constexpr std::uint64_t kMinimumMargin = 64ULL << 20;
}  // namespace

std::uint64_t tree_size(const fs::path& folder, std::string_view skip) {
  std::uint64_t total = 0;
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code status_ec;
    const auto status = it->symlink_status(status_ec);
    if (!skip.empty() && it.depth() == 0 && it->path().filename().string() == skip) {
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
  const std::uint64_t pretended = g_pretended_free.load();
  if (pretended != kNoPretence) return pretended;
  std::error_code ec;
  // The folder itself may not exist yet: its nearest existing parent is on the same disk.
  fs::path probe = folder;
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
  const std::uint64_t margin = std::max(*free / 10, kMinimumMargin);
  return *free > margin ? *free - margin : 0;
}

std::optional<RoomShortfall> room_shortfall(const fs::path& folder, std::uint64_t bytes) {
  const auto free = free_bytes(folder);
  if (!free) return std::nullopt;
  const std::uint64_t need = bytes + std::max(bytes / 10, kMinimumMargin);
  if (*free >= need) return std::nullopt;
  return RoomShortfall{need, *free};
}

std::string no_room_text(const RoomShortfall& shortfall, std::string_view what) {
  return fmt::format(
      "Not enough free disk space for {}: about {} MB are needed and {} MB are free.", what,
      (shortfall.needed + (1 << 20) - 1) >> 20, shortfall.free >> 20);
}

std::optional<std::string> check_room(const fs::path& folder, std::uint64_t bytes,
                                      std::string_view what) {
  const auto shortfall = room_shortfall(folder, bytes);
  if (!shortfall) return std::nullopt;
  return no_room_text(*shortfall, what);
}

namespace test_hooks {
void pretend_free_bytes(std::optional<std::uint64_t> bytes) {
  g_pretended_free = bytes.value_or(kNoPretence);
}
}  // namespace test_hooks

}  // namespace quenzo::backup
