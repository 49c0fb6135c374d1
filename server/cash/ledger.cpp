/*
 * Reads a movement's JSON and works out what it does to register balances and who may write it.
 * effects gives the change made by one movement; net_moves takes the old version's effects away
 * and adds the new one's, so a create, an edit and a delete share one path. mirror_of sorts a
 * movement into a Mirror, which member_rights turns into rights. Nothing here touches the database
 * or keeps state between calls.
 */
#include "server/cash/ledger.h"

#include <algorithm>

#include "server/cash/drawer.h"
#include "server/core/money.h"

namespace qz::cash {

using money::to_cents;

namespace {

// Missing, null and non-string values read as an empty string, so callers compare without testing
// the type first.
std::string text(const json& record, const char* key) {
  auto it = record.find(key);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool is_transfer_kind(const std::string& kind) {
  return kind == "transfer_in" || kind == "transfer_out" || kind == "transfer";
}

}  // namespace

std::vector<Move> effects(const json& movement) {
  if (!movement.is_object()) return {};
  // An amount that gives no cents counts as 0; the movement still yields its Move, with zero
  // figures.
  int64_t amount = to_cents(movement.value("amount", json())).value_or(0);
  std::string type = text(movement, "type");
  std::string source = text(movement, "register_id");
  if (type == kTransfer) {
    std::string destination = text(movement, "transfer_register_id");
    return {{source, -amount, 0, amount}, {destination, amount, amount, 0}};
  }
  // The balance and its totals are the drawer's cash: card and app money never passes through
  // the drawer, so it moves neither, and total in less total out is what the balance moved by.
  int64_t cash = is_cash(text(movement, "payment_method")) ? amount : 0;
  if (type == kIn) return {{source, cash, cash, 0}};
  return {{source, -cash, 0, cash}};
}

std::vector<Move> net_moves(const json& before, const json& after) {
  std::vector<Move> out;
  auto add = [&out](const Move& m, int sign) {
    if (m.register_id.empty()) return;
    auto it = std::find_if(out.begin(), out.end(),
                           [&](const Move& o) { return o.register_id == m.register_id; });
    // insert may move the vector's storage, so the iterator is taken from its result. The new
    // entry starts at zero.
    if (it == out.end()) it = out.insert(out.end(), Move{m.register_id});
    it->balance += sign * m.balance;
    it->total_in += sign * m.total_in;
    it->total_out += sign * m.total_out;
  };
  // An expense edited from 40 to 55: the old effect {-4000, 0, 4000} is subtracted and the new
  // {-5500, 0, 5500} added, which leaves {-1500, 0, 1500}.
  for (const auto& m : effects(before)) add(m, -1);
  for (const auto& m : effects(after)) add(m, 1);
  std::erase_if(out, [](const Move& m) { return !m.balance && !m.total_in && !m.total_out; });
  return out;
}

bool is_taking(const std::string& type, const std::string& kind) {
  return type == kIn && (kind == "sale" || kind == "payment");
}

bool is_refund(const std::string& type, const std::string& kind) {
  return type != kIn && kind == "refund";
}

bool incoming_for(const std::string& type, const std::string& transfer_register_id,
                  const std::string& register_id) {
  return type == kIn || (type == kTransfer && transfer_register_id == register_id);
}

// The order of the tests decides: a payment that carries a related_expense_id is an Expense, and
// related_payment_id counts only once the tests above it have failed. What matches nothing is an
// Order, for which member_rights gives no right.
Mirror mirror_of(const json& movement) {
  std::string kind = text(movement, "operation_type");
  if (text(movement, "type") == kTransfer || is_transfer_kind(kind)) return Mirror::Transfer;
  if (kind == "manual_in" || kind == "manual_out") return Mirror::Manual;
  if (kind == "expense" || !text(movement, "related_expense_id").empty()) return Mirror::Expense;
  if (kind == "payment") {
    std::string category = text(movement, "category");
    if (category == "supplier_payment" || category == "supplier_payment_reversal")
      return Mirror::SupplierPayment;
    return Mirror::CustomerPayment;
  }
  if (!text(movement, "related_payment_id").empty()) return Mirror::CustomerPayment;
  return Mirror::Order;
}

std::vector<std::string> member_rights(Mirror mirror) {
  if (mirror == Mirror::Transfer) return {"cash.transaction.create", "cash.transfer"};
  if (mirror == Mirror::Manual) return {"cash.transaction.create"};
  return {};
}

bool server_only(const json& movement) {
  // Only a boolean true counts; a missing flag, or one stored as a number, reads as not written by
  // the system.
  auto flag = movement.find("is_system_generated");
  if (flag == movement.end() || !flag->is_boolean() || !flag->get<bool>()) return false;
  std::string kind = text(movement, "operation_type");
  return !is_transfer_kind(kind) && kind != "payment";
}

}  // namespace qz::cash
