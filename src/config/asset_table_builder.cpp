/*
 * Builds an owning asset table from files in memory. The files are sorted by key and identical
 * contents merged, worker threads compress each distinct content once, and the perfect hash then
 * decides which slot each key and its stream index go to. Entries are views into the table's own
 * key and stream strings, so they are made last and made again whenever a stream changes.
 */
#include "src/config/asset_table_builder.h"

#include <brotli/encode.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace quenzo::config {

namespace {

std::string brotli_stream(const std::string& content, int quality) {
  // The streaming encoder, not the one-shot call: that one answers a fixed 16-bit-window stream
  // for an empty file, and every stream of the table declares the same 22-bit window.
  std::unique_ptr<BrotliEncoderState, decltype(&BrotliEncoderDestroyInstance)> encoder(
      BrotliEncoderCreateInstance(nullptr, nullptr, nullptr), &BrotliEncoderDestroyInstance);
  if (!encoder ||
      !BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_QUALITY,
                                 static_cast<std::uint32_t>(quality)) ||
      !BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_LGWIN, kAssetBrotliWindowBits)) {
    throw std::runtime_error("Brotli encoder could not be set up");
  }
  std::string out;
  const std::uint8_t* next_in = reinterpret_cast<const std::uint8_t*>(content.data());
  std::size_t available_in = content.size();
  // The encoder is given no output buffer; it keeps its output inside until it is taken. It counts
  // as finished only once the stream is complete and all output is taken, so each round must drain
  // it.
  while (!BrotliEncoderIsFinished(encoder.get())) {
    std::size_t available_out = 0;
    if (!BrotliEncoderCompressStream(encoder.get(), BROTLI_OPERATION_FINISH, &available_in,
                                     &next_in, &available_out, nullptr, nullptr)) {
      throw std::runtime_error(fmt::format("Brotli compression failed ({} bytes)", content.size()));
    }
    // Zero asks for as much output as is ready. The returned bytes are valid only until the next
    // encoder call, so they are appended at once.
    std::size_t chunk = 0;
    const std::uint8_t* bytes = BrotliEncoderTakeOutput(encoder.get(), &chunk);
    out.append(reinterpret_cast<const char*>(bytes), chunk);
  }
  return out;
}

}  // namespace

std::string compress_asset(const std::string& content, int quality) {
  // Photos and fonts arrive compressed already: when the fastest pass saves under 1 %, the
  // slow one would not do better, and it would dominate the build step.
  std::string fast = brotli_stream(content, 1);
  // For 1000 bytes, a fast result of 990 is kept (99000 >= 99000) and one of 989 goes on to the
  // slow pass. Empty content is kept too, as the right side is then 0.
  if (quality <= 1 || fast.size() * 100 >= content.size() * 99) return fast;
  return brotli_stream(content, quality);
}

// Hash and displace: keys are grouped into buckets, and for each bucket the smallest displacement
// is sought that sends all its keys to free, distinct slots. The table has exactly n slots, so
// success fills it completely. The hash functions are the ones lookups use; changing them on one
// side alone would break every lookup.
PerfectHash choose_perfect_hash(const std::vector<std::string>& keys) {
  const std::size_t n = keys.size();
  PerfectHash result;
  if (n == 0) return result;
  // About two keys per bucket, and never zero buckets: 5 keys give 3 buckets, 1 key gives 1.
  const std::size_t bucket_count = n / 2 + 1;
  // Enough tries for the last keys, which land in a nearly full table (about n tries each).
  const std::uint64_t tries_per_bucket = std::max<std::uint64_t>(1u << 16, 64ull * n);

  // A new seed changes all the hashes and so the grouping; everything below is rebuilt per seed,
  // and a failed attempt leaves nothing behind.
  for (std::uint64_t seed = 0; seed < 64; ++seed) {
    std::vector<std::uint64_t> hashes(n);
    std::vector<std::vector<std::size_t>> buckets(bucket_count);
    for (std::size_t i = 0; i < n; ++i) {
      hashes[i] = asset_key_hash(keys[i], seed);
      buckets[asset_bucket(hashes[i], bucket_count)].push_back(i);
    }
    // Largest buckets first, while the table is still empty enough to place them.
    std::vector<std::size_t> order(bucket_count);
    for (std::size_t b = 0; b < bucket_count; ++b) order[b] = b;
    // Stable, so buckets of equal size keep their index order and the same keys give the same
    // table on each build.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return buckets[a].size() > buckets[b].size();
    });

    std::vector<bool> taken(n, false);
    std::vector<std::uint32_t> displacements(bucket_count, 0);
    std::vector<std::size_t> slot_of_key(n, 0);
    std::vector<std::size_t> slots;
    bool placed_all = true;
    for (std::size_t b : order) {
      const auto& members = buckets[b];
      // The buckets are sorted by size, so the rest are empty as well. They keep displacement 0; a
      // lookup that falls into one still reaches some slot, where the key comparison rejects it.
      if (members.empty()) break;
      bool placed = false;
      for (std::uint64_t d = 0; d < tries_per_bucket && !placed; ++d) {
        slots.clear();
        for (std::size_t i : members) {
          std::size_t slot = asset_slot(hashes[i], static_cast<std::uint32_t>(d), n);
          // A slot can be lost to an earlier bucket or to another key of this same bucket.
          // Breaking off leaves slots shorter than members, which the check below reads as
          // failure.
          if (taken[slot] || std::find(slots.begin(), slots.end(), slot) != slots.end()) break;
          slots.push_back(slot);
        }
        if (slots.size() != members.size()) continue;
        // Slots are claimed only once the whole bucket fits, so a rejected displacement marks
        // nothing as taken.
        for (std::size_t k = 0; k < members.size(); ++k) {
          taken[slots[k]] = true;
          slot_of_key[members[k]] = slots[k];
        }
        displacements[b] = static_cast<std::uint32_t>(d);
        placed = true;
      }
      // Two keys with the same hash get the same slot under every displacement, so their bucket
      // ends here and the next seed is tried.
      if (!placed) {
        placed_all = false;
        break;
      }
    }
    if (placed_all) {
      result.seed = seed;
      result.displacements = std::move(displacements);
      result.slot_of_key = std::move(slot_of_key);
      return result;
    }
  }
  throw std::runtime_error(fmt::format("no perfect hash found for {} asset keys", n));
}

// An index out of range throws std::out_of_range. The old bytes are gone after the assignment, so
// the entries must be pointed anew; tables handed out earlier by table() must not be used any
// more.
void BuiltAssetTable::replace_stream(std::size_t stream, std::string bytes) {
  streams_.at(stream) = std::move(bytes);
  point_entries();
}

void BuiltAssetTable::point_entries() {
  entries_.clear();
  entries_.reserve(keys_.size());
  for (std::size_t slot = 0; slot < keys_.size(); ++slot) {
    const std::string& stream = streams_[stream_of_slot_[slot]];
    entries_.push_back(AssetEntry{
        keys_[slot], reinterpret_cast<const unsigned char*>(stream.data()), stream.size()});
  }
}

BuiltAssetTable build_asset_table(std::vector<AssetFile> files, int quality) {
  // Sorting puts equal keys side by side for the check below and makes the result independent of
  // the order the files came in.
  std::sort(files.begin(), files.end(),
            [](const AssetFile& a, const AssetFile& b) { return a.key < b.key; });
  for (std::size_t i = 1; i < files.size(); ++i) {
    if (files[i].key == files[i - 1].key) {
      throw std::invalid_argument(fmt::format("asset key given twice: {}", files[i].key));
    }
  }

  // Identical files share one stream: distinct contents in first-key order.
  std::unordered_map<std::string_view, std::size_t> stream_of_content;
  std::vector<std::size_t> stream_of_file(files.size());
  std::vector<const std::string*> contents;
  for (std::size_t i = 0; i < files.size(); ++i) {
    // The size of contents is the index a new content would get; a repeated one keeps its first
    // index. Contents A, B, A give streams 0, 1, 0. Both the map's views and the pointers refer
    // into files, which must stay unchanged until compression is done.
    auto [it, inserted] = stream_of_content.emplace(files[i].content, contents.size());
    if (inserted) contents.push_back(&files[i].content);
    stream_of_file[i] = it->second;
  }

  // Compression dominates the build step; the streams are independent.
  BuiltAssetTable built;
  // Sized before the threads start, so each worker writes to its own element without a lock.
  built.streams_.resize(contents.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::string> errors(contents.size());
  auto work = [&] {
    // The atomic counter hands each index to exactly one worker.
    for (std::size_t s = next++; s < contents.size(); s = next++) {
      try {
        built.streams_[s] = compress_asset(*contents[s], quality);
      } catch (const std::exception& e) {
        // An exception leaving a thread's function would end the process, so its text is kept
        // until all threads are joined.
        errors[s] = e.what();
      }
    }
  };
  // hardware_concurrency may answer 0, hence the 1. This thread works too: 8 cores and 3 streams
  // start 2 threads. With no streams none starts, and work() returns at once.
  std::size_t thread_count =
      std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), contents.size());
  std::vector<std::thread> threads;
  for (std::size_t t = 1; t < thread_count; ++t) threads.emplace_back(work);
  work();
  for (auto& t : threads) t.join();
  // The error with the lowest stream index is reported, whichever thread failed first.
  for (const auto& error : errors) {
    if (!error.empty()) throw std::runtime_error(error);
  }

  std::vector<std::string> keys;
  keys.reserve(files.size());
  for (const auto& f : files) keys.push_back(f.key);
  PerfectHash hash = choose_perfect_hash(keys);

  built.keys_.resize(files.size());
  built.stream_of_slot_.resize(files.size());
  // slot_of_key follows the sorted file order and names each slot once, so this fills every slot.
  for (std::size_t i = 0; i < files.size(); ++i) {
    built.keys_[hash.slot_of_key[i]] = std::move(keys[i]);
    built.stream_of_slot_[hash.slot_of_key[i]] = stream_of_file[i];
  }
  built.displacements_ = std::move(hash.displacements);
  built.seed_ = hash.seed;
  built.point_entries();
  // Moving the table hands over the vectors' buffers and leaves the strings where they are, so the
  // entries stay valid.
  return built;
}

}  // namespace quenzo::config
