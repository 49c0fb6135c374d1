// What an order has brought in and still owes, the same rules as the pages' order money
// (web/pos/orders/orderMoney.ts): the reports must agree with the till to the cent. One case table
// (web/pos/orders/orderMoney.cases.json) tests both.
#pragma once

#include <algorithm>
#include <string>

namespace qz::reports {

struct MoneyOrder {
  std::string status;
  std::string payment_status;
  std::string payment_method;
  bool is_term_payment = false;
  double total = 0;
  double amount_paid = 0;
};

inline bool is_refunded_or_cancelled(const MoneyOrder& o) {
  return o.status == "cancelled" || o.status == "refunded" || o.payment_status == "refunded";
}

inline double collected(const MoneyOrder& o) {
  if (is_refunded_or_cancelled(o)) return 0;
  if (o.payment_status == "paid") return o.amount_paid != 0 ? o.amount_paid : o.total;
  return std::min(o.amount_paid, o.total);
}

inline double pending(const MoneyOrder& o) {
  if (is_refunded_or_cancelled(o)) return 0;
  return std::max(0.0, o.total - collected(o));
}

inline bool is_term_order(const MoneyOrder& o) {
  return o.is_term_payment || o.payment_method == "term";
}

// Below this an amount is a rounding rest, not money still owed.
inline constexpr double kThreshold = 0.0001;

}  // namespace qz::reports
