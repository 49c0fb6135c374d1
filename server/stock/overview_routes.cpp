// The inventory overview's figures for a period, summed by the database: a busy kitchen writes
// tens of thousands of movements a month, which the page would otherwise read 500 at a time.
#include "server/access/route_rights.h"
#include "server/api/route_answers.h"
#include "server/query/filter.h"
#include "server/stock/parts.h"
#include "server/stock/stock_writes.h"

namespace qz::stock {

namespace {

constexpr int kTopConsumed = 5;
constexpr int kRecent = 8;

// The bounds are compared with created exactly as returned here, so dates are brought to the
// normal form first.
std::string body_time(const json& body, const char* field) {
  auto normal = query::normalize_datetime(body_text(body, field));
  if (!normal) throw coded_error(400, "invalid_request", "Must be a valid date.", field);
  return *normal;
}

Response overview(RouteContext& rc) {
  api::require_object(rc.body);
  // Either right is enough, although the refusal names only inventory.view.
  if (!access::may(rc, "inventory.view") && !access::may(rc, "reports.inventory.view"))
    throw coded_error(403, "forbidden", "This needs the right inventory.view.");
  std::string from = body_time(rc.body, "from"), to = body_time(rc.body, "to");

  // SUM over no rows gives NULL, which COALESCE turns into 0. Both ends of the period are
  // included. Only outgoing consumption counts, so a sale worth 10 that was later refunded still
  // adds 10.
  auto totals = rc.conn.prepare(
      "SELECT COALESCE(SUM(CASE WHEN type = 'consume' AND direction = 'out' THEN value END), 0), "
      "COALESCE(SUM(CASE WHEN type = 'waste' THEN value END), 0) "
      "FROM stock_movements WHERE created >= ? AND created <= ?");
  totals.bind(1, from).bind(2, to);
  // An aggregate without GROUP BY yields exactly one row, even for an empty period, so the result
  // of step needs no check.
  totals.step();
  double consumption = totals.real(0), waste = totals.real(1);

  // The same filter as the consumption total, so this list breaks that figure down by ingredient,
  // largest value first.
  auto top = rc.conn.prepare(
      "SELECT ingredient_id, SUM(value) AS used FROM stock_movements "
      "WHERE type = 'consume' AND direction = 'out' AND created >= ? AND created <= ? "
      "GROUP BY ingredient_id ORDER BY used DESC LIMIT ?");
  top.bind(1, from).bind(2, to).bind(3, int64_t{kTopConsumed});
  json top_consumed = json::array();
  while (top.step())
    top_consumed.push_back({{"ingredientId", top.text(0)}, {"value", top.real(1)}});

  const auto& movements = collection(rc.store, "stock_movements");
  // The id settles the order of movements created at the same instant, so the cut after kRecent
  // rows does not vary between calls.
  auto recent = rc.conn.prepare(
      "SELECT * FROM stock_movements WHERE created >= ? AND created <= ? "
      "ORDER BY created DESC, id DESC LIMIT ?");
  recent.bind(1, from).bind(2, to).bind(3, int64_t{kRecent});
  json latest = json::array();
  while (recent.step())
    latest.push_back(
        records::public_record(movements, records::row_to_json(movements, recent), rc.requester()));
  return Response::json(200, {{"consumption", consumption},
                              {"waste", waste},
                              {"topConsumed", top_consumed},
                              {"recent", latest}});
}

}  // namespace

void add_overview_routes(api::Routes& routes) {
  // POST carries the period in the body; the handler only reads, hence TxMode::Read.
  routes.add("POST", "/api/inventory/overview", api::TxMode::Read, overview);
}

}  // namespace qz::stock
