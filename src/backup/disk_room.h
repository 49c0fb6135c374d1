#pragma once
// Free space checked before a step writes a copy of the data: a step that cannot finish on this
// disk does not start, and the till keeps room to record its sales.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quenzo::backup {

// Bytes of the regular files under `folder` (links not followed), without its top-level entry
// named `skip` when given.
std::uint64_t tree_size(const std::filesystem::path& folder, std::string_view skip = {});

// What a disk lacks for a write: the bytes with their margin, and the bytes it has free.
struct RoomShortfall {
  std::uint64_t needed = 0;
  std::uint64_t free = 0;
  std::uint64_t missing() const { return needed > free ? needed - free : 0; }
};

// Whether the disk holding `folder` lacks `bytes` and a tenth more (and at least 64 MiB more);
// nothing when there is room or the free space cannot be read.
std::optional<RoomShortfall> room_shortfall(const std::filesystem::path& folder,
                                            std::uint64_t bytes);

// "Not enough free disk space for {what}: about … MB are needed and … MB are free."
std::string no_room_text(const RoomShortfall& shortfall, std::string_view what);

// room_shortfall as its failure text.
std::optional<std::string> check_room(const std::filesystem::path& folder, std::uint64_t bytes,
                                      std::string_view what);

// What an extraction may ever write, whatever the disk holds (a backup file of a restaurant's
// data is far smaller): a compression bomb stops here at the latest.
inline constexpr std::uint64_t kUnpackCeiling = 64ULL << 30;

// Bytes that may still be written into `folder`'s disk keeping the same margin as check_room;
// 0 when there is no room, the largest figure when the free space cannot be read.
std::uint64_t room_left(const std::filesystem::path& folder);

namespace test_hooks {
// Pretends every disk has this many bytes free (nothing: the real figure).
void pretend_free_bytes(std::optional<std::uint64_t> bytes);
}  // namespace test_hooks

}  // namespace quenzo::backup
