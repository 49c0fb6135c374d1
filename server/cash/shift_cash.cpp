/*
 * Sums one register's movements over a time range into two tallies, the drawer's cash and the
 * takings by tender. read_shift runs a single query and passes each row to add_to_shift, then to
 * add_to_takings. Both sort it with is_taking and is_refund on the same type and kind, so sales
 * and refunds split alike in the two tallies.
 */
#include "server/cash/shift_cash.h"

#include "server/cash/ledger.h"
#include "server/core/money.h"

namespace qz::cash {

using money::to_cents;

void add_to_shift(ShiftCash& shift, const DrawerRow& row, const std::string& kind,
                  const std::string& register_id) {
  // Starts from zero for each row, so `moved` holds this movement's effect alone; a card sale
  // leaves it at zero and adds nothing below.
  DrawerCash moved;
  add_to_drawer(moved, row, register_id);
  if (is_taking(row.type, kind))
    shift.sales += moved.cash_in;
  else
    shift.cash_in += moved.cash_in;
  if (is_refund(row.type, kind))
    shift.refunds += moved.cash_out;
  else
    shift.cash_out += moved.cash_out;
}

void add_to_takings(ShiftTakings& takings, const DrawerRow& row, const std::string& kind,
                    const std::string& order_id, const std::string& register_id) {
  // A transfer arriving from another register carries that register's id here, so it stops at this
  // line although add_to_shift counts it as cash in.
  if (row.register_id != register_id) return;
  if (is_taking(row.type, kind)) {
    if (is_cash(row.payment_method))
      takings.cash += row.cents;
    else if (row.payment_method == "card")
      takings.card += row.cents;
    else
      takings.other += row.cents;
    if (!order_id.empty()) takings.orders.insert(order_id);
  } else if (is_refund(row.type, kind)) {
    takings.refunds += row.cents;
  }
}

Shift read_shift(db::Connection& conn, const std::string& register_id,
                 const std::string& opening_movement_id, int64_t opening_cents,
                 const std::string& from, const std::string& to) {
  Shift shift;
  shift.cash.opening = opening_cents;
  // The opening movement is left out because the counted float already includes it.
  auto st = conn.prepare(
      "SELECT register_id, transfer_register_id, type, payment_method, operation_type, amount, "
      "related_order_id FROM cash_transactions WHERE (register_id = ?1 OR "
      "transfer_register_id = ?1) AND created >= ?2 AND created <= ?3 AND id != ?4");
  st.bind(1, register_id);
  st.bind(2, from);
  st.bind(3, to);
  st.bind(4, opening_movement_id);
  while (st.step()) {
    // SQLite may hand the amount back as an integer or a real; one that to_cents cannot convert
    // counts as 0.
    json amount = st.column_type(5) == SQLITE_INTEGER ? json(st.integer(5)) : json(st.real(5));
    DrawerRow row{st.text(0), st.text(1), st.text(2), st.text(3), to_cents(amount).value_or(0)};
    std::string kind = st.text(4);
    add_to_shift(shift.cash, row, kind, register_id);
    add_to_takings(shift.takings, row, kind, st.text(6), register_id);
  }
  return shift;
}

}  // namespace qz::cash
