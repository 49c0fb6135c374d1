#include "server/cash/shift_cash.h"

#include "server/cash/ledger.h"

namespace qz::cash {

namespace {

bool is_cash(const std::string& method) { return method.empty() || method == "cash"; }

}  // namespace

void add_to_shift(ShiftCash& shift, const std::string& type, const std::string& kind,
                  const std::string& method, int64_t cents) {
  bool in = type == kIn;
  if (kind == "manual_in" && in)
    shift.cash_in += cents;
  else if (kind == "manual_out" && !in && type != kTransfer)
    shift.cash_out += cents;
  else if (!is_cash(method))
    return;
  else if (in && (kind == "sale" || kind == "payment"))
    shift.sales += cents;
  else if (!in && kind == "refund")
    shift.refunds += cents;
}

ShiftCash shift_cash(db::Connection& conn, const std::string& register_id,
                     const std::string& opening_movement_id, int64_t opening_cents,
                     const std::string& from, const std::string& to) {
  ShiftCash shift;
  shift.opening = opening_cents;
  // A transfer's destination sees it too, but a transfer is not the shift's: only the movements
  // written on the register itself count.
  auto st = conn.prepare(
      "SELECT type, operation_type, payment_method, amount FROM cash_transactions "
      "WHERE register_id = ?1 AND created >= ?2 AND created <= ?3 AND id != ?4");
  st.bind(1, register_id);
  st.bind(2, from);
  st.bind(3, to);
  st.bind(4, opening_movement_id);
  while (st.step()) {
    json amount = st.column_type(3) == SQLITE_INTEGER ? json(st.integer(3)) : json(st.real(3));
    add_to_shift(shift, st.text(0), st.text(1), st.text(2), to_cents(amount).value_or(0));
  }
  return shift;
}

}  // namespace qz::cash
