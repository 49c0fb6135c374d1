// The cash ledger's arithmetic: what a movement does to its registers, in whole cents, and which
// right its edits need. Pure, so the hooks and the summary route share one reading of a movement.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace qz::cash {

using nlohmann::json;

inline constexpr const char* kIn = "encaissement";
inline constexpr const char* kTransfer = "transfert";
// The categories of the movements that square a register with its drawer's count: a shift's
// opening count other than the register's cash with no reason given, and a shift's closing
// count other than its expected cash. The register follows the drawer; a day's expected cash
// leaves them out, so the gap shows in its difference.
inline constexpr const char* kOpeningDifference = "opening_difference";
inline constexpr const char* kClosingDifference = "closing_difference";
// A shift opening's count other than the register's cash, explained: cash taken to or brought
// from the safe, a movement of the day's drawer.
inline constexpr const char* kFromTheSafe = "opening_balance";

// What one movement, or its undoing, does to one register.
struct Move {
  std::string register_id;
  int64_t balance = 0;
  int64_t total_in = 0;
  int64_t total_out = 0;
  bool operator==(const Move&) const = default;
};

// The balance and the totals are the register's cash: they move by the amount of a cash movement
// only (one without a method is cash). In: balance and total in up. Out: balance down, total out
// up. A transfer is out for its source and in for its destination.
std::vector<Move> effects(const json& movement);
// The undoing of `before` followed by `after` (either may be null), summed per register in the
// order the registers first appear; registers left unmoved are dropped.
std::vector<Move> net_moves(const json& before, const json& after);

// A movement of type `type` and kind `kind` (`operation_type`) that takes in a sale's or a
// payment's money, and one that gives a sale's money back.
bool is_taking(const std::string& type, const std::string& kind);
bool is_refund(const std::string& type, const std::string& kind);

// Whether a movement counts as incoming for register `register_id` (the view direction).
bool incoming_for(const std::string& type, const std::string& transfer_register_id,
                  const std::string& register_id);

// What a movement mirrors, which decides who may write it.
enum class Mirror { Transfer, Manual, CustomerPayment, SupplierPayment, Expense, Order };
Mirror mirror_of(const json& movement);
// The rights a member needs to create, edit or delete a movement of their own: a cash in or out
// (`cash.transaction.create`), a transfer (that and `cash.transfer`). Empty for what only the
// server's routes write: sales, refunds, payments, expenses, supplier payments.
std::vector<std::string> member_rights(Mirror mirror);

// Sales and refunds that the system wrote change only on the server; a transfer or a payment the
// system wrote may be edited and deleted by whoever holds the right.
bool server_only(const json& movement);

}  // namespace qz::cash
