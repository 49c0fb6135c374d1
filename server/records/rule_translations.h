// Translated API rules, kept per thread for the schema they were made against. A rule reads the
// request (`@request.auth.collectionName = "users"`), so a translation is kept under the rule's
// text and the values of what the rule reads: the next member's write with the same of those
// values reuses it instead of translating the rule again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/query/filter.h"
#include "server/records/records.h"

namespace qz::records {

class RuleTranslations {
 public:
  static constexpr std::size_t kMaxEntries = 256;

  // The key of `rule` of `collection` for this caller: the rule's text with the value of every
  // request member it names; nullopt when the rule reads what the key cannot hold (the clock, the
  // headers), so that it is translated each time.
  static std::optional<std::string> key(std::string_view collection, std::string_view rule,
                                        const Requester& who);

  // The translation for this thread, or null; dropped when `schema_serial` changed.
  const query::SqlFragment* find(std::uint64_t schema_serial, const std::string& key);
  void put(std::uint64_t schema_serial, std::string key, query::SqlFragment value);

  static RuleTranslations& this_thread();

 private:
  void follow(std::uint64_t schema_serial);
  std::uint64_t serial_ = 0;
  std::unordered_map<std::string, query::SqlFragment> entries_;
};

}  // namespace qz::records
