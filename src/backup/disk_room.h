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
  std::uint64_t bytes = 0;  // what is to be written; needed - bytes is the margin
  std::uint64_t missing() const { return needed > free ? needed - free : 0; }
  std::uint64_t margin() const { return needed > bytes ? needed - bytes : 0; }
};

// The margin kept beside a write: a tenth of it; on the disk that holds the data, also at least
// 64 MiB, so that the till keeps room to record its sales. A backup folder on a disk of its own
// (a small stick) needs only the tenth.
enum class Margin { DataDisk, InProportion };

// Whether the disk holding `folder` lacks `bytes` and their margin; nothing when there is room or
// the free space cannot be read.
std::optional<RoomShortfall> room_shortfall(const std::filesystem::path& folder,
                                            std::uint64_t bytes, Margin margin = Margin::DataDisk);

// "Not enough free disk space for {what}: about … are needed (… for it and a margin of …) and
// … are free."
std::string no_room_text(const RoomShortfall& shortfall, std::string_view what);

// room_shortfall as its failure text.
std::optional<std::string> check_room(const std::filesystem::path& folder, std::uint64_t bytes,
                                      std::string_view what, Margin margin = Margin::DataDisk);

// "55 KB", "18 MB": bytes as the notes give them.
std::string size_text(std::uint64_t bytes);

// What an extraction may ever write, whatever the disk holds (a backup file of a restaurant's
// data is far smaller): a compression bomb stops here at the latest.
inline constexpr std::uint64_t kUnpackCeiling = 64ULL << 30;

// Bytes that may still be written into `folder`'s disk keeping the same margin as check_room;
// 0 when there is no room, the largest figure when the free space cannot be read.
std::uint64_t room_left(const std::filesystem::path& folder);

namespace test_hooks {
// Pretends every disk has this many bytes free (nothing: the real figure).
void pretend_free_bytes(std::optional<std::uint64_t> bytes);
// Pretends the disks of paths holding `part` have this many bytes free (empty part: none).
void pretend_free_bytes_under(std::string part, std::uint64_t bytes);
}  // namespace test_hooks

}  // namespace quenzo::backup
