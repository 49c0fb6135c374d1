/*
 * Holds the writes that follow a sale: money records, promotion claims and the table's new state.
 * They all work through the caller's write context, so they stand or fall with its transaction. A
 * refused money record throws and ends the sale, while a refused promotion is only reported in the
 * answer.
 */
#include "server/pos/sale_writes.h"

#include <algorithm>

#include "server/access/members.h"
#include "server/api/fields.h"
#include "server/core/api_error.h"
#include "server/core/json_member.h"
#include "server/core/log.h"
#include "server/core/money.h"
#include "server/orders/orders.h"
#include "server/promotions/claim_usage.h"
#include "server/records/records.h"

namespace qz::pos {

using api::text_field;

const schema::Collection& collection(const api::RouteContext& rc, const char* name) {
  return records::collection(rc.store, name);
}

// The search resumes behind the inserted value, so a value containing its own placeholder is not
// filled again without end. Variables are applied in order, so a later one also fills its mark
// inside an earlier value.
std::string fill(std::string text, const std::vector<std::pair<std::string, std::string>>& vars) {
  for (const auto& [name, value] : vars) {
    std::string mark = "{{" + name + "}}";
    for (auto at = text.find(mark); at != std::string::npos;
         at = text.find(mark, at + value.size()))
      text.replace(at, mark.size(), value);
  }
  return text;
}

json write_money(api::RouteContext& rc, const char* name, const json& fields, const char* code) {
  try {
    auto s = rc.store.schema();
    return records::create_record(*rc.write, rc.store, *s, collection(rc, name), fields,
                                  records::server_requester())
        .record;
  } catch (const ApiError& e) {
    // Status, message and other details of the refusal are kept; only `error` and `code` are
    // replaced, which tells the page which of the sale's writes failed. Exceptions of other types
    // pass through unchanged.
    json data = e.data.is_object() ? e.data : json::object();
    data["error"] = data["code"] = code;
    throw ApiError(e.status, e.what(), data);
  }
}

void write_sale_payments(api::RouteContext& rc, const std::vector<cash::Tender>& tenders,
                         const std::string& customer_id, const std::string& order_id,
                         const std::string& note) {
  // Asked before the loop writes anything; afterwards the new payments would themselves count as
  // earlier ones.
  auto earlier = rc.conn.prepare("SELECT 1 FROM payments WHERE order_id = ? LIMIT 1");
  earlier.bind(1, order_id);
  bool earlier_payments = earlier.step();
  for (const auto& t : tenders) {
    if (t.cents <= 0) continue;
    write_money(rc, "payments",
                {{"customer_id", customer_id},
                 {"order_id", order_id},
                 {"amount", money::from_cents(t.cents)},
                 {"method", t.method},
                 {"status", "completed"},
                 {"notes", note},
                 {"reference", t.register_id}},
                "payment_failed");
  }
  // On a first payment the order keeps the figures its caller gave it.
  if (earlier_payments) orders::recalc_order_payments(*rc.write, rc.store, order_id);
}

json claim_promotions(api::RouteContext& rc, const json& order, const json& sent,
                      const std::string& customer_id, const std::string& session_id) {
  std::vector<std::string> ids;
  // Keeps the first appearance of each id and drops blanks and non-text, so a promotion both sent
  // and recorded on the order is claimed once.
  auto take = [&ids](const json& id) {
    if (id.is_string() && !id.get<std::string>().empty() &&
        std::find(ids.begin(), ids.end(), id.get<std::string>()) == ids.end())
      ids.push_back(id.get<std::string>());
  };
  for (const json& id : sent.is_array() ? sent : json::array()) take(id);
  for (const json& applied : api::list_field(order, "applied_promotions"))
    if (applied.is_object()) take(member(applied, "promotionId"));

  std::string order_id = text_field(order, "id");
  std::string number = text_field(order, "order_number");
  json claims = json::array();
  for (const auto& id : ids) {
    // Blank ids become null, which the claim reads as unknown; an empty string would be counted as
    // a customer of its own.
    promotions::Claim claim{id, customer_id.empty() ? json(nullptr) : json(customer_id),
                            session_id.empty() ? json(nullptr) : json(session_id), json(order_id)};
    auto outcome = promotions::claim_usage(*rc.write, rc.store, claim);
    json entry = outcome.body;
    entry["promotionId"] = id;
    // A use the order already holds also answers 200, so a repeat reports `counted` true without
    // adding one.
    entry["counted"] = outcome.status == 200;
    if (outcome.status != 200)
      log::error("[pos] promotion " + id + " not counted for order " + number + ": " +
                 entry.value("error", ""));
    claims.push_back(std::move(entry));
  }
  return claims;
}

json settle_table(api::RouteContext& rc, const json& order) {
  std::string table_id = text_field(order, "table_id");
  const schema::Collection* tables = rc.store.schema()->find("tables");
  if (table_id.empty() || !tables || !records::find_record(rc.conn, *tables, table_id))
    return nullptr;
  // The order itself is left out by id, so the result does not depend on its own saved state. Term
  // sales do not hold a table, even while unpaid.
  auto st = rc.conn.prepare(
      "SELECT id FROM orders WHERE table_id = ? AND id != ? AND payment_status NOT IN ('paid', "
      "'refunded') AND status NOT IN ('cancelled', 'refunded', 'completed') AND "
      "COALESCE(is_term_payment, 0) != 1 ORDER BY timestamp DESC, created DESC, rowid DESC LIMIT "
      "1");
  st.bind(1, table_id);
  st.bind(2, text_field(order, "id"));
  std::string other = st.step() ? st.text(0) : "";
  // The stored status is `occupied` where the answer says `dine-in`. With no other order, the
  // empty `order_id` clears the table's link.
  records::update_record(
      *rc.write, rc.store, *rc.store.schema(), *tables, table_id,
      {{"status", other.empty() ? "available" : "occupied"}, {"order_id", other}},
      records::server_requester());
  return {
      {"id", table_id}, {"status", other.empty() ? "available" : "dine-in"}, {"orderId", other}};
}

}  // namespace qz::pos
