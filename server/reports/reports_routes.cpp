/*
 * Answers the requests for the sales report, the owner's figures and a new closure, and keeps
 * saved closures from being updated. Each handler checks the caller's rights, then reads the body
 * into a query and hands it to the code that computes the figures. A closure takes its figures
 * from the same computation as the sales report; from the body come the filters and the cash
 * amounts. The remaining functions register the handlers, the hooks and the collection reset by a
 * new exercise.
 */
#include "server/access/route_rights.h"
#include "server/api/fields.h"
#include "server/api/route_answers.h"
#include "server/records/records.h"
#include "server/reports/owner_analytics.h"
#include "server/reports/reports.h"
#include "server/reports/sales_figures.h"
#include "server/reports/shift_z.h"

namespace qz::reports {

namespace {

using access::may;
using api::RouteContext;
using http::Response;

constexpr const char* kSnapshots = "zreport_snapshots";

Response sales(RouteContext& rc) {
  if (!may(rc, "reports.z_report.view"))
    return api::refusal(403, "forbidden", "The sales report needs reports.z_report.view.");
  return Response::json(200, sales_figures(rc.conn, rc.store, read_sales_query(rc.body)));
}

Response owner(RouteContext& rc) {
  if (!may(rc, "analytics.owner.view") && !may(rc, "dashboard.view") &&
      !may(rc, "reports.z_report.view"))
    return api::refusal(403, "forbidden",
                        "Owner analytics need analytics.owner.view, dashboard.view or "
                        "reports.z_report.view.");
  return Response::json(200, owner_analytics(rc.conn, rc.store, read_owner_query(rc.body)));
}

// Counted cash as typed: a number or a numeric text; blank counts 0.
long long cash_input(const json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return 0;
  if (it->is_number()) return to_cents(it->get<double>());
  if (it->is_string()) {
    const std::string& text = it->get_ref<const std::string&>();
    if (text.find_first_not_of(" \t") == std::string::npos) return 0;
    // "12.50" gives 1250 cents. A text without a leading number or too large for a double throws,
    // and an infinity fails the finite test; both end in the same 400 as a value of the wrong
    // type.
    try {
      std::size_t used = 0;
      double v = std::stod(text, &used);
      if (std::isfinite(v)) return to_cents(v);
    } catch (...) {
    }
  }
  throw coded_error(400, "invalid_request", std::string(key) + " must be a number.", key);
}

std::string member_name(const json& auth) {
  // The first of the three that is not empty names the member; with none the closure is stored
  // with an empty `created_by`.
  for (const char* key : {"name", "username", "email"})
    if (auto v = api::text_field(auth, key); !v.empty()) return v;
  return "";
}

// The figures are computed first, because the float they contain decides both the default opening
// cash and whether the caller needs the extra right. Only then is the record built and saved.
Response save_closure(RouteContext& rc) {
  if (!may(rc, "reports.z_report.closures.manage"))
    return api::refusal(403, "forbidden",
                        "Saving a closure needs reports.z_report.closures.manage.");
  SalesQuery q = read_sales_query(rc.body);
  // A closure stores neither the trend nor the order and expense lines, so the figures are
  // computed without them even if the body asks.
  q.buckets.clear();
  q.lines = false;
  long long closing = cash_input(rc.body, "closingCash");
  json f = sales_figures(rc.conn, rc.store, q);
  // The opening cash is the float the range's shifts opened with unless one who may edit it
  // types another.
  long long float_cents = to_cents(f["openingFloat"].get<double>());
  auto typed = rc.body.find("openingCash");
  // A missing or null member means the shifts' float. A blank text does not: it is read as 0 and
  // so counts as another value unless the float is 0 too.
  long long opening = typed != rc.body.end() && !typed->is_null()
                          ? cash_input(rc.body, "openingCash")
                          : float_cents;
  // Compared in whole cents, so typing the float itself, as 100 or as "100.00", needs no further
  // right.
  if (opening != float_cents && !may(rc, "cash.opening_balance.edit"))
    return api::refusal(403, "forbidden",
                        "An opening cash other than the shifts' float needs "
                        "cash.opening_balance.edit.");
  // The drawer holds the cash only: card and app takings are stored beside it.
  long long expected = opening + to_cents(f["drawer"]["net"].get<double>());
  json methods = json::array();
  for (const auto& m : q.methods) methods.push_back(m);
  // With an opening of 100.00 and a drawer net of 250.00, 350.00 is expected; counting 340.00
  // gives a difference of -10.00. A negative difference is therefore cash missing, a positive one
  // cash too many.
  json body = {
      {"report_from", q.range.from},
      {"report_to", q.range.to},
      {"register_id", q.register_id},
      {"register_name", f["registerName"]},
      {"user_name", q.user_name},
      {"methods", methods},
      {"opening_cash", from_cents(opening)},
      {"closing_cash", from_cents(closing)},
      {"gross_sales", f["day"]["grossSales"]},
      {"refunds", f["refunds"]},
      {"net_sales", f["netSales"]},
      {"total_encaissement", f["totalEncaissement"]},
      {"total_decaissement", f["totalDecaissement"]},
      {"supplier_payments", f["cashOut"]["supplierPayments"]},
      {"expenses", f["totalExpenses"]},
      {"other_decaissement", f["cashOut"]["other"]},
      {"total_waste", f["waste"]},
      {"expected_cash", from_cents(expected)},
      {"net_total", from_cents(expected)},
      {"difference", from_cents(closing - expected)},
      {"total_transactions", f["totalTransactions"]},
      {"pending_total", f["pendingAmount"]},
      {"pending_orders", f["pendingOrders"]},
      {"partial_orders", f["partialOrders"]},
      {"partial_remaining", f["partialRemaining"]},
      {"outstanding_credit", f["outstandingCredit"]},
      {"drawer_cash_in", f["drawer"]["cashIn"]},
      {"drawer_cash_out", f["drawer"]["cashOut"]},
      {"takings", f["takings"]},
      {"figures", f["day"]},
      {"created_by", member_name(rc.auth)},
  };
  auto s = rc.store.schema();
  // The record is created in the server's name, the caller's right having been checked at the top;
  // `created_by` keeps who asked for it.
  auto saved = records::create_record(*rc.write, rc.store, *s, *s->find(kSnapshots), body,
                                      records::server_requester());
  return Response::json(200, saved.record);
}

}  // namespace

// The closure route must stay in Write mode because its handler creates a record through
// `rc.write`. The other two only read.
void add_routes(api::Routes& routes) {
  routes.add("POST", "/api/reports/sales", api::TxMode::Read, sales);
  routes.add("POST", "/api/analytics/owner", api::TxMode::Read, owner);
  routes.add("POST", "/api/reports/closures", api::TxMode::Write, save_closure);
}

void add_hooks(db::Hooks& hooks) {
  add_shift_z_hooks(hooks);
  // A closure is the record of what the figures were; nobody rewrites it, superusers included.
  hooks.on(kSnapshots, db::HookEvent::BeforeUpdate, [](db::HookContext&) {
    // Throwing before the update stops it, so the stored figures stay as they were saved.
    throw coded_error(403, "closure_read_only", "A saved closure cannot be changed.");
  });
}

void add_exercise_steps(exercise::Registry& registry) { registry.reset(kSnapshots); }

}  // namespace qz::reports
