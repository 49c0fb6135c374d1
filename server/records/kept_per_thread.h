// Translations kept per thread for the schema they were made against: the pages and the routes
// send the same few filters and rules again and again, and translating one costs as much as
// reading a short page. Each thread keeps its own, so no lock is taken; a change of the schema's
// serial drops them all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

namespace qz::records {

// `Kept` names the cache (each kind has a table of its own per thread), `Value` what it keeps.
template <class Kept, class Value>
class KeptPerThread {
 public:
  static constexpr std::size_t kMaxEntries = 256;

  // The kept value for this thread, or null; dropped when `schema_serial` changed.
  const Value* find(std::uint64_t schema_serial, const std::string& key) {
    follow(schema_serial);
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
  }

  void put(std::uint64_t schema_serial, std::string key, Value value) {
    follow(schema_serial);
    // Bounded simply: a full table starts again, the keys in use come back at once.
    if (entries_.size() >= kMaxEntries) entries_.clear();
    entries_.insert_or_assign(std::move(key), std::move(value));
  }

  static Kept& this_thread() {
    thread_local Kept kept;
    return kept;
  }

 private:
  void follow(std::uint64_t schema_serial) {
    if (serial_ == schema_serial) return;
    entries_.clear();
    serial_ = schema_serial;
  }

  std::uint64_t serial_ = 0;
  std::unordered_map<std::string, Value> entries_;
};

}  // namespace qz::records
