#include <optional>

#include "server/access/permissions.h"
#include "server/api/route_answers.h"
#include "server/cash/cash.h"
#include "server/cash/ledger.h"
#include "server/cash/sessions.h"
#include "server/core/api_error.h"
#include "server/core/money.h"
#include "server/query/filter.h"

namespace qz::cash {

using money::from_cents;
using money::to_cents;

namespace {

using api::RouteContext;
using http::Response;

[[noreturn]] void bad_field(const std::string& field, const std::string& message) {
  throw coded_error(400, "invalid_request", message, field);
}

// A text member of the body: empty when absent, refused when of another kind.
std::string body_text(const json& body, const char* field) {
  auto it = body.find(field);
  if (it == body.end() || it->is_null()) return "";
  if (!it->is_string()) bad_field(field, "Must be a text.");
  return it->get<std::string>();
}

std::string trimmed(std::string s) {
  auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

std::string body_time(const json& body, const char* field) {
  std::string value = trimmed(body_text(body, field));
  if (value.empty()) return "";
  auto normal = query::normalize_datetime(value);
  if (!normal) bad_field(field, "Must be a valid date.");
  return *normal;
}

// The movements of the list's filter. Values are bound, never written into the text, under
// numbers of their own (?1 is the register) so that both halves of the query share them.
struct Selection {
  std::string where;
  std::vector<db::Value> params;
};

Selection select_movements(const json& body, const std::string& register_id) {
  Selection s{"", {register_id}};
  auto add = [&s](const std::string& condition, std::optional<std::string> value = {}) {
    std::string c = condition;
    if (value) {
      s.params.emplace_back(std::move(*value));
      c.replace(c.find('?'), 1, "?" + std::to_string(s.params.size()));
    }
    s.where += " AND " + c;
  };
  if (std::string from = body_time(body, "from"); !from.empty()) add("created >= ?", from);
  if (std::string to = body_time(body, "to"); !to.empty()) add("created <= ?", to);
  std::string direction = body_text(body, "direction");
  if (direction == "in")
    add("type = 'encaissement'");
  else if (direction == "out")
    add("type IN ('decaissement', 'sortie')");
  else if (!direction.empty() && direction != "all")
    bad_field("direction", "Must be \"in\", \"out\" or empty.");
  std::string operation = body_text(body, "operation");
  if (operation == "transfer")
    add("operation_type IN ('transfer_in', 'transfer_out', 'transfer')");
  else if (!operation.empty() && operation != "all")
    add("operation_type = ?", operation);
  std::string method = body_text(body, "method");
  if (!method.empty() && method != "all") add("payment_method = ?", method);
  if (std::string search = trimmed(body_text(body, "search")); !search.empty())
    add("instr(lower(description), lower(?)) > 0", search);
  return s;
}

// The balance is the register's cash: a movement without a method is cash (drawer.h).
constexpr const char* kIsCash = "COALESCE(payment_method, '') IN ('', 'cash')";

// One query per register field, each over its own (register, created) index that also holds
// what the sums read. A movement is in for its register when it is a sale or a payment in; a
// transfer is out for its source and in for its destination, which is never its source.
std::string movements_of_register(const std::string& where) {
  return "SELECT id, created, type = 'encaissement' AS incoming, "
         "CAST(ROUND(amount * 100) AS INTEGER) AS cents, " +
         std::string(kIsCash) +
         " AS cash, payment_method AS method, type = 'encaissement' AS taking "
         "FROM cash_transactions " +
         "WHERE register_id = ?1" + where +
         " UNION ALL SELECT id, created, type IN ('encaissement', 'transfert'), "
         "CAST(ROUND(amount * 100) AS INTEGER), " +
         kIsCash + ", payment_method, type = 'encaissement' FROM cash_transactions " +
         "WHERE transfer_register_id = ?1 AND register_id != ?1" + where;
}

Response tx_summary(RouteContext& rc) {
  if (!access::holds(rc.conn, rc.auth, "cash.view"))
    throw coded_error(403, "forbidden", "Reading the cash ledger needs the right cash.view.");
  api::require_object(rc.body);
  std::string register_id = trimmed(body_text(rc.body, "registerId"));
  if (register_id.empty()) bad_field("registerId", "Cannot be blank.");
  auto current = rc.conn.prepare("SELECT current_balance FROM cash_registers WHERE id = ?");
  current.bind(1, register_id);
  if (!current.step()) bad_field("registerId", "No such register.");
  int64_t balance = to_cents(json(current.real(0))).value_or(0);

  Selection sel = select_movements(rc.body, register_id);
  // Fixed-width stored times, so "created|id" orders as (created, id).
  auto totals = rc.conn.prepare(
      "SELECT COUNT(*), COALESCE(SUM(CASE WHEN incoming THEN cents END), 0), "
      "COALESCE(SUM(CASE WHEN incoming THEN 0 ELSE cents END), 0), "
      "MAX(created || '|' || id), "
      "COALESCE(SUM(CASE WHEN taking AND cash THEN cents END), 0), "
      "COALESCE(SUM(CASE WHEN taking AND method = 'card' THEN cents END), 0), "
      "COALESCE(SUM(CASE WHEN taking AND method = 'ewallet' THEN cents END), 0), "
      "COALESCE(SUM(CASE WHEN cash AND incoming THEN cents END), 0), "
      "COALESCE(SUM(CASE WHEN cash AND NOT incoming THEN cents END), 0) FROM (" +
      movements_of_register(sel.where) + ")");
  totals.bind_all(sel.params);
  totals.step();
  int64_t count = totals.integer(0), in = totals.integer(1), out = totals.integer(2);
  std::string top = totals.column_type(3) == SQLITE_NULL ? "" : totals.text(3);
  // What came in by method: the balance holds the cash, the card and app takings sit beside it.
  json takings = {{"cash", from_cents(totals.integer(4))},
                  {"card", from_cents(totals.integer(5))},
                  {"ewallet", from_cents(totals.integer(6))}};

  int64_t at_top = balance;
  if (!top.empty()) {
    // The balance as it stood just after the newest selected movement: the current one less
    // every later movement of the register.
    auto bar = top.find('|');
    auto later = rc.conn.prepare(
        "SELECT COALESCE(SUM(CASE WHEN NOT cash THEN 0 WHEN incoming THEN cents ELSE -cents "
        "END), 0) FROM (" +
        movements_of_register(" AND created >= ?2 AND (created > ?2 OR id > ?3)") + ")");
    later.bind_all({register_id, top.substr(0, bar), top.substr(bar + 1)});
    later.step();
    at_top -= later.integer(0);
  }
  return Response::json(200, {{"totalIn", from_cents(in)},
                              {"totalOut", from_cents(out)},
                              {"net", from_cents(in - out)},
                              {"count", count},
                              {"balanceAtTop", from_cents(at_top)},
                              {"takings", takings},
                              // The drawer's own: what its cash balance moved by, in and out.
                              {"cashIn", from_cents(totals.integer(7))},
                              {"cashOut", from_cents(totals.integer(8))}});
}

}  // namespace

void add_routes(api::Routes& routes) {
  routes.add("POST", "/api/cash/tx-summary", api::TxMode::Read, tx_summary);
  add_session_routes(routes);
}

}  // namespace qz::cash
