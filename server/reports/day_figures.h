// The day's figures, defined once: the sales report, the closures, the shifts' Z tickets and the
// owner analytics all read them, for a range and its filters, under the same names.
//
// Sales (orders neither cancelled nor refunded): gross sales are the lines before any discount,
// without VAT; discounts are the manual ones and the loyalty points, promotions apart; net sales
// are gross less both; VAT and tips are their own figures, and total sales are net sales with VAT
// (what the guests owed, never the tip). A refunded order is left out of the sales and its money
// given back counts once, as refunds.
// Money (cash movements, the shifts' opening floats left out): payments received by method are
// the tenders of sales and the payments of customers, less the refunds paid back in that method;
// cash takings are the cash ones. A cash-in, a cash-out, a float or a transfer is never a taking:
// they are the drawer's cash in and out.
// Customers: on-account sales are what term sales left owing when sold; customer payments are
// what came in toward accounts; outstanding credit is what the customers owe now (their
// balances, whatever the range).
// Filters: a user keeps the orders that user served and the movements naming them; a register
// or payment methods keep each sale's part paid there, by its tenders (a split sale counts under
// each of its methods); a sale that took no tender counts whole under its own method and on the
// register it was rung up on.
#pragma once

#include <map>
#include <set>
#include <string>

#include "server/reports/range_rows.h"

namespace qz::reports {

struct FigureQuery {
  std::string register_id, user_name;
  std::set<std::string> methods;  // empty: every method; "__empty__" is an order without one
};

struct DayFigures {
  // cents
  long long gross_sales = 0, discounts = 0, promotions = 0, vat = 0, tips = 0, refunds = 0;
  long long on_account_sales = 0, customer_payments = 0, outstanding_credit = 0;
  long long cash_in = 0, cash_out = 0, opening_cash = 0;
  long long drawer_net = 0;  // every cash movement of the drawer, whatever the methods chosen
  std::map<std::string, long long> received;  // by method; cash, card and ewallet always there
  long long orders = 0, refunded_orders = 0;

  long long net_sales() const { return gross_sales - discounts - promotions; }
  long long total_sales() const { return net_sales() + vat; }
  long long received_total() const;
  long long cash_takings() const;
  // The drawer's opening and its cash: takings, cash in, less refunds and cash out.
  long long expected_cash() const { return opening_cash + drawer_net; }
};

// Each order's share kept by the filters (0 to 1), by the order's place in `orders`.
std::vector<double> order_shares(const std::vector<OrderRow>& orders,
                                 const std::vector<CashRow>& cash, const FigureQuery& q);

// `floats` are the range's (`shift_floats_in` for `q.register_id`), read once by the caller.
DayFigures day_figures(db::Connection& conn, const db::Store& store,
                       const std::vector<OrderRow>& orders, const std::vector<CashRow>& cash,
                       const ShiftFloats& floats, const FigureQuery& q);

// The figures as the pages read them, in money.
json day_figures_json(const DayFigures& f);

}  // namespace qz::reports
