// Translated API rules, kept per thread for the schema they were made against. A rule reads the
// request (`@request.auth.collectionName = "users"`), so a translation is kept under the rule's
// text and the values of what the rule reads: the next member's write with the same of those
// values reuses it instead of translating the rule again.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "server/query/filter.h"
#include "server/records/kept_per_thread.h"
#include "server/records/records.h"

namespace qz::records {

class RuleTranslations : public KeptPerThread<RuleTranslations, query::SqlFragment> {
 public:
  // The key of `rule` of `collection` for this caller: the rule's text with the value of every
  // request member it names; nullopt when the rule reads what the key cannot hold (the clock, the
  // headers), so that it is translated each time.
  static std::optional<std::string> key(std::string_view collection, std::string_view rule,
                                        const Requester& who);
};

}  // namespace qz::records
