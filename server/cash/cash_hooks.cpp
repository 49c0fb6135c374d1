/*
 * Guards writes to cash registers and cash movements, and keeps each register's figures in step
 * with its movements. Before-hooks check rights, tidy the record and refuse what is not allowed;
 * after-hooks then apply the movement to the registers through move_registers. Both
 * confirm_below_zero and move_registers take their changes from net_moves, given the movement
 * before and after the write, with null for a side that does not exist. Amounts are compared and
 * added as whole cents and turned back into numbers only for storage or an answer.
 */
#include <set>

#include "server/access/permissions.h"
#include "server/cash/cash.h"
#include "server/cash/ledger.h"
#include "server/core/api_error.h"
#include "server/core/clock.h"
#include "server/core/money.h"
#include "server/db/store.h"
#include "server/records/records.h"

namespace qz::cash {

using money::from_cents;
using money::to_cents;

namespace {

constexpr const char* kRegisters = "cash_registers";
constexpr const char* kMovements = "cash_transactions";
constexpr const char* kSystemGenerated =
    "Cannot delete system-generated transactions (sales, refunds)";
constexpr const char* kConfirmed = "negative_confirmed";
// The figures a client may not edit on an existing register; before_register_update compares these
// four.
constexpr const char* kFigures[] = {"initial_balance", "current_balance", "total_in", "total_out"};

std::string text(const json& record, const char* key) {
  auto it = record.find(key);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A missing field, or one that cannot be read as money, counts as 0, so an absent total equals a
// total of 0 in the checks below.
int64_t cents(const json& record, const char* key) {
  auto it = record.find(key);
  return it == record.end() ? 0 : to_cents(*it).value_or(0);
}

// Binds a whole amount as an SQL integer and any other as a real, following the kind of number
// from_cents gives.
db::Value sql_number(int64_t amount_cents) {
  json n = from_cents(amount_cents);
  if (n.is_number_integer()) return n.get<int64_t>();
  return n.get<double>();
}

// Whether the request names `field` at all, plainly or as a modifier.
bool sent(const db::HookContext& hc, const std::string& field) {
  // Without a request body nothing counts as sent. The loop also looks for the modifier spellings,
  // such as `total_in+`, which would otherwise slip past a check for the plain name.
  if (!hc.body || !hc.body->is_object()) return false;
  for (const auto& key : {field, field + "+", field + "-", "+" + field})
    if (hc.body->contains(key)) return true;
  return false;
}

// Reports all the refused fields in one answer, each with its own entry, so a form can mark them
// together.
[[noreturn]] void refuse_figures(const std::vector<std::string>& fields) {
  std::string message = "A register's balance and totals change only with its movements.";
  json data = {{"error", "balance_read_only"}, {"code", "balance_read_only"}};
  for (const auto& f : fields) data[f] = field_error("balance_read_only", message);
  throw ApiError(400, message, data);
}

[[noreturn]] void missing_register(const char* field) {
  throw bad_request("Failed to save the record.",
                    {{field, field_error("validation_missing_rel_records",
                                         "Failed to find all relation records with the provided "
                                         "ids.")}});
}

const schema::Collection& registers_of(const db::HookContext& hc) {
  const schema::Collection* c = hc.store->schema()->find(kRegisters);
  if (!c) throw ApiError(500, "The cash registers are missing from the schema.");
  return *c;
}

std::optional<json> find_register(const db::HookContext& hc, const std::string& id) {
  if (id.empty()) return std::nullopt;
  return records::find_record(hc.ctx.conn, registers_of(hc), id);
}

// --- registers ---

void before_register_create(db::HookContext& hc) {
  // With an initial balance of 50, sending a current balance of 50 passes and 60 is refused. A
  // current balance that was not sent is not compared, so a default of 0 in the record does no
  // harm.
  int64_t initial = cents(hc.record, "initial_balance");
  std::vector<std::string> refused;
  // A new register starts at its initial balance; sending that balance is harmless.
  if (sent(hc, "current_balance") && cents(hc.record, "current_balance") != initial)
    refused.push_back("current_balance");
  for (const char* total : {"total_in", "total_out"})
    if (cents(hc.record, total) != 0) refused.push_back(total);
  if (!refused.empty()) refuse_figures(refused);
  // Writes back all four figures, so the register starts with amounts in whole cents and a balance
  // equal to its initial one.
  hc.record["initial_balance"] = from_cents(initial);
  hc.record["current_balance"] = from_cents(initial);
  hc.record["total_in"] = 0;
  hc.record["total_out"] = 0;
}

void before_register_update(db::HookContext& hc) {
  std::vector<std::string> refused;
  // Compares values rather than names, so a client may send the whole register back unchanged.
  // There is no exception for the superuser; move_registers updates the row with SQL on the
  // connection instead.
  for (const char* field : kFigures)
    if (cents(hc.record, field) != cents(hc.current, field)) refused.push_back(field);
  if (!refused.empty()) refuse_figures(refused);
}

void before_register_delete(db::HookContext& hc) {
  // The destination of a transfer is an optional relation, which a delete would quietly empty.
  auto st = hc.ctx.conn.prepare(
      "SELECT 1 FROM cash_transactions WHERE register_id = ?1 OR transfer_register_id = ?1 "
      "LIMIT 1");
  // Both conditions use ?1, so one binding covers the register as source and as destination.
  st.bind(1, text(hc.record, "id"));
  if (st.step()) records::refuse_referenced_delete({kMovements});
}

// --- movements ---

// A member writes only their own cash in, cash out and transfers, with the rights they need;
// sales, refunds, payments and the other movements come from the routes, which write as the
// server in the same transaction as what they mirror.
void require_own_movement(const db::HookContext& hc, const json& movement) {
  // The superuser passes at once. For a member, an empty list of rights means the kind of movement
  // is closed to members altogether; otherwise every right in the list must be held.
  if (hc.superuser()) return;
  std::vector<std::string> rights = member_rights(mirror_of(movement));
  if (rights.empty())
    throw coded_error(403, "forbidden",
                      "This cash movement is written by its sale, refund or payment only.");
  for (const auto& right : rights)
    if (!access::holds(hc.ctx.conn, hc.auth, right))
      throw coded_error(403, "forbidden", "This cash movement needs the right " + right + ".");
}

// Amounts in whole cents, the methods the reports know, the three times alike.
void normalise(json& movement) {
  // An amount that cannot be read as money is left as it came.
  if (auto amount = to_cents(movement.value("amount", json())))
    movement["amount"] = from_cents(*amount);
  static const std::set<std::string> kMethods = {"cash", "card", "ewallet"};
  // An unknown method becomes empty instead of failing the write.
  if (!kMethods.count(text(movement, "payment_method"))) movement["payment_method"] = "";
  // Both copies are overwritten from `created`, so values sent for them have no effect.
  movement["timestamp"] = movement.value("created", json(""));
  movement["createdAt"] = movement.value("created", json(""));
}

// The destination is tied to the type in both directions: a transfer must name one that exists and
// differs from its source, and any other movement must name none.
void check_registers(const db::HookContext& hc, const json& movement) {
  std::string destination = text(movement, "transfer_register_id");
  if (text(movement, "type") != kTransfer) {
    if (!destination.empty())
      throw bad_request(
          "Failed to save the record.",
          {{"transfer_register_id", field_error("validation_not_a_transfer",
                                                "Only a transfer names a destination register.")}});
    return;
  }
  if (destination.empty())
    throw bad_request("Failed to save the record.",
                      {{"transfer_register_id",
                        field_error("validation_required", "A transfer needs its destination.")}});
  if (destination == text(movement, "register_id"))
    throw coded_error(400, "same_register", "The source and destination registers must differ.",
                      "transfer_register_id");
  if (!find_register(hc, destination)) missing_register("transfer_register_id");
}

void check_unique_transfer(const db::HookContext& hc, const json& before, const json& after) {
  std::string id = text(after, "transfer_tx_id");
  // An update that keeps its transfer id skips the search; only a new or changed id can collide.
  if (id.empty() || (before.is_object() && text(before, "transfer_tx_id") == id)) return;
  auto st = hc.ctx.conn.prepare(
      "SELECT 1 FROM cash_transactions WHERE transfer_tx_id = ? AND id != ? LIMIT 1");
  st.bind(1, id);
  // Excludes the movement itself from the search, so it cannot be its own duplicate.
  st.bind(2, text(after, "id"));
  if (st.step())
    throw coded_error(409, "duplicate_transfer", "This transfer is already recorded.",
                      "transfer_tx_id");
}

// The member said yes in this very request: a flag stored from an earlier write does not count.
bool confirmed_negative(const db::HookContext& hc) {
  // Reads the request body and not the record, where an old flag may still be stored. Only true or
  // the text "true" counts.
  if (!hc.body || !hc.body->is_object()) return false;
  json said = hc.body->value(kConfirmed, json(false));
  return said == json(true) || said == json("true");
}
}  // namespace

void confirm_below_zero(const db::HookContext& hc, const json& before, const json& after) {
  if (confirmed_negative(hc)) return;
  // With 30 in the register and a cash-out of 50, the answer carries 30, 50 and -20. The first
  // register that would fall below zero ends the check.
  for (const auto& m : net_moves(before, after)) {
    if (m.balance >= 0) continue;
    auto reg = find_register(hc, m.register_id);
    if (!reg) continue;
    int64_t balance = cents(*reg, "current_balance");
    if (balance + m.balance >= 0) continue;
    json data = {{"error", "register_negative"},
                 {"code", "register_negative"},
                 {"currentBalance", from_cents(balance)},
                 {"amount", from_cents(-m.balance)},
                 {"resultingBalance", from_cents(balance + m.balance)}};
    throw ApiError(409, "This takes the cash register below zero.", std::move(data));
  }
}

namespace {

// Used for updates and deletes ahead of the rights check, so a member gets the `system_generated`
// answer rather than the general refusal.
void refuse_server_only(const db::HookContext& hc, const json& movement) {
  if (!hc.superuser() && server_only(movement))
    throw coded_error(403, "system_generated", kSystemGenerated);
}

// The amount is brought to whole cents before the balance check, so the question is asked about
// the amount that will be stored.
void before_movement_create(db::HookContext& hc) {
  require_own_movement(hc, hc.record);
  normalise(hc.record);
  check_registers(hc, hc.record);
  check_unique_transfer(hc, nullptr, hc.record);
  // A member's own cash-out or transfer may take a drawer below zero, once they have been asked.
  if (!hc.superuser()) confirm_below_zero(hc, nullptr, hc.record);
}

void before_movement_update(db::HookContext& hc) {
  refuse_server_only(hc, hc.current);
  // Rights are needed for the movement as it was and as it will be; otherwise a member could turn
  // a permitted kind into a forbidden one, or the reverse.
  require_own_movement(hc, hc.current);
  require_own_movement(hc, hc.record);
  normalise(hc.record);
  check_registers(hc, hc.record);
  check_unique_transfer(hc, hc.current, hc.record);
  if (!hc.superuser()) confirm_below_zero(hc, hc.current, hc.record);
}

void before_movement_delete(db::HookContext& hc) {
  refuse_server_only(hc, hc.record);
  require_own_movement(hc, hc.record);
}

// Moves the registers in the movement's own transaction; their events follow the commit.
void move_registers(db::HookContext& hc, const json& before, const json& after) {
  // Reads each register afresh and adds the change in cents: a balance of 100.00 with a change of
  // -4000 becomes 60.00. A register that no longer exists is skipped.
  std::string now = now_datetime();
  for (const auto& m : net_moves(before, after)) {
    auto reg = find_register(hc, m.register_id);
    if (!reg) continue;
    int64_t balance = cents(*reg, "current_balance") + m.balance;
    int64_t total_in = cents(*reg, "total_in") + m.total_in;
    int64_t total_out = cents(*reg, "total_out") + m.total_out;
    hc.ctx.conn.run(
        "UPDATE cash_registers SET current_balance = ?, total_in = ?, total_out = ?, updated = ? "
        "WHERE id = ?",
        {sql_number(balance), sql_number(total_in), sql_number(total_out), now, m.register_id});
    (*reg)["current_balance"] = from_cents(balance);
    (*reg)["total_in"] = from_cents(total_in);
    (*reg)["total_out"] = from_cents(total_out);
    (*reg)["updated"] = now;
    // The callback runs after the commit, when this hook's context and `reg` may be gone, so it
    // takes the store pointer and its own copy of the updated register. A write that is rolled
    // back publishes nothing.
    const db::Store* store = hc.store;
    hc.ctx.after_commit([store, changed = *reg] {
      store->publish({"update", kRegisters, changed});
    });
  }
}

}  // namespace

void add_hooks(db::Hooks& hooks) {
  using db::HookEvent;
  hooks.on(kRegisters, HookEvent::BeforeCreate, before_register_create);
  hooks.on(kRegisters, HookEvent::BeforeUpdate, before_register_update);
  hooks.on(kRegisters, HookEvent::BeforeDelete, before_register_delete);
  hooks.on(kMovements, HookEvent::BeforeCreate, before_movement_create);
  hooks.on(kMovements, HookEvent::BeforeUpdate, before_movement_update);
  hooks.on(kMovements, HookEvent::BeforeDelete, before_movement_delete);
  // Registers move only in the after-hooks, so a write refused by a before-hook leaves them
  // untouched. Create passes null as the old state and delete null as the new one, which lets one
  // function serve all three.
  hooks.on(kMovements, HookEvent::AfterCreate,
           [](db::HookContext& hc) { move_registers(hc, nullptr, hc.record); });
  hooks.on(kMovements, HookEvent::AfterUpdate,
           [](db::HookContext& hc) { move_registers(hc, hc.current, hc.record); });
  hooks.on(kMovements, HookEvent::AfterDelete,
           [](db::HookContext& hc) { move_registers(hc, hc.record, nullptr); });
  add_register_visibility();
}

}  // namespace qz::cash
