// Translated filters and sorts of list pages, kept per thread for the schema they were made
// against: the pages send the same few lists again and again, and translating costs as much as
// reading a short page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "server/query/filter.h"

namespace qz::records {

struct ListTranslation {
  std::string where;  // "" when there is no filter
  std::vector<query::SqlValue> where_params;
  std::string order;  // "" when there is no sort
  std::vector<query::SqlValue> order_params;
  // The fields the caller could not name in each collection the translation looked at: the
  // translation holds for another caller only when theirs are the same.
  std::vector<std::pair<std::string, std::vector<std::string>>> hidden;
};

class ListTranslations {
 public:
  static constexpr std::size_t kMaxEntries = 256;

  // Whether a filter's translation may be kept: one reading the request or the clock (any "@")
  // is made again each time.
  static bool keepable(std::string_view filter) {
    return filter.find('@') == std::string_view::npos;
  }

  // The translation for this thread, or null; dropped when `schema_serial` changed.
  const ListTranslation* find(std::uint64_t schema_serial, const std::string& key);
  void put(std::uint64_t schema_serial, const std::string& key, ListTranslation value);

  static ListTranslations& this_thread();

 private:
  void follow(std::uint64_t schema_serial);
  std::uint64_t serial_ = 0;
  std::unordered_map<std::string, ListTranslation> entries_;
};

}  // namespace qz::records
