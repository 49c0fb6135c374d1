/*
 * Turns cash_transactions rows into a drawer's cash in and cash out: the query narrows them by
 * period and register, then add_to_drawer decides, row by row, whether a movement counts and on
 * which side.
 */
#include "server/cash/drawer.h"

#include "server/cash/ledger.h"

namespace qz::cash {

bool is_cash(const std::string& payment_method) {
  return payment_method.empty() || payment_method == "cash";
}

void add_to_drawer(DrawerCash& drawer, const DrawerRow& row, const std::string& register_id) {
  if (!is_cash(row.payment_method)) return;
  // Handled before the register test below, since a transfer can concern the register as source or
  // as destination: 200 cents from A to B are cash_out for A and cash_in for B.
  if (row.type == kTransfer) {
    if (register_id.empty()) return;
    if (row.register_id == register_id) drawer.cash_out += row.cents;
    if (row.transfer_register_id == register_id) drawer.cash_in += row.cents;
    return;
  }
  if (!register_id.empty() && row.register_id != register_id) return;
  if (row.type == kIn)
    drawer.cash_in += row.cents;
  else
    drawer.cash_out += row.cents;
}

DrawerCash drawer_cash(db::Connection& conn, const std::string& register_id,
                       const std::string& from, const std::string& to) {
  DrawerCash drawer;
  // ROUND comes before CAST because CAST truncates: 0.29 * 100 is 28.999999999999996 as a double
  // and would become 28 cents.
  auto st = conn.prepare(
      "SELECT register_id, transfer_register_id, type, payment_method, "
      "CAST(ROUND(amount * 100) AS INTEGER) FROM cash_transactions "
      "WHERE created >= ?1 AND created <= ?2 AND (?3 = '' OR register_id = ?3 OR "
      "transfer_register_id = ?3)");
  st.bind(1, from).bind(2, to).bind(3, register_id);
  while (st.step())
    add_to_drawer(drawer, {st.text(0), st.text(1), st.text(2), st.text(3), st.integer(4)},
                  register_id);
  return drawer;
}

}  // namespace qz::cash
