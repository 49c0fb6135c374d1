#pragma once
// Builds an asset table at run time: compresses the files, shares the streams of identical files
// and chooses the perfect hash. The build step writes the result into the program; tests use it
// in memory.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "src/config/asset_table.h"

namespace quenzo::config {

inline constexpr int kAssetBrotliWindowBits = 22;
inline constexpr int kAssetBrotliQuality = 11;

struct AssetFile {
  std::string key;
  std::string content;
};

// An owning asset table. Entries point into its own strings, so it is not copyable.
class BuiltAssetTable {
 public:
  BuiltAssetTable() = default;
  BuiltAssetTable(const BuiltAssetTable&) = delete;
  BuiltAssetTable& operator=(const BuiltAssetTable&) = delete;
  BuiltAssetTable(BuiltAssetTable&&) = default;
  BuiltAssetTable& operator=(BuiltAssetTable&&) = default;

  AssetTable table() const { return AssetTable(entries_, displacements_, seed_); }

  // The distinct streams in the order they are stored; stream_of_slot names each slot's stream.
  const std::vector<std::string>& streams() const { return streams_; }
  const std::vector<std::size_t>& stream_of_slot() const { return stream_of_slot_; }
  // Keys in slot order.
  const std::vector<std::string>& keys() const { return keys_; }
  const std::vector<std::uint32_t>& displacements() const { return displacements_; }
  std::uint64_t seed() const { return seed_; }

  // Replaces one stream's bytes (tests use it to store a stream that does not decode).
  void replace_stream(std::size_t stream, std::string bytes);

 private:
  friend BuiltAssetTable build_asset_table(std::vector<AssetFile> files, int quality);
  void point_entries();

  std::vector<std::string> keys_;
  std::vector<std::string> streams_;
  std::vector<std::size_t> stream_of_slot_;
  std::vector<std::uint32_t> displacements_;
  std::uint64_t seed_ = 0;
  std::vector<AssetEntry> entries_;
};

// Throws std::invalid_argument for a key given twice and std::runtime_error when compression
// fails or no perfect hash is found.
BuiltAssetTable build_asset_table(std::vector<AssetFile> files, int quality = kAssetBrotliQuality);

// Chooses displacements so that every key gets a slot of its own; slot_of_key answers where each
// key went. Throws std::runtime_error when no seed works (two keys with one 64-bit hash).
struct PerfectHash {
  std::uint64_t seed = 0;
  std::vector<std::uint32_t> displacements;
  std::vector<std::size_t> slot_of_key;
};
PerfectHash choose_perfect_hash(const std::vector<std::string>& keys);

// One Brotli stream of the whole content with the table's 22-bit window, at quality unless
// the content does not compress (then the fastest quality gives the same size).
std::string compress_asset(const std::string& content, int quality);

}  // namespace quenzo::config
