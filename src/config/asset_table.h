#pragma once
// The compiled-in pages: one read-only table of Brotli streams, found by a perfect hash over the
// keys, so that a lookup is one hash and one key comparison and copies nothing at start-up.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quenzo::config {

struct AssetEntry {
  // "/" + the file's path in the pages' output folder, "/" separators, in its own letter case.
  std::string_view key;
  // One complete Brotli stream; entries of identical files point at the same bytes.
  const unsigned char* data;
  std::size_t size;
};

// The perfect hash: the key's hash picks a bucket, the bucket's displacement moves the key into
// a slot of its own. Shared by the build step that chooses the displacements and by lookups.
std::uint64_t asset_key_hash(std::string_view key, std::uint64_t seed);
std::size_t asset_bucket(std::uint64_t key_hash, std::size_t bucket_count);
std::size_t asset_slot(std::uint64_t key_hash, std::uint32_t displacement, std::size_t slot_count);

// Decodes one whole Brotli stream; nothing when it does not decode or has bytes after its end.
std::optional<std::string> decompress_asset_stream(const unsigned char* data, std::size_t size);

class AssetTable {
 public:
  constexpr AssetTable() = default;
  // entries in slot order; displacements one per bucket.
  constexpr AssetTable(std::span<const AssetEntry> entries,
                       std::span<const std::uint32_t> displacements, std::uint64_t seed)
      : entries_(entries), displacements_(displacements), seed_(seed) {}

  // The entry stored under exactly this key, or null. Allocates nothing.
  const AssetEntry* find(std::string_view key) const;
  // The decompressed file, or nothing when the key is absent or its stream does not decode.
  std::optional<std::string> get(std::string_view key) const;

  std::span<const AssetEntry> entries() const { return entries_; }
  std::span<const std::uint32_t> displacements() const { return displacements_; }
  std::uint64_t seed() const { return seed_; }

 private:
  std::span<const AssetEntry> entries_;
  std::span<const std::uint32_t> displacements_;
  std::uint64_t seed_ = 0;
};

}  // namespace quenzo::config
