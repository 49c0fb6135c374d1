// Corrections and counts turn a target quantity into a movement against the stock the server
// holds; when that differs from the stock the page showed, nothing is written and the page gets
// the stocks of now to check again.
#include <cmath>

#include "server/api/fields.h"
#include "server/api/route_answers.h"
#include "server/stock/parts.h"
#include "server/stock/stock_writes.h"

namespace qz::stock {

namespace {

// A missing key reaches maybe_number as null; when no number comes back, the 400 names the key so
// the page can point at the field.
double required_number(const json& body, const char* key) {
  auto n = maybe_number(body.value(key, json()));
  if (!n) throw coded_error(400, "invalid_request", "Must be a number.", key);
  return *n;
}

// Stocks are floating-point sums, so equality is judged within kEpsilon; an exact test would call
// 0.1 + 0.2 different from 0.3.
bool differs(double a, double b) { return std::abs(a - b) > kEpsilon; }

Movement adjustment(const std::string& ingredient_id, double diff, const std::string& ref_type,
                    const std::string& ref_id, const std::string& reason,
                    const std::string& user_id) {
  // The quantity is kept positive and the direction carries the sign: a diff of -2.5 becomes 2.5
  // out. The ledger's create hook refuses a quantity of 0, so callers test the difference first.
  Movement m = movement(ingredient_id, "adjustment", diff > 0 ? "in" : "out", std::abs(diff));
  m.ref_type = ref_type;
  m.ref_id = ref_id;
  m.reason = reason;
  m.user_id = user_id;
  return m;
}

Response adjust(RouteContext& rc) {
  api::require_object(rc.body);
  require(rc, "inventory.adjust");
  std::string id = body_text(rc.body, "ingredientId");
  auto ingredient = find(rc.conn, rc.store, "ingredients", id);
  if (!ingredient)
    throw coded_error(400, "unknown_ingredient", "No such ingredient.", "ingredientId");
  double target = required_number(rc.body, "target");
  double expected = required_number(rc.body, "expectedStock");
  std::string reason = body_text(rc.body, "reason");
  if (reason.empty()) throw coded_error(400, "reason_required", "Give a reason.", "reason");
  double stock = number(*ingredient, "stock");
  // If the page showed 10 and the server holds 8, the request ends here and the page is told 8.
  if (differs(stock, expected)) stock_changed({{id, stock}});
  // Measured from the server's stock: holding 8 with a target of 5 gives -3, written as 3 out.
  double diff = target - stock;
  // Already at the target: the answer is a success with a null movementId, and the ledger gets no
  // row.
  if (!differs(diff, 0)) return Response::json(200, {{"movementId", nullptr}, {"stock", stock}});
  Movement m = adjustment(id, diff, "manual", "", reason, member_id(rc.auth));
  m.unit_cost = number(*ingredient, "cost");
  m.note = body_text(rc.body, "note");
  json movement = write_movement(*rc.write, rc.store, m);
  return Response::json(200, {{"movementId", text_field(movement, "id")}, {"stock", target}});
}

Response finalize_count(RouteContext& rc) {
  api::require_object(rc.body);
  require(rc, "inventory.count");
  const json items = rc.body.value("items", json());
  if (!items.is_array()) throw coded_error(400, "invalid_request", "Must be a list.", "items");
  // held is the stock the server had when the line was checked, physical the quantity counted by
  // hand.
  struct Counted {
    std::string id, reason;
    double held, physical;
  };
  std::vector<Counted> counted;
  // Collects the current stock of each line that no longer matches, so one answer lets the page
  // refresh them all.
  json stale = json::object();
  // This pass only reads and checks. A bad line throws before the count or a movement is written.
  for (const auto& item : items) {
    if (!item.is_object())
      throw coded_error(400, "invalid_request", "Each line is an object.", "items");
    std::string id = text_field(item, "ingredientId");
    auto ingredient = find(rc.conn, rc.store, "ingredients", id);
    if (!ingredient)
      throw coded_error(400, "unknown_ingredient", "A line names no known ingredient.", "items");
    auto physical = maybe_number(item.value("physical", json()));
    if (!physical)
      throw coded_error(400, "invalid_quantity", "A counted quantity is not a number.", "items");
    double held = number(*ingredient, "stock");
    if (differs(held, number(item, "theoretical"))) stale[id] = held;
    counted.push_back({id, text_field(item, "reason"), held, *physical});
  }
  if (!stale.empty()) stock_changed(stale);

  // theoretical is stored from the server's stock, not from the number the page sent, so diff
  // always fits the two values beside it.
  json lines = json::array();
  for (const auto& c : counted)
    lines.push_back({{"ingredientId", c.id},
                     {"theoretical", c.held},
                     {"physical", c.physical},
                     {"diff", c.physical - c.held},
                     {"reason", c.reason}});
  std::string date = body_text(rc.body, "date");
  std::string user = member_id(rc.auth);
  auto s = rc.store.schema();
  // The count is stored before its movements because they carry its id as ref_id. It is written as
  // the server: before_count_write refuses a member any status but draft.
  json count =
      records::create_record(*rc.write, rc.store, *s, collection(rc.store, "inventory_counts"),
                             {{"date", date.empty() ? iso_now() : date},
                              {"status", "finalized"},
                              {"items", lines},
                              {"note", body_text(rc.body, "note")},
                              {"user_id", user}},
                             records::server_requester())
          .record;
  // Lines that match stay in the count but move nothing. Counting 12 where 10 were held writes 2
  // in, with the reason "count" when the line gives none.
  for (const auto& c : counted)
    if (differs(c.physical, c.held))
      write_movement(*rc.write, rc.store,
                     adjustment(c.id, c.physical - c.held, "count", text_field(count, "id"),
                                c.reason.empty() ? "count" : c.reason, user));
  return Response::json(
      200, {{"count", records::public_record(collection(rc.store, "inventory_counts"), count,
                                             records::server_requester())}});
}

}  // namespace

// Both need TxMode::Write: the stock comparison and the movements that rest on it belong to one
// transaction, so another terminal cannot change the stock in between.
void add_correction_routes(api::Routes& routes) {
  routes.add("POST", "/api/inventory/adjust", api::TxMode::Write, adjust);
  routes.add("POST", "/api/inventory/counts/finalize", api::TxMode::Write, finalize_count);
}

}  // namespace qz::stock
