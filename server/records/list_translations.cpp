#include "server/records/list_translations.h"

namespace qz::records {

void ListTranslations::follow(std::uint64_t schema_serial) {
  if (serial_ == schema_serial) return;
  entries_.clear();
  serial_ = schema_serial;
}

const ListTranslation* ListTranslations::find(std::uint64_t schema_serial, const std::string& key) {
  follow(schema_serial);
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

void ListTranslations::put(std::uint64_t schema_serial, const std::string& key,
                           ListTranslation value) {
  follow(schema_serial);
  // Bounded simply: a full table starts again, the lists in use come back at once.
  if (entries_.size() >= kMaxEntries) entries_.clear();
  entries_.insert_or_assign(key, std::move(value));
}

ListTranslations& ListTranslations::this_thread() {
  thread_local ListTranslations cache;
  return cache;
}

}  // namespace qz::records
