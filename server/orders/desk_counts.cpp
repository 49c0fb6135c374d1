#include "server/orders/desk_routes.h"
#include "server/records/records.h"

namespace qz::orders {

using api::body_text;
using api::refusal;

namespace {

using http::Response;
using nlohmann::json;

// Enough for any screen's counters; more would let one request hold a reader for long.
constexpr std::size_t kMaxCounts = 12;

// Every count is what a list of `orders` would total for the base filter and that count's own
// condition, under the caller's list rule: the rights and the filter language are the list's.
Response counts(api::RouteContext& rc) {
  if (!rc.body.is_object()) return refusal(400, "invalid_request", "The body is not JSON.");
  std::string filter = body_text(rc.body, "filter");
  auto named = rc.body.find("counts");
  if (named == rc.body.end() || !named->is_object() || named->empty() || named->size() > kMaxCounts)
    return refusal(400, "invalid_request", "counts must name between 1 and 12 conditions.");
  std::vector<std::string> names, subsets;
  for (const auto& [name, condition] : named->items()) {
    if (!condition.is_string())
      return refusal(400, "invalid_request", "Each count's condition must be text.");
    names.push_back(name);
    subsets.push_back(condition.get<std::string>());
  }
  auto s = rc.store.schema();
  auto totals = records::count_records(rc.conn, *s, collection(rc.store, "orders"), filter, subsets,
                                       rc.requester());
  json out = json::object();
  for (std::size_t i = 0; i < names.size(); ++i) out[names[i]] = totals[i + 1];
  return Response::json(200, out);
}

}  // namespace

void add_count_route(api::Routes& routes) {
  routes.add("POST", "/api/orders/counts", api::TxMode::Read, counts);
}

}  // namespace qz::orders
