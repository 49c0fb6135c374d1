/*
 * Runs around each write of an expense and keeps a cash ledger movement and a history entry in
 * step with it. The before hooks check the amount, put the movement to the cash module's check and
 * stamp the author and edit fields on the record. The after hooks create, update or delete the
 * movement and then write the history. An update compares a snapshot of the old record with one of
 * the new, which decides both whether the movement is rewritten and which fields the history
 * names.
 */
#include <cmath>

#include "server/api/fields.h"
#include "server/cash/cash.h"
#include "server/core/api_error.h"
#include "server/core/clock.h"
#include "server/db/store.h"
#include "server/expenses/expenses.h"
#include "server/records/records.h"

namespace qz::expenses {

namespace {

using api::text_field;
using nlohmann::json;

constexpr const char* kExpenses = "expenses";
constexpr const char* kCategories = "expense_categories";
constexpr const char* kAudit = "expense_audit_logs";
constexpr const char* kMovements = "cash_transactions";
// The fields an expense's history compares, `recipient` being the stored `reference`.
constexpr const char* kCompared[] = {"amount",    "description",    "category",
                                     "source_id", "payment_method", "recipient",
                                     "note",      "status",         "date"};

const schema::Collection& collection(const db::HookContext& hc, const char* name) {
  return records::collection(*hc.store, name);
}

// The signed-in member's name (their e-mail when they have none); empty for a superuser.
std::string actor(const db::HookContext& hc) {
  if (hc.superuser() || !hc.auth.is_object()) return "";
  std::string name = text_field(hc.auth, "name");
  return name.empty() ? text_field(hc.auth, "email") : name;
}

// Throws for an amount that is missing, not a number, not finite, 0, negative or above 1e9; 1e9
// itself passes. The type is tested first because get<double> throws an error of its own on text.
void check_amount(const json& record) {
  auto it = record.find("amount");
  bool valid = it != record.end() && it->is_number() && std::isfinite(it->get<double>()) &&
               it->get<double>() > 0 && it->get<double>() <= 1e9;
  if (!valid)
    throw coded_error(400, "invalid_amount", "The amount must be a number above 0.", "amount");
}

json snapshot(const json& expense) {
  json out = json::object();
  // Every compared field gets a value here, so two snapshots have the same keys and can be
  // compared field by field.
  for (const char* field : kCompared) out[field] = "";
  out["amount"] = expense.value("amount", json(0));
  for (const char* field :
       {"description", "category", "source_id", "payment_method", "note", "date"})
    out[field] = text_field(expense, field);
  out["recipient"] = text_field(expense, "reference");
  // The same constant in every snapshot, so status does not show up as a change.
  out["status"] = "paid";
  return out;
}

// Both arguments must come from snapshot: reading a missing key of a const JSON object with [] has
// no fallback.
std::vector<std::string> changed_fields(const json& before, const json& after) {
  std::vector<std::string> out;
  for (const char* field : kCompared)
    if (before[field] != after[field]) out.push_back(field);
  return out;
}

// The actor is stored by name, so the entry keeps the name as it was at the time. A creation
// passes null as `before` and a deletion passes null as `after`.
void write_audit(db::HookContext& hc, const std::string& expense_id, const std::string& action,
                 const std::string& summary, const json& before, const json& after) {
  auto s = hc.store->schema();
  records::create_record(hc.ctx, *hc.store, *s, collection(hc, kAudit),
                         {{"expense_id", expense_id},
                          {"action_type", action},
                          {"actor_name", actor(hc)},
                          {"summary", summary},
                          {"before", before},
                          {"snapshot", after}},
                         records::server_requester());
}

std::string label(const json& expense) {
  std::string description = text_field(expense, "description");
  return description.empty() ? "Expense" : "Expense \"" + description + "\"";
}

// The ledger shows the category's name, while the expense holds its id. An id that is not found
// gives an empty text, which movement_of replaces with "Expense".
std::string category_name(const db::HookContext& hc, const json& expense) {
  auto category = records::find_record(hc.ctx.conn, collection(hc, kCategories),
                                       text_field(expense, "category"));
  return category ? text_field(*category, "name") : "";
}

// The "expense" movement's values, paid by the expense's method (cash when it names none), so
// the drawer counts only what left it in cash; `stamp` marks an edit.
json movement_of(const db::HookContext& hc, const json& expense, const std::string& stamp) {
  std::string category = category_name(hc, expense);
  std::string method = text_field(expense, "payment_method");
  std::string description = "Expense: " + text_field(expense, "description");
  if (!stamp.empty()) description += "  [UPDATED ON: " + stamp + "]";
  return {{"register_id", text_field(expense, "source_id")},
          {"type", "decaissement"},
          {"operation_type", "expense"},
          {"amount", expense.value("amount", json(0))},
          {"description", description},
          {"category", category.empty() ? "Expense" : category},
          {"related_expense_id", text_field(expense, "id")},
          {"payment_method", method.empty() ? "cash" : method},
          {"is_system_generated", false}};
}

// Found by the expense's id on the server, however many movements came after it.
std::vector<std::string> movements_of(const db::HookContext& hc, const std::string& expense_id) {
  auto st = hc.ctx.conn.prepare(
      "SELECT id FROM cash_transactions WHERE related_expense_id = ? ORDER BY created, id");
  st.bind(1, expense_id);
  std::vector<std::string> ids;
  while (st.step()) ids.push_back(st.text(0));
  return ids;
}

// Turns "YYYY-MM-DD HH:MM:SS" into "YYYY-MM-DDTHH:MM:SS" by replacing the blank at position 10; a
// text of another shape is returned unchanged.
std::string iso_now() {
  std::string now = now_datetime();
  if (now.size() > 10 && now[10] == ' ') now[10] = 'T';
  return now;
}

// --- hooks ---

// An expense paid in cash beyond what its register holds is asked about first, as a cash-out is.
void confirm_register(const db::HookContext& hc, const json& before, const json& after) {
  if (hc.superuser()) return;
  // A new expense has no earlier movement, so null goes in its place; an edit passes the old
  // movement along with the new one.
  cash::confirm_below_zero(hc, before.is_object() ? movement_of(hc, before, "") : json(nullptr),
                           movement_of(hc, after, ""));
}

void before_create(db::HookContext& hc) {
  check_amount(hc.record);
  confirm_register(hc, nullptr, hc.record);
  // Overwrites whatever edit marks the request carried.
  hc.record["is_edited"] = false;
  hc.record["last_edited_at"] = "";
  // The author is whoever signed in, whatever the page sent.
  if (std::string name = actor(hc); !name.empty() || !hc.superuser()) {
    hc.record["created_by"] = name;
    hc.record["last_edited_by"] = "";
  }
}

void after_create(db::HookContext& hc) {
  auto s = hc.store->schema();
  json movement = movement_of(hc, hc.record, "");
  // movement_of leaves the author out because it also builds the values for edits; the code that
  // creates a movement adds it.
  movement["created_by"] = text_field(hc.record, "created_by");
  records::create_record(hc.ctx, *hc.store, *s, collection(hc, kMovements), movement,
                         records::server_requester());
  write_audit(hc, text_field(hc.record, "id"), "expense_created", label(hc.record) + " created",
              nullptr, snapshot(hc.record));
}

void before_update(db::HookContext& hc) {
  check_amount(hc.record);
  confirm_register(hc, hc.current, hc.record);
  hc.record["is_edited"] = true;
  hc.record["last_edited_at"] = now_datetime();
  // Skipped only for a superuser, whose name from actor is empty, so the author fields it sends
  // stay. A member with neither name nor e-mail is still stamped, with an empty text.
  if (std::string name = actor(hc); !name.empty() || !hc.superuser()) {
    // The first author is read from the stored record, so an edit cannot put another name there.
    // An expense that had no author takes the editor's.
    std::string first = text_field(hc.current, "created_by");
    hc.record["created_by"] = first.empty() ? name : first;
    hc.record["last_edited_by"] = name;
  }
}

void after_update(db::HookContext& hc) {
  auto s = hc.store->schema();
  // hc.current is the expense before the update and hc.record the expense after it.
  const json before = snapshot(hc.current), after = snapshot(hc.record);
  auto changes = changed_fields(before, after);
  std::string id = text_field(hc.record, "id");

  // The ledger moves the registers: off the old one, onto the new one.
  bool moved = false;
  // Only fields that the movement shows count here: a changed note goes into the history but does
  // not rewrite an existing movement.
  for (const char* field : {"amount", "source_id", "description", "category", "payment_method"})
    moved = moved || before[field] != after[field];
  auto existing = movements_of(hc, id);
  const auto& ledger = collection(hc, kMovements);
  // An expense without a movement gets one on its next update, even when none of these fields
  // changed; its description carries the edit stamp.
  if (existing.empty()) {
    json movement = movement_of(hc, hc.record, iso_now());
    movement["created_by"] = text_field(hc.record, "created_by");
    records::create_record(hc.ctx, *hc.store, *s, ledger, movement, records::server_requester());
  } else if (moved) {
    // The ids come ordered by creation, so front() is the first movement written for this expense.
    records::update_record(hc.ctx, *hc.store, *s, ledger, existing.front(),
                           movement_of(hc, hc.record, iso_now()), records::server_requester());
  }

  std::string old_receipt = text_field(hc.current, "receipt");
  std::string new_receipt = text_field(hc.record, "receipt");
  // An update writes at most one history entry. The receipt is looked at only when no compared
  // field changed, and an update that changes neither leaves no entry.
  if (!changes.empty()) {
    std::string list;
    for (const auto& f : changes) list += (list.empty() ? "" : ", ") + f;
    write_audit(hc, id, "expense_edited", label(hc.record) + " edited: " + list, before, after);
  } else if (old_receipt != new_receipt) {
    // The empty side tells the case: no old receipt means added, no new one means removed, and two
    // different ones mean replaced.
    std::string action = old_receipt.empty()   ? "receipt_added"
                         : new_receipt.empty() ? "receipt_removed"
                                               : "receipt_replaced";
    std::string what = old_receipt.empty()   ? " added"
                       : new_receipt.empty() ? " removed"
                                             : " replaced";
    write_audit(hc, id, action, "Receipt" + what, before, after);
  }
}

void after_delete(db::HookContext& hc) {
  auto s = hc.store->schema();
  std::string id = text_field(hc.record, "id");
  // Removes every movement linked to the expense, not just the first. The ids are collected before
  // the loop starts, so no query is being read while rows are deleted.
  for (const auto& movement : movements_of(hc, id))
    records::delete_record(hc.ctx, *hc.store, *s, collection(hc, kMovements), movement,
                           records::server_requester());
  write_audit(hc, id, "expense_deleted", label(hc.record) + " deleted", snapshot(hc.record),
              nullptr);
}

}  // namespace

void add_hooks(db::Hooks& hooks) {
  using db::HookEvent;
  hooks.on(kExpenses, HookEvent::BeforeCreate, before_create);
  hooks.on(kExpenses, HookEvent::AfterCreate, after_create);
  hooks.on(kExpenses, HookEvent::BeforeUpdate, before_update);
  hooks.on(kExpenses, HookEvent::AfterUpdate, after_update);
  hooks.on(kExpenses, HookEvent::AfterDelete, after_delete);
}

}  // namespace qz::expenses
