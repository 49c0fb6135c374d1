#include <ctime>

#include "server/access/members.h"
#include "server/access/permissions.h"
#include "server/api/fields.h"
#include "server/core/api_error.h"
#include "server/core/clock.h"
#include "server/orders/numbers.h"
#include "server/orders/order_money.h"
#include "server/orders/orders.h"
#include "server/query/datetime.h"
#include "server/records/records.h"

namespace qz::orders {

using api::cents;
using api::list_field;
using api::number_field;

using api::text_field;
using nlohmann::json;

namespace {

// Kept by the server alone: a member's write of them is replaced by the server's value.
constexpr const char* kServerFields[] = {
    "created_by", "total_cogs",     "gross_profit",   "profit_margin",
    "is_edited",  "last_edited_at", "last_edited_by", "loyalty_points_earned"};

std::string start_of_local_day() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  local.tm_hour = local.tm_min = local.tm_sec = 0;
  local.tm_isdst = -1;
  return format_datetime(std::chrono::system_clock::from_time_t(std::mktime(&local)));
}

bool needs_number(const json& record) {
  std::string number = text_field(record, "order_number");
  return number.empty() || number == "PENDING";
}

// Cost of goods from the products' cost prices; profit and margin against the total.
void stamp_profit(db::Connection& conn, json& record) {
  double cogs = 0;
  auto st = conn.prepare("SELECT cost_price FROM products WHERE id = ?");
  for (const json& item : list_field(record, "items")) {
    if (!item.is_object()) continue;
    std::string product = text_field(item, "productId");
    if (product.empty()) product = text_field(item, "id");
    if (product.empty()) continue;
    st.reset();
    st.bind(1, product);
    if (st.step()) cogs += number_field(item, "quantity") * st.real(0);
  }
  double total = number_field(record, "total");
  record["total_cogs"] = cents(cogs);
  record["gross_profit"] = cents(total - cogs);
  record["profit_margin"] = total > 0 ? cents((total - cogs) / total * 100) : 0.0;
}

bool has_products(const db::Store& store) { return store.schema()->find("products") != nullptr; }

void refuse_cancel_without_right(db::HookContext& hc, const json& before) {
  if (hc.superuser() || text_field(hc.record, "status") != "cancelled") return;
  if (text_field(before, "status") == "cancelled") return;
  if (access::holds(hc.ctx.conn, hc.auth, "orders.cancel")) return;
  // The held-order recovery cancels what it selects, and nothing else.
  if (before.is_object() && is_held(before) &&
      access::holds(hc.ctx.conn, hc.auth, "orders.recover_held"))
    return;
  // Named like a till right's refusal, so the till words it in the staff's language.
  throw ApiError(403, "Cancelling an order needs the right orders.cancel.",
                 {{"error", "forbidden"}, {"code", "forbidden"}, {"right", "orders.cancel"}});
}

// A refund moves cash, points and stock back; only the refund route, as the server, sets it.
void refuse_refunded_by_hand(db::HookContext& hc, const json& before) {
  if (hc.superuser()) return;
  for (const char* field : {"status", "payment_status"})
    if (text_field(hc.record, field) == "refunded" && text_field(before, field) != "refunded")
      throw access::refused("forbidden", "An order is refunded through the refund only.");
}

// A closed order's lines and money are the sale's record: changing them is an invoice edit.
void refuse_closed_edit_without_right(db::HookContext& hc) {
  if (hc.superuser()) return;
  std::string was = text_field(hc.current, "status");
  if (was != "completed" && was != "cancelled" && was != "refunded") return;
  bool changed = list_field(hc.record, "items") != list_field(hc.current, "items");
  for (const char* field : {"subtotal", "tax", "discount", "discount_value", "total", "tip"})
    changed =
        changed || cents(number_field(hc.record, field)) != cents(number_field(hc.current, field));
  changed =
      changed || text_field(hc.record, "discount_type") != text_field(hc.current, "discount_type");
  if (changed && !access::holds(hc.ctx.conn, hc.auth, "sales.invoices.edit"))
    throw access::refused("forbidden",
                          "Changing a closed order's lines or amounts needs sales.invoices.edit.");
}

void stamp_completed_at(json& record) {
  if (text_field(record, "status") == "completed" && text_field(record, "completed_at").empty())
    record["completed_at"] = now_datetime();
}

bool is_kitchen_state(const std::string& status) {
  for (const char* state :
       {"sent_to_kitchen", "in_preparation", "preparing", "cooking", "ready", "served"})
    if (status == state) return true;
  return false;
}

bool is_closed(const std::string& status) {
  return status == "completed" || status == "cancelled" || status == "refunded";
}

// A member's write carries the moments the board and the reports sort by in the terminal's
// clock; they are the server's: when the order was called, and when it turned completed.
void stamp_server_times(db::HookContext& hc) {
  if (hc.superuser()) return;
  const json none = json::object();
  const json& was = hc.current.is_object() ? hc.current : none;
  std::string called = text_field(was, "queue_called_at");
  std::string sent = text_field(hc.record, "queue_called_at");
  auto a = query::parse_datetime(called);
  auto b = query::parse_datetime(sent);
  // An echo of the stored moment, in whatever form, is no new call.
  bool same = (a && b) ? *a == *b : called == sent;
  if (!same) hc.record["queue_called_at"] = sent.empty() ? "" : now_datetime();
  std::string status = text_field(hc.record, "status");
  if (status == "completed" && text_field(was, "status") != "completed")
    hc.record["completed_at"] = now_datetime();
  else if (hc.current.is_object())
    hc.record["completed_at"] = was.value("completed_at", json(""));
}

// The kitchen's status follows the order's cards only while the order is in the kitchen: a
// terminal rolling up its cards from a stale copy never takes a completed, cancelled or
// refunded order back to the kitchen.
void keep_closed_status(db::HookContext& hc) {
  if (hc.superuser()) return;
  std::string was = text_field(hc.current, "status");
  if (is_closed(was) && is_kitchen_state(text_field(hc.record, "status")))
    hc.record["status"] = was;
}

// The pickup board's writes: handing a ready order over, sending it back to the kitchen, or
// calling it again. Any signed-in member may write orders, so these are held to the counter's
// rights here.
bool is_pickup_write(const json& before, const json& after) {
  std::string was = text_field(before, "status");
  std::string now = text_field(after, "status");
  if (was == "ready" && (now == "completed" || now == "in_preparation")) return true;
  if (after.value("call_count", json()) != before.value("call_count", json())) return true;
  return was == "ready" && now == "ready" &&
         after.value("queue_called_at", json()) != before.value("queue_called_at", json());
}

void refuse_pickup_write_without_right(db::HookContext& hc) {
  if (hc.superuser() || !is_pickup_write(hc.current, hc.record)) return;
  for (const char* right : {"sales.complete_sale", "orders.edit", "kds.manage"})
    if (access::holds(hc.ctx.conn, hc.auth, right)) return;
  throw access::refused("forbidden",
                        "Handing over or calling an order needs sales.complete_sale, "
                        "orders.edit or kds.manage.");
}

void give_queue_number(db::HookContext& hc) {
  if (text_field(hc.record, "queue_number") == "auto")
    hc.record["queue_number"] = next_queue_number(hc.ctx.conn);
}

void before_create(const db::Store& store, db::HookContext& hc) {
  refuse_cancel_without_right(hc, json::object());
  refuse_refunded_by_hand(hc, json::object());
  stamp_server_times(hc);
  stamp_completed_at(hc.record);
  if (!hc.superuser()) {
    for (const char* field : kServerFields) hc.record.erase(field);
    hc.record["created_by"] = text_field(hc.auth, "id");
    hc.record["loyalty_points_earned"] = 0;
    hc.record["is_edited"] = false;
    hc.record["last_edited_at"] = "";
    hc.record["last_edited_by"] = "";
  }
  if (needs_number(hc.record))
    hc.record["order_number"] = allocate_number(
        hc.ctx, store, normalized_source(text_field(hc.record, "source")), today_stamp());
  give_queue_number(hc);
  keep_payment_figures(hc);
  if (has_products(store)) stamp_profit(hc.ctx.conn, hc.record);
}

void before_update(const db::Store& store, db::HookContext& hc) {
  refuse_stale_write(hc);
  keep_payment_figures(hc);
  refuse_cancel_without_right(hc, hc.current);
  refuse_refunded_by_hand(hc, hc.current);
  refuse_closed_edit_without_right(hc);
  refuse_pickup_write_without_right(hc);
  keep_closed_status(hc);
  stamp_server_times(hc);
  stamp_completed_at(hc.record);
  if (!hc.superuser()) {
    // The number is fixed at creation.
    hc.record["order_number"] = hc.current.value("order_number", json(""));
    for (const char* field : kServerFields)
      hc.record[field] = hc.current.contains(field) ? hc.current[field] : json();
    std::string writer = hc.body ? text_field(*hc.body, "updatedBy") : "";
    if (writer.find(":order_edit") != std::string::npos) {
      std::string name = text_field(hc.auth, "name");
      hc.record["is_edited"] = true;
      hc.record["last_edited_at"] = now_datetime();
      hc.record["last_edited_by"] = name.empty() ? writer.substr(0, writer.find(':')) : name;
    }
  }
  give_queue_number(hc);
  if (has_products(store) &&
      (hc.record.value("items", json()) != hc.current.value("items", json()) ||
       hc.record.value("total", json()) != hc.current.value("total", json()) || !hc.superuser()))
    stamp_profit(hc.ctx.conn, hc.record);
}

// A payment's balance: the customer's stored balance just before, plus the amount.
void stamp_payment_balance(const db::Store& store, db::HookContext& hc) {
  double amount = number_field(hc.record, "amount");
  double before = 0;
  std::string customer = text_field(hc.record, "customer_id");
  if (!customer.empty() && store.schema()->find("customers")) {
    auto st = hc.ctx.conn.prepare("SELECT current_balance FROM customers WHERE id = ?");
    st.bind(1, customer);
    if (st.step()) before = st.real(0);
  }
  hc.record["balance"] = cents(before + amount);
}

// A payment is money taken: the payment routes write it as the server with its movement and the
// order's figures, in one transaction.
void refuse_member_payment(db::HookContext& hc) {
  if (hc.superuser()) return;
  throw access::refused("forbidden", "A payment is recorded through the payment routes only.");
}

// Log rows carry the signed-in user, never what the page claims.
void stamp_user(db::HookContext& hc) {
  if (hc.superuser()) return;
  hc.record["user"] = text_field(hc.auth, "id");
  hc.record["user_name"] = text_field(hc.auth, "name");
}

}  // namespace

bool settled_on_account(const json& order) {
  std::string payment = text_field(order, "payment_status");
  if (payment == "paid" || payment == "refunded") return false;
  return order.value("is_term_payment", json(false)) == json(true);
}

void refuse_settled_sale(const json& order) {
  if (!settled_on_account(order)) return;
  throw coded_error(409, "already_settled",
                    "This order is already settled on the customer's account.", "orderId");
}

bool on_account(const json& order) {
  return !text_field(order, "customer_id").empty() &&
         order.value("is_term_payment", json(false)) == json(true);
}

bool is_held(const json& order) {
  std::string status = text_field(order, "status");
  return text_field(order, "payment_status") != "paid" && status != "cancelled" &&
         status != "refunded" && !settled_on_account(order);
}

std::string next_queue_number(db::Connection& conn) {
  auto st = conn.prepare(
      "SELECT MAX(CAST(queue_number AS INTEGER)) FROM orders WHERE created >= ? AND "
      "queue_number GLOB '[0-9]*'");
  st.bind(1, start_of_local_day());
  long long largest = st.step() ? st.integer(0) : 0;
  std::string digits = std::to_string(largest + 1);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return digits;
}

void add_hooks(db::Hooks& hooks) {
  records::set_create_replays("orders");
  hooks.on("orders", db::HookEvent::BeforeCreate,
           [](db::HookContext& hc) { before_create(*hc.store, hc); });
  hooks.on("orders", db::HookEvent::BeforeUpdate,
           [](db::HookContext& hc) { before_update(*hc.store, hc); });
  for (auto event :
       {db::HookEvent::BeforeCreate, db::HookEvent::BeforeUpdate, db::HookEvent::BeforeDelete})
    hooks.on("payments", event, refuse_member_payment);
  hooks.on("payments", db::HookEvent::BeforeCreate,
           [](db::HookContext& hc) { stamp_payment_balance(*hc.store, hc); });
  hooks.on("payments", db::HookEvent::BeforeUpdate, [](db::HookContext& hc) {
    if (!hc.superuser()) hc.record["balance"] = hc.current.value("balance", json(0));
  });
  for (const char* log : {"receipt_prints", "pager_events"})
    hooks.on(log, db::HookEvent::BeforeCreate, stamp_user);
  hooks.on("kiosk_orders", db::HookEvent::BeforeCreate, [](db::HookContext& hc) {
    if (text_field(hc.record, "kiosk_order_number").empty())
      hc.record["kiosk_order_number"] =
          allocate_number(hc.ctx, *hc.store, Source::Kiosk, today_stamp());
  });
}

}  // namespace qz::orders
