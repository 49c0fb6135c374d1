#include "src/config/asset_table.h"

#include <brotli/decode.h>

#include <memory>

namespace quenzo::config {

namespace {

// The 64-bit finaliser of MurmurHash3: a bijection that spreads every input bit over the output.
std::uint64_t mix64(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

}  // namespace

std::uint64_t asset_key_hash(std::string_view key, std::uint64_t seed) {
  // FNV-1a over the bytes, started from the seed, then mixed: FNV alone leaves the high bits weak.
  std::uint64_t h = 0xcbf29ce484222325ULL ^ mix64(seed);
  for (unsigned char c : key) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  return mix64(h);
}

std::size_t asset_bucket(std::uint64_t key_hash, std::size_t bucket_count) {
  return static_cast<std::size_t>((key_hash >> 32) % bucket_count);
}

std::size_t asset_slot(std::uint64_t key_hash, std::uint32_t displacement, std::size_t slot_count) {
  return static_cast<std::size_t>(mix64(key_hash + displacement * 0x9e3779b97f4a7c15ULL) %
                                  slot_count);
}

std::optional<std::string> decompress_asset_stream(const unsigned char* data, std::size_t size) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;
  std::string out;
  const std::uint8_t* next_in = data;
  std::size_t available_in = size;
  for (;;) {
    std::size_t available_out = 0;
    BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, nullptr, nullptr);
    // Take what the decoder holds straight from its ring buffer: no copy through a staging buffer.
    std::size_t chunk = 0;
    const std::uint8_t* bytes = BrotliDecoderTakeOutput(decoder.get(), &chunk);
    out.append(reinterpret_cast<const char*>(bytes), chunk);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      if (available_in != 0) return std::nullopt;
      return out;
    }
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    // An error, or input that ends before the stream does.
    return std::nullopt;
  }
}

const AssetEntry* AssetTable::find(std::string_view key) const {
  if (entries_.empty() || displacements_.empty()) return nullptr;
  const std::uint64_t h = asset_key_hash(key, seed_);
  const std::size_t slot =
      asset_slot(h, displacements_[asset_bucket(h, displacements_.size())], entries_.size());
  const AssetEntry& entry = entries_[slot];
  return entry.key == key ? &entry : nullptr;
}

std::optional<std::string> AssetTable::get(std::string_view key) const {
  const AssetEntry* entry = find(key);
  if (entry == nullptr) return std::nullopt;
  return decompress_asset_stream(entry->data, entry->size);
}

}  // namespace quenzo::config
