// Translated filters and sorts of list pages, kept per thread for the schema they were made
// against: the pages send the same few lists again and again.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/query/filter.h"
#include "server/records/kept_per_thread.h"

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

class ListTranslations : public KeptPerThread<ListTranslations, ListTranslation> {
 public:
  // Whether a filter's translation may be kept: one reading the request or the clock (any "@")
  // is made again each time.
  static bool keepable(std::string_view filter) {
    return filter.find('@') == std::string_view::npos;
  }
};

}  // namespace qz::records
