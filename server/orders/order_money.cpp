#include "server/orders/order_money.h"

#include <algorithm>

#include "server/access/route_writes.h"
#include "server/api/fields.h"
#include "server/cash/tenders.h"
#include "server/core/api_error.h"
#include "server/core/money.h"
#include "server/db/store.h"
#include "server/orders/orders.h"
#include "server/query/datetime.h"

namespace qz::orders {

namespace {

using api::text_field;
using nlohmann::json;

constexpr const char* kStale = "This order was changed on another terminal; reload it.";

int64_t money(const json& record, const char* key) {
  auto it = record.find(key);
  return it == record.end() ? 0 : money::to_cents(*it).value_or(0);
}

bool flag(const json& record, const char* key) { return record.value(key, json(false)) == true; }

// Dates compare as instants at the stored precision (the millisecond), whatever their form:
// "YYYY-MM-DD HH:MM:SS.mmmZ", the "T" form, a bare date. Empty and unreadable text compare as
// themselves.
bool same_instant(const std::string& a, const std::string& b) {
  auto x = query::parse_datetime(a);
  auto y = query::parse_datetime(b);
  if (x && y) return *x == *y;
  return !x && !y && a == b;
}

[[noreturn]] void refuse(const char* field) {
  throw coded_error(403, "forbidden",
                    std::string("An order's ") + field + " changes only through a payment.", field);
}

bool unpaid_status(const std::string& status) { return status.empty() || status == "unpaid"; }

// An online order as its queue row holds it: whether there is one, and whether the guest paid
// on the online-ordering service.
struct Online {
  bool queued = false;
  bool paid = false;
};

Online online_order(const db::HookContext& hc) {
  std::string cloud_id = text_field(hc.record, "cloud_order_id");
  if (cloud_id.empty() || !hc.store->schema()->find("cloud_orders")) return {};
  auto st = hc.ctx.conn.prepare(
      "SELECT json_extract(payload, '$.payment_status') FROM cloud_orders WHERE cloud_id = ? "
      "LIMIT 1");
  st.bind(1, cloud_id);
  if (!st.step()) return {};
  return {true, st.text(0) == "paid"};
}

int64_t derived_balance(const json& order) {
  return money(order, "total") + money(order, "tip") - money(order, "amount_paid");
}

// The rest of a term sale sits on its customer.
bool rest_on_account(const json& order) { return on_account(order) && derived_balance(order) > 0; }

// The pages send the balance they computed, clipped at zero, or the mapping's 0 on create.
bool acceptable_balance(int64_t sent, int64_t derived, int64_t stored) {
  return sent == derived || sent == std::max<int64_t>(0, derived) || sent == stored;
}

void keep_on_create(db::HookContext& hc) {
  Online online = online_order(hc);
  if (money(hc.record, "amount_paid") != 0) refuse("amount_paid");
  std::string status = text_field(hc.record, "payment_status");
  if (!unpaid_status(status) && !(online.paid && status == "paid")) refuse("payment_status");
  // An online order keeps the method its guest chose, paid or to pay on delivery.
  if (!text_field(hc.record, "payment_method").empty() && !online.queued) refuse("payment_method");
  if (flag(hc.record, "is_term_payment")) refuse("is_term_payment");
  if (!text_field(hc.record, "register_id").empty()) refuse("register_id");
  if (!text_field(hc.record, "due_date").empty()) refuse("due_date");
  int64_t derived = online.paid && status == "paid" ? 0 : derived_balance(hc.record);
  if (!acceptable_balance(money(hc.record, "balance"), derived, 0)) refuse("balance");
  hc.record["balance"] = money::from_cents(derived);
}

void keep_on_update(db::HookContext& hc) {
  const json& was = hc.current;
  json& now = hc.record;
  for (const char* field : {"amount_paid"})
    if (money(now, field) != money(was, field)) refuse(field);
  // The same value sent back (the till's echo of a payment) is no change; an order stored
  // without a payment status is unpaid.
  auto payment_status = [](const json& order) {
    std::string status = text_field(order, "payment_status");
    return status.empty() ? std::string("unpaid") : status;
  };
  bool moved = money(now, "total") != money(was, "total") || money(now, "tip") != money(was, "tip");
  bool anything_paid =
      money(was, "amount_paid") != 0 || !unpaid_status(text_field(was, "payment_status"));
  // A paid order raised owes again, a part-paid one lowered may be paid: the status follows
  // what was paid against the new figures, whatever the page sent for it.
  bool follows = moved && anything_paid && payment_status(was) != "refunded";
  if (!follows && payment_status(now) != payment_status(was)) refuse("payment_status");
  if (text_field(now, "payment_method") != text_field(was, "payment_method"))
    refuse("payment_method");
  if (!same_instant(text_field(now, "due_date"), text_field(was, "due_date"))) refuse("due_date");
  if (flag(now, "is_term_payment") != flag(was, "is_term_payment")) refuse("is_term_payment");
  if (text_field(now, "register_id") != text_field(was, "register_id")) refuse("register_id");
  if (anything_paid && money(now, "tip") != money(was, "tip")) refuse("tip");
  if (text_field(now, "customer_id") != text_field(was, "customer_id") && rest_on_account(was))
    refuse("customer_id");
  // An edit moves what is owed, never the register: a paid order edited owes more, or is owed.
  int64_t stored = money(was, "balance");
  int64_t derived = moved ? derived_balance(now) : stored;
  if (!acceptable_balance(money(now, "balance"), derived_balance(now), stored)) refuse("balance");
  now["balance"] = money::from_cents(derived);
  if (follows)
    now["payment_status"] =
        cash::payment_status(money(was, "amount_paid"), money(now, "total") + money(now, "tip"));
}

}  // namespace

void refuse_stale_write(const db::HookContext& hc) {
  if (!hc.body || !hc.body->is_object()) return;
  auto it = hc.body->find("if_updated");
  if (it == hc.body->end() || it->is_null()) return;
  std::string read = it->is_string() ? it->get<std::string>() : "";
  if (read.empty() || !same_instant(read, text_field(hc.current, "updated")))
    throw coded_error(409, "order_changed", kStale);
}

void keep_payment_figures(db::HookContext& hc) {
  if (hc.superuser() || access::inside_payment_route()) return;
  if (hc.current.is_object())
    keep_on_update(hc);
  else
    keep_on_create(hc);
}

}  // namespace qz::orders
