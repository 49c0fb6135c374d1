/*
 * Turns order writes into entries of order_audit_logs. The hooks that add_audit_hooks registers
 * fill an AuditEntry from the order and hand it to write_audit, which routes may also call
 * directly. An update is first reduced to the list of its changed fields; the action and the
 * summary follow from that list, and an empty list writes nothing. RouteAudit raises a counter on
 * the current thread, and while it is above zero the create and update hooks stay silent.
 */
#include "server/orders/order_audit.h"

#include <vector>

#include "server/access/members.h"
#include "server/api/fields.h"
#include "server/core/api_error.h"
#include "server/db/store.h"
#include "server/records/records.h"
#include "server/records/server_writes.h"

namespace qz::orders {

using api::cents;
using api::list_field;
using api::number_field;

using api::text_field;
using nlohmann::json;

namespace {

// A count and not a flag, so that scopes can nest: when an inner RouteAudit ends, the outer one
// still holds it above zero. Being per thread, it does not silence writes made on other threads.
thread_local int route_audits = 0;

// This list and kMoneyFields serve both changed_fields and audit_snapshot. A field added here is
// therefore compared on updates and also kept in the snapshots.
constexpr const char* kTextFields[] = {
    "status", "payment_status", "payment_method", "order_type",  "table_name",   "customer_name",
    "note",   "cancel_note",    "table_id",       "customer_id", "discount_type"};
constexpr const char* kMoneyFields[] = {"subtotal", "discount", "discount_value", "tax",
                                        "tip",      "total",    "amount_paid",    "balance"};

bool voided(const std::string& status) { return status == "cancelled" || status == "refunded"; }

// The tip is not part of the total, so it is added. What was paid is not subtracted, so a payment
// alone gives a financial delta of 0.
double owed(const json& order) { return number_field(order, "total") + number_field(order, "tip"); }

// A caller without an id is the server itself. A signed-in caller with no name is shown by email.
std::string actor_name(const json& auth) {
  if (!auth.is_object() || text_field(auth, "id").empty()) return "System";
  std::string name = text_field(auth, "name");
  return name.empty() ? text_field(auth, "email") : name;
}

// Falls back to the record id when the order has no number yet. A number keeps its own "#", so
// 260305#0001 is shown as #260305#0001.
std::string number_label(const json& order) {
  std::string number = text_field(order, "order_number");
  return "#" + (number.empty() ? text_field(order, "id") : number);
}

std::string money_text(double v) {
  char out[32];
  std::snprintf(out, sizeof out, "%.2f", cents(v));
  return out;
}

// Money is compared after rounding to cents, so 10.001 against 10 is no change. The lines are
// compared as list_field reads them, so the same lines held as JSON text or as a list count as
// equal.
std::vector<std::string> changed_fields(const json& before, const json& after) {
  std::vector<std::string> out;
  for (const char* f : kTextFields)
    if (text_field(before, f) != text_field(after, f)) out.push_back(f);
  for (const char* f : kMoneyFields)
    if (cents(number_field(before, f)) != cents(number_field(after, f))) out.push_back(f);
  if (list_field(before, "items") != list_field(after, "items")) out.push_back("items");
  return out;
}

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : ", ") + p;
  return out;
}

// The action an update's changed fields make it.
std::string classify(const std::vector<std::string>& changed, const json& before,
                     const json& after) {
  // The tests below run in order of priority, since one update often changes several fields. An
  // edit of both lines and discount is items_modified, and a cancellation that also sets the total
  // to 0 is order_voided.
  if (changed.empty()) return "";
  auto has = [&](const char* f) {
    for (const auto& c : changed)
      if (c == f) return true;
    return false;
  };
  // Only the step into a void counts. Going from cancelled to refunded falls through to the later
  // tests.
  if (has("status") && voided(text_field(after, "status")) && !voided(text_field(before, "status")))
    return "order_voided";
  if (has("items")) return "items_modified";
  if (has("discount") || has("discount_value") || has("discount_type")) return "discount_changed";
  if (has("table_id") || has("table_name")) return "table_changed";
  return "other";
}

// Takes the action that classify chose and words it with old and new values, such as "Discount
// changed: 0.00 -> 2.00". The "other" action has no wording of its own and lists the changed
// fields.
std::string update_summary(const std::string& action, const json& before, const json& after,
                           const std::vector<std::string>& changed) {
  if (action == "order_voided")
    return "Order " + number_label(after) + " " + text_field(after, "status");
  if (action == "items_modified")
    return "Items modified: " + std::to_string(list_field(before, "items").size()) + " -> " +
           std::to_string(list_field(after, "items").size()) + " line(s), total " +
           money_text(number_field(before, "total")) + " -> " +
           money_text(number_field(after, "total"));
  if (action == "discount_changed")
    return "Discount changed: " + money_text(number_field(before, "discount")) + " -> " +
           money_text(number_field(after, "discount"));
  if (action == "table_changed")
    return "Table changed: " + text_field(before, "table_name") + " -> " +
           text_field(after, "table_name");
  return "Order updated: " + join(changed);
}

// The stamp of the write being audited: the body's when the hook has it, else the stored one.
std::string write_stamp(const db::HookContext& hc) {
  // A stamp present in the body wins even when it is blank; the stored one is used only when the
  // body has no such key.
  if (hc.body && hc.body->is_object() && hc.body->contains("updatedBy"))
    return text_field(*hc.body, "updatedBy");
  return text_field(hc.record, "updatedBy");
}

void after_create(db::HookContext& hc) {
  if (RouteAudit::active()) return;
  AuditEntry e;
  e.order_id = text_field(hc.record, "id");
  e.order_number = text_field(hc.record, "order_number");
  e.action_type = "order_created";
  e.summary = "Order " + number_label(hc.record) + " created";
  e.financial_delta = cents(owed(hc.record));
  e.snapshot = audit_snapshot(hc.record);
  e.terminal = terminal_of(write_stamp(hc));
  write_audit(hc.ctx, *hc.store, hc.auth, std::move(e));
}

void after_update(db::HookContext& hc) {
  if (RouteAudit::active()) return;
  // hc.current is the order before the write and hc.record the order after it.
  auto changed = changed_fields(hc.current, hc.record);
  std::string action = classify(changed, hc.current, hc.record);
  if (action.empty()) return;
  AuditEntry e;
  e.order_id = text_field(hc.record, "id");
  e.order_number = text_field(hc.record, "order_number");
  e.action_type = action;
  e.summary = update_summary(action, hc.current, hc.record, changed);
  // A voided order is worth 0 whatever total it still carries. Voiding one with total 10 and tip 2
  // gives a delta of -12.00.
  double after = action == "order_voided" ? 0 : owed(hc.record);
  e.financial_delta = cents(after - owed(hc.current));
  e.before = audit_snapshot(hc.current);
  e.snapshot = audit_snapshot(hc.record);
  e.terminal = terminal_of(write_stamp(hc));
  write_audit(hc.ctx, *hc.store, hc.auth, std::move(e));
}

// Runs before the delete, while the order can still be read, and keeps it in `before` with no
// `snapshot`. An order already voided gives 0, since its worth was taken off when it was voided.
void before_delete(db::HookContext& hc) {
  AuditEntry e;
  e.order_id = text_field(hc.record, "id");
  e.order_number = text_field(hc.record, "order_number");
  e.action_type = "other";
  e.summary = "Order deleted";
  e.financial_delta = voided(text_field(hc.record, "status")) ? 0 : cents(-owed(hc.record));
  e.before = audit_snapshot(hc.record);
  write_audit(hc.ctx, *hc.store, hc.auth, std::move(e));
}

}  // namespace

// Sets every listed key even when the order lacks the field, so all snapshots have the same shape
// and can be compared key by key.
json audit_snapshot(const json& order) {
  json out = json::object();
  for (const char* f : kTextFields) out[f] = text_field(order, f);
  for (const char* f : kMoneyFields) out[f] = cents(number_field(order, f));
  out["items"] = list_field(order, "items");
  out["order_number"] = text_field(order, "order_number");
  return out;
}

std::string write_audit(db::WriteContext& ctx, const db::Store& store, const json& auth,
                        AuditEntry entry) {
  auto s = store.schema();
  const schema::Collection* logs = s->find("order_audit_logs");
  // Without the trail's collection nothing is written and the id is empty; the order write itself
  // goes on.
  if (!logs) return "";
  json fields = {{"order_id", entry.order_id},
                 {"order_number", entry.order_number},
                 {"action_type", entry.action_type},
                 {"actor_id", auth.is_object() ? text_field(auth, "id") : ""},
                 {"actor_name", actor_name(auth)},
                 {"terminal", entry.terminal},
                 {"summary", entry.summary.substr(0, 2000)},
                 {"financial_delta", cents(entry.financial_delta)},
                 {"before", std::move(entry.before)},
                 {"snapshot", std::move(entry.snapshot)},
                 {"customer_balance_change", cents(entry.customer_balance_change)},
                 {"payment_before", std::move(entry.payment_before)},
                 {"payment_after", std::move(entry.payment_after)},
                 {"register_changes", std::move(entry.register_changes)},
                 {"metadata", std::move(entry.metadata)}};
  // The trail has no hooks and its order is the one being written: the plain server insert.
  return text_field(records::insert_as_server(ctx, store, *logs, fields), "id");
}

// Constructor and destructor pair one raise with one drop, so the count is restored on an early
// return or an exception as well.
RouteAudit::RouteAudit() { ++route_audits; }
RouteAudit::~RouteAudit() { --route_audits; }
bool RouteAudit::active() { return route_audits > 0; }

std::string terminal_of(const std::string& updated_by) {
  auto first = updated_by.find(':');
  if (first == std::string::npos) return "";
  auto second = updated_by.find(':', first + 1);
  // "name:origin" carries no terminal; "name:clientId:origin" does.
  if (second == std::string::npos) return "";
  // For "Ana:3f2a9c:order_edit" the colons are at 3 and 10, so six characters from position 4 are
  // taken: "3f2a9c".
  return updated_by.substr(first + 1, second - first - 1);
}

// Takes the same two steps as after_update, so it answers the action the hook would record,
// without writing anything.
std::string classify_update(const json& before, const json& after) {
  return classify(changed_fields(before, after), before, after);
}

void add_audit_hooks(db::Hooks& hooks) {
  hooks.on("orders", db::HookEvent::AfterCreate, after_create);
  hooks.on("orders", db::HookEvent::AfterUpdate, after_update);
  hooks.on("orders", db::HookEvent::BeforeDelete, before_delete);
}

}  // namespace qz::orders
