/*
 * Turns a range's order rows and cash rows into one set of figures, added up as whole cents. The
 * takings are first summed per order, and from them each order gets the share, 0 to 1, that the
 * filters keep. The pass over the orders scales the sales figures by that share and indexes the
 * orders by id. The pass over the cash rows comes second, because its user filter looks up who
 * served a row's order in that index; it fills the payments received, the refunds and the drawer.
 * Amounts become money again when the JSON is built.
 */
#include "server/reports/day_figures.h"

#include <algorithm>
#include <unordered_map>

#include "server/cash/drawer.h"
#include "server/cash/ledger.h"

namespace qz::reports {

namespace {

// A row stored without a method is taken as cash, so it lands under the same key as the cash rows.
std::string method_of(const CashRow& row) {
  return row.payment_method.empty() ? "cash" : row.payment_method;
}

// A sale's tender or a payment toward an order or an account: money the restaurant took.
bool is_taking(const CashRow& row) { return cash::is_taking(row.type, row.operation_type); }

bool is_refund(const CashRow& row) { return cash::is_refund(row.type, row.operation_type); }

bool on_register(const CashRow& row, const FigureQuery& q) {
  return q.register_id.empty() || row.register_id == q.register_id;
}

// Expects a method already resolved by the caller: "cash" for a cash row without one, "__empty__"
// for such an order.
bool of_methods(const std::string& method, const FigureQuery& q) {
  return q.methods.empty() || q.methods.count(method) > 0;
}

// Either status is enough. A cancelled order is not caught here: its share is 0, so the orders
// pass drops it before asking.
bool refunded(const OrderRow& o) {
  return o.status == "refunded" || o.payment_status == "refunded";
}

// Orders stored before the lines' sum was kept read it back from the total.
double gross_of(const OrderRow& o) {
  // With no subtotal, a total of 108 with 8 of tax and a discount of 10 gives back 108 - 8 + 10 =
  // 110.
  if (o.subtotal != 0 || o.total == 0) return o.subtotal;
  return o.total - o.tax + o.discount;
}

// Rounds once per order and figure, after scaling: 10.00 at a share of 0.333 is 1000 * 0.333, so
// 333 cents. A whole share skips the multiplication.
long long share_of(double amount, double share) {
  return share >= 1 ? to_cents(amount) : std::llround(to_cents(amount) * share);
}

// In cents: `all` is what the order took, `kept` the part that passes the register and method
// filters, `sale` the part tendered at the sale, whatever the filters.
struct Tendered {
  long long all = 0, kept = 0, sale = 0;
};

// Refunds are no takings and stay out, so paying money back does not change an order's share. The
// user filter is left to share_from, which knows the order's operator.
std::unordered_map<std::string, Tendered> tenders_by_order(const std::vector<CashRow>& cash,
                                                           const FigureQuery& q) {
  std::unordered_map<std::string, Tendered> out;
  for (const auto& row : cash) {
    if (row.related_order_id.empty() || !is_taking(row)) continue;
    Tendered& t = out[row.related_order_id];
    long long c = to_cents(row.amount);
    t.all += c;
    if (row.operation_type == "sale") t.sale += c;
    if (on_register(row, q) && of_methods(method_of(row), q)) t.kept += c;
  }
  return out;
}

// The order of the checks matters: cancelled and another user's orders go first, then the cases
// that stay whole, and the tenders decide the rest. With 30 in cash and 70 by card, where the
// order's own method is cash, asking for card gives 7000 / 10000 = 0.7.
double share_from(const OrderRow& o, const std::unordered_map<std::string, Tendered>& tenders,
                  const FigureQuery& q) {
  if (o.status == "cancelled") return 0;
  if (!q.user_name.empty() && o.operator_name != q.user_name) return 0;
  if (q.register_id.empty() && q.methods.empty()) return 1;
  std::string own = o.payment_method.empty() ? "__empty__" : o.payment_method;
  // Without a register filter, an order whose own method is asked for stays whole, before its
  // tenders are looked at.
  if (q.register_id.empty() && q.methods.count(own)) return 1;
  auto it = tenders.find(o.id);
  if (it == tenders.end() || it->second.all <= 0) {
    // A sale that took no tender (on account) stays whole with the register it was rung up on,
    // so that register's shift counts it as the day does.
    if (q.register_id.empty() || o.register_id != q.register_id) return 0;
    return q.methods.empty() || q.methods.count(own) ? 1 : 0;
  }
  // `all` is above 0 here, as the branch above returned otherwise, so the division is defined.
  return static_cast<double>(it->second.kept) / static_cast<double>(it->second.all);
}

// Each balance is rounded to cents before the sum, so fractions do not pile up. Negative balances
// are left out, and no matching customer gives 0 through COALESCE.
long long outstanding_credit(db::Connection& conn, const db::Store& store) {
  if (!store.schema()->find("customers")) return 0;
  auto st = conn.prepare(
      "SELECT COALESCE(SUM(CAST(ROUND(current_balance * 100) AS INTEGER)), 0) FROM customers "
      "WHERE current_balance > 0");
  st.step();
  return st.integer(0);
}

}  // namespace

// Refunds were already taken off method by method, so the sum is net and can be negative.
long long DayFigures::received_total() const {
  long long sum = 0;
  for (const auto& [method, cents] : received) sum += cents;
  return sum;
}

long long DayFigures::cash_takings() const {
  auto it = received.find("cash");
  return it == received.end() ? 0 : it->second;
}

// A refunded order still gets its share here; callers that want sales must leave it out
// themselves.
std::vector<double> order_shares(const std::vector<OrderRow>& orders,
                                 const std::vector<CashRow>& cash, const FigureQuery& q) {
  auto tenders = tenders_by_order(cash, q);
  std::vector<double> out;
  out.reserve(orders.size());
  for (const auto& o : orders) out.push_back(share_from(o, tenders, q));
  return out;
}

// `orders` and `cash` must cover the same range, since tenders and operators are matched by order
// id.
DayFigures day_figures(db::Connection& conn, const db::Store& store,
                       const std::vector<OrderRow>& orders, const std::vector<CashRow>& cash,
                       const ShiftFloats& floats, const FigureQuery& q) {
  DayFigures f;
  // Seeded so that these three show at 0; another method appears once a row brings it.
  f.received = {{"cash", 0}, {"card", 0}, {"ewallet", 0}};
  auto tenders = tenders_by_order(cash, q);
  std::unordered_map<std::string, const OrderRow*> by_id;
  for (const auto& o : orders) {
    // Indexed before the share is checked, so that the cash rows of a cancelled order still find
    // who served it. The pointers refer into `orders`.
    by_id[o.id] = &o;
    double share = share_from(o, tenders, q);
    if (share <= 0) continue;
    if (refunded(o)) {
      ++f.refunded_orders;
      continue;
    }
    ++f.orders;
    // Promotions never exceed the discount they are part of: 12 against a discount of 10 counts 10
    // and leaves 0 as manual. The inner max keeps the upper bound at 0 or more, as std::clamp
    // needs.
    double promotions = std::clamp(o.promotions, 0.0, std::max(0.0, o.discount));
    f.gross_sales += share_of(gross_of(o), share);
    f.promotions += share_of(promotions, share);
    f.discounts += share_of(std::max(0.0, o.discount - promotions), share);
    f.vat += share_of(o.tax, share);
    f.tips += share_of(o.tip, share);
    if (is_term_order(o)) {
      auto it = tenders.find(o.id);
      // Only tenders made at the sale lower what was left owing; later payments go to
      // customer_payments. A total of 100 with a tip of 5 and 30 paid at the sale leaves 75.
      long long deposit = it == tenders.end() ? 0 : it->second.sale;
      f.on_account_sales +=
          share_of(from_cents(std::max(0LL, to_cents(o.total) + to_cents(o.tip) - deposit)), share);
    }
  }

  f.opening_cash = floats.opening;
  cash::DrawerCash drawer;
  long long cash_taken = 0, cash_given_back = 0;
  for (const auto& row : cash) {
    // The float is the drawer's opening cash, counted once there.
    if (floats.movements.count(row.id)) continue;
    // With a user asked, a movement tied to no order in the range is skipped, for the drawer too.
    if (!q.user_name.empty()) {
      auto it = by_id.find(row.related_order_id);
      if (it == by_id.end() || it->second->operator_name != q.user_name) continue;
    }
    long long c = to_cents(row.amount);
    // Fed before the register and method filters: a transfer names two registers, and the drawer's
    // cash must not depend on the methods chosen.
    cash::add_to_drawer(
        drawer, {row.register_id, row.transfer_register_id, row.type, row.payment_method, c},
        q.register_id);
    if (!on_register(row, q)) continue;
    std::string method = method_of(row);
    bool cash_row = cash::is_cash(row.payment_method);
    if (is_taking(row)) {
      // Counted before the method filter, as the drawer was, so that the subtraction after the
      // loop takes off the same rows.
      if (cash_row) cash_taken += c;
      if (!of_methods(method, q)) continue;
      f.received[method] += c;
      if (row.operation_type == "payment") f.customer_payments += c;
    } else if (is_refund(row)) {
      if (cash_row) cash_given_back += c;
      if (!of_methods(method, q)) continue;
      // Can take a method below 0: 20 paid back with nothing received gives -2000.
      f.received[method] -= c;
      f.refunds += c;
    }
  }
  // What else moved the drawer: cash-ins, cash-outs, expenses, supplier payments, transfers.
  f.cash_in = drawer.cash_in - cash_taken;
  // Cash refunds are reported apart: 80 out of the drawer with 30 of refunds leaves 50.
  f.cash_out = drawer.cash_out - cash_given_back;
  f.drawer_net = drawer.net();
  f.outstanding_credit = outstanding_credit(conn, store);
  return f;
}

// The derived totals are computed in cents and converted last, so they are not sums of rounded
// money.
json day_figures_json(const DayFigures& f) {
  json received = json::object();
  for (const auto& [method, cents] : f.received) received[method] = from_cents(cents);
  return {{"grossSales", from_cents(f.gross_sales)},
          {"discounts", from_cents(f.discounts)},
          {"promotions", from_cents(f.promotions)},
          {"netSales", from_cents(f.net_sales())},
          {"vat", from_cents(f.vat)},
          {"totalSales", from_cents(f.total_sales())},
          {"tips", from_cents(f.tips)},
          {"refunds", from_cents(f.refunds)},
          {"received", received},
          {"receivedTotal", from_cents(f.received_total())},
          {"cashTakings", from_cents(f.cash_takings())},
          {"cashIn", from_cents(f.cash_in)},
          {"cashOut", from_cents(f.cash_out)},
          {"openingCash", from_cents(f.opening_cash)},
          {"expectedCash", from_cents(f.expected_cash())},
          {"onAccountSales", from_cents(f.on_account_sales)},
          {"customerPayments", from_cents(f.customer_payments)},
          {"outstandingCredit", from_cents(f.outstanding_credit)},
          {"orders", f.orders},
          {"refundedOrders", f.refunded_orders}};
}

}  // namespace qz::reports
