/*
 * Builds the owner's dashboard as one JSON answer for a range and its filters. It reads the rows
 * once, then hands the same orders, cash rows and filters to the shared day figures and to the
 * order shares, so both select the same orders. One pass over the orders counts payment states,
 * customers, cashiers and waiters, and records each counted order's place and received share. The
 * item lines are summed from those two lists, so that pass has to finish first. Cash per register,
 * profit and the rankings follow from the totals.
 */
#include "server/reports/owner_analytics.h"

#include <map>
#include <unordered_map>

#include "server/api/fields.h"
#include "server/api/route_answers.h"
#include "server/core/api_error.h"
#include "server/reports/day_figures.h"
#include "server/reports/order_lines.h"

namespace qz::reports {

namespace {

using api::body_text;

// Statistics keyed by a text, in the order first met: ties go to the first.
struct Stat {
  // The name given when the key was first met stays. `units` is filled for products and
  // categories, `orders` for waiters.
  std::string name;
  double revenue = 0, units = 0;
  long long orders = 0;
};
// The index holds positions, not pointers, because `rows` moves its elements when it grows.
struct Stats {
  std::vector<Stat> rows;
  std::unordered_map<std::string, std::size_t> index;
  // Finds or adds the row for a key. The reference holds only until the next call that adds a row.
  Stat& at(const std::string& key, const std::string& name) {
    auto [it, fresh] = index.emplace(key, rows.size());
    if (fresh) rows.push_back({name});
    return rows[it->second];
  }
  // Compares in cents, so a difference below a cent does not break a tie and the first met wins.
  // Gives null when the best has no revenue above 0.
  const Stat* top() const {
    const Stat* best = nullptr;
    for (const auto& s : rows)
      if (!best || to_cents(s.revenue) > to_cents(best->revenue)) best = &s;
    return best && best->revenue > 0 ? best : nullptr;
  }
};

double money(double v) { return api::cents(v); }

}  // namespace

// The braces fill the query by position, so these reads must follow the order of its members.
OwnerQuery read_owner_query(const json& body) {
  api::require_object(body);
  return {read_range(body, "start", "end"), body_text(body, "registerId"),
          body_text(body, "userId"), body_text(body, "method")};
}

// The filters do not reach the queries for orders, cash rows, expenses and waste, which take the
// range alone; they are applied to the rows afterwards.
json owner_analytics(db::Connection& conn, const db::Store& store, const OwnerQuery& q) {
  std::vector<ItemLine> items;
  // Read with the earning members because these items go to earning_lines, which expects line
  // totals.
  auto all_orders = orders_in(conn, q.range, kEarningMembers, &items);
  auto tx = cash_rows_in(conn, store, q.range);
  auto expenses = expenses_in(conn, store, q.range);
  double waste = waste_in(conn, store, q.range);

  std::unordered_map<std::string, std::string> register_name;
  std::unordered_map<std::string, SysMillis> customer_created;
  auto s = store.schema();
  if (s->find("cash_registers")) {
    auto st = conn.prepare("SELECT id, name FROM cash_registers");
    while (st.step()) register_name[st.text(0)] = st.text(1);
  }
  if (s->find("customers")) {
    auto st = conn.prepare("SELECT id, created FROM customers");
    // A customer whose creation date cannot be parsed is left out, and so is never counted as new.
    while (st.step())
      if (auto t = query::parse_datetime(st.text(1))) customer_created[st.text(0)] = *t;
  }

  FigureQuery fq{q.register_id, q.user_name, {}};
  // Added only when given: an empty text in the set would make it a filter that matches no method,
  // instead of no filter.
  if (!q.method.empty()) fq.methods.insert(q.method);
  ShiftFloats floats = shift_floats_in(conn, store, q.range, q.register_id);
  DayFigures day = day_figures(conn, store, all_orders, tx, floats, fq);
  std::vector<double> kept = order_shares(all_orders, tx, fq);
  // Taken from the whole range, before any filter, so that a cash row finds its order's operator
  // even when that order is not counted.
  std::unordered_map<std::string, std::string> order_operator;
  for (const auto& o : all_orders)
    if (!o.operator_name.empty()) order_operator[o.id] = o.operator_name;

  // Sales with VAT and without tips, scaled by the filters' shares.
  double revenue = from_cents(day.total_sales()), refunds = from_cents(day.refunds);
  double pending_revenue = 0, partial_remaining = 0, cogs = 0, items_sold = 0;
  long long counted = 0, refunded_orders = 0, paid = 0, partial = 0, pending_count = 0;
  std::vector<std::string> served;
  std::unordered_map<std::string, bool> served_seen;
  Stats products, categories, waiters;
  std::vector<std::pair<std::string, double>> cashiers;
  std::unordered_map<std::string, std::size_t> cashier_index;
  // Orders skipped in the loop below keep this mark, and earning_lines then drops their items.
  std::vector<std::size_t> place(all_orders.size(), kNotCounted);
  std::vector<double> shares;

  for (const auto& o : all_orders) {
    // The rows lie side by side in the vector, so the distance from its start is the order's index
    // in `kept`. The share only decides whether the order takes part; the amounts below are the
    // order's own, not scaled.
    if (kept[static_cast<std::size_t>(&o - all_orders.data())] <= 0) continue;
    if (o.payment_status == "refunded" || o.status == "refunded") {
      ++refunded_orders;
      continue;
    }
    double received = collected(o), due = pending(o);
    pending_revenue += due;
    // A total of 100 with 40 paid counts as pending and partial, with 60 remaining; with nothing
    // paid it is pending only. An order with nothing due and nothing received falls in none of the
    // counts.
    if (due > kThreshold) {
      ++pending_count;
      if (received > kThreshold) ++partial, partial_remaining += due;
    } else if (received > kThreshold) {
      ++paid;
    }
    cogs += o.total_cogs;
    ++counted;
    if (!o.customer_id.empty() && !served_seen[o.customer_id]) {
      served_seen[o.customer_id] = true;
      served.push_back(o.customer_id);
    }
    if (!o.operator_name.empty()) {
      auto [it, fresh] = cashier_index.emplace(o.operator_name, cashiers.size());
      if (fresh) cashiers.push_back({o.operator_name, 0});
      cashiers[it->second].second += received;
    }
    // Must be set before the push, so that `shares[place]` is this order's own entry.
    place[static_cast<std::size_t>(&o - all_orders.data())] = shares.size();
    // 40 received of 100 gives 0.4 for each of its lines. An order with no total counts 1 if money
    // came in, which also avoids dividing by 0.
    shares.push_back(o.total > 0 ? received / o.total : received > 0 ? 1 : 0);
    // Grouped by id when there is one, so waiters who share a name stay apart; the name serves as
    // key only without an id.
    std::string waiter_key = !o.waiter_id.empty() ? o.waiter_id : o.waiter_name;
    if (!waiter_key.empty()) {
      Stat& w = waiters.at(waiter_key, o.waiter_name.empty() ? waiter_key : o.waiter_name);
      w.revenue += received;
      ++w.orders;
    }
  }

  for (const auto& line : earning_lines(conn, store, items, place, shares)) {
    items_sold += line.units;
    // A line with neither id nor name still counts in the items sold and in its category, but in
    // no product.
    if (!line.key.empty()) {
      Stat& p = products.at(line.key, line.name);
      p.revenue += line.revenue;
      p.units += line.units;
    }
    // The placeholder only groups the lines; the name shown stays empty.
    Stat& c = categories.at(line.category.empty() ? "__uncat__" : line.category, line.category);
    c.revenue += line.revenue;
    c.units += line.units;
  }

  // Per register: what it took less what it paid back and out. The floats, cash-ins and
  // transfers are no takings.
  double decaissement = from_cents(day.cash_out);
  std::vector<std::pair<std::string, double>> by_register;
  std::unordered_map<std::string, std::size_t> register_at;
  for (const auto& row : tx) {
    if (floats.movements.count(row.id)) continue;
    // The same rule as in the day's figures: with a user asked, a row counts only through an order
    // that user served.
    if (!q.user_name.empty()) {
      auto it = order_operator.find(row.related_order_id);
      if (row.related_order_id.empty() || it == order_operator.end() || it->second != q.user_name)
        continue;
    }
    if (!q.register_id.empty() && row.register_id != q.register_id) continue;
    std::string own = row.payment_method.empty() ? "cash" : row.payment_method;
    if (!q.method.empty() && own != q.method) continue;
    bool taking = row.type == "encaissement" &&
                  (row.operation_type == "sale" || row.operation_type == "payment");
    bool out = row.type == "decaissement" || row.type == "sortie";
    if (!taking && !out) continue;
    // Rows without a register gather under the empty id.
    auto [it, fresh] = register_at.emplace(row.register_id, by_register.size());
    if (fresh) by_register.push_back({row.register_id, 0.0});
    // 200 taken and 50 paid out leave 150 for the register.
    by_register[it->second].second += taking ? row.amount : -row.amount;
  }
  double encaissement = from_cents(day.received_total());
  // The received total is already net of refunds, so they are not subtracted again.
  double net_cash = encaissement - decaissement;
  std::vector<std::pair<std::string, double>> by_method;
  // Drops the methods that come to nothing, among them the ones the day seeds at 0.
  for (const auto& [method, cents] : day.received)
    if (cents != 0) by_method.push_back({method, from_cents(cents)});

  double operating = 0;
  for (const auto& e : expenses)
    if (q.method.empty() || (e.payment_method.empty() ? "cash" : e.payment_method) == q.method)
      operating += e.amount;

  // Refunded orders are in neither the revenue nor the cost, so refunds do not appear here.
  // Revenue 100, cost 40, expenses 25 and waste 5 give 60 gross, 30 net and a margin of 30.
  double gross_profit = revenue - cogs;
  double net_profit = gross_profit - operating - waste;

  long long new_customers = 0;
  // New means created within the range. An id with no known creation date counts as returning,
  // since that figure is the rest.
  for (const auto& id : served) {
    auto it = customer_created.find(id);
    if (it != customer_created.end() && q.range.contains(it->second)) ++new_customers;
  }
  long long customers = static_cast<long long>(served.size());

  // Stable, so registers with equal amounts stay in the order first met. The first one left after
  // the filter below becomes the top register.
  std::stable_sort(by_register.begin(), by_register.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  json registers = json::array();
  for (const auto& [id, net] : by_register) {
    // A register that comes to nothing is hidden; one that paid out more than it took stays, with
    // a negative amount.
    if (std::abs(net) <= kThreshold) continue;
    auto it = register_name.find(id);
    registers.push_back(
        {{"id", id},
         {"name", it != register_name.end() && !it->second.empty() ? it->second : id},
         {"netCash", money(net)}});
  }
  // Equal amounts stay in alphabetical order, as the methods come from a sorted map.
  std::stable_sort(by_method.begin(), by_method.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  json methods = json::array();
  for (const auto& [method, amount] : by_method)
    methods.push_back({{"method", method},
                       {"amount", money(amount)},
                       {"pct", encaissement > 0 ? amount / encaissement * 100 : 0.0}});

  // No winner becomes a JSON null, so the page can tell it from a winner with small figures.
  auto stat = [](const Stat* st, bool with_orders) -> json {
    if (!st) return nullptr;
    json out = {{"name", st->name}, {"revenue", money(st->revenue)}};
    if (with_orders)
      out["orders"] = st->orders;
    else
      out["units"] = st->units;
    return out;
  };
  // Amounts are compared unrounded and rounded once after the loop; a tie keeps the first met.
  // Unlike Stats::top, this can name a cashier who received 0.
  json top_cashier = nullptr;
  for (const auto& [name, amount] : cashiers)
    if (top_cashier.is_null() || amount > top_cashier["amount"].get<double>())
      top_cashier = {{"name", name}, {"amount", amount}};
  if (!top_cashier.is_null()) top_cashier["amount"] = money(top_cashier["amount"].get<double>());

  // Each `hasData` is worked out from its own section's figures, so one section can be empty while
  // another is not. The margin and the average ticket are 0 when there is nothing to divide by.
  return {
      {"day", day_figures_json(day)},
      {"profitability",
       {{"revenue", money(revenue)},
        {"pendingRevenue", money(pending_revenue)},
        {"partialRemaining", money(partial_remaining)},
        {"outstandingCredit", from_cents(day.outstanding_credit)},
        {"refunds", money(refunds)},
        {"cogs", money(cogs)},
        {"grossProfit", money(gross_profit)},
        {"operatingExpenses", money(operating)},
        {"waste", money(waste)},
        {"netProfit", money(net_profit)},
        {"profitMargin", revenue > 0 ? net_profit / revenue * 100 : 0.0},
        {"hasData", counted > 0 || operating > 0 || waste > 0 || refunds > 0}}},
      {"cash",
       {{"encaissement", money(encaissement)},
        {"refunds", money(refunds)},
        {"decaissement", money(decaissement)},
        {"netCash", money(net_cash)},
        {"openingCash", from_cents(day.opening_cash)},
        {"expectedCash", from_cents(day.expected_cash())},
        {"byRegister", registers},
        {"byMethod", methods},
        {"hasData", encaissement > 0 || decaissement > 0 || refunds > 0}}},
      {"sales",
       {{"orders", counted},
        {"refundedOrders", refunded_orders},
        {"paidOrders", paid},
        {"partialOrders", partial},
        {"pendingOrders", pending_count},
        {"avgTicket", money(counted ? revenue / counted : 0.0)},
        {"itemsSold", items_sold},
        {"customersServed", customers},
        {"newCustomers", new_customers},
        {"returningCustomers", std::max(0LL, customers - new_customers)},
        {"hasData", counted > 0}}},
      {"topPerformers",
       {{"topProduct", stat(products.top(), false)},
        {"topCategory", stat(categories.top(), false)},
        {"topCashier", top_cashier},
        {"topWaiter", stat(waiters.top(), true)},
        {"topRegister", registers.empty() ? json(nullptr)
                                          : json{{"name", registers[0]["name"]},
                                                 {"netCash", registers[0]["netCash"]}}},
        {"hasData", counted > 0 || !cashiers.empty()}}},
  };
}

}  // namespace qz::reports
