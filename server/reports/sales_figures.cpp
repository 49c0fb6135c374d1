/*
 * Builds the sales report for a range, optionally narrowed to a register, an operator and payment
 * methods. The body is checked into a SalesQuery, then the range's orders, item lines, cash rows,
 * floats and expenses are loaded once. One pass over the cash rows gives the drawer, the cash-outs
 * and the register's own takings. The shares of the orders then decide which of them count, and
 * later passes derive the order, waiter, product and expense figures. Cash, order and expense sums
 * stay in whole cents until the JSON is written.
 */
#include "server/reports/sales_figures.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "server/api/fields.h"
#include "server/api/route_answers.h"
#include "server/cash/drawer.h"
#include "server/core/api_error.h"
#include "server/reports/day_figures.h"
#include "server/reports/order_lines.h"

namespace qz::reports {

namespace {

using api::body_text;

const std::set<std::string> kCashMethods = {"cash", "card", "ewallet"};

// Lines keyed by name, summed and kept in the order first met, so that ties keep it.
struct Tally {
  // `index` gives a key's place in `keys`, and callers keep their sums in vectors of their own
  // under that place, so keys must not be removed or reordered.
  std::vector<std::string> keys;
  std::unordered_map<std::string, std::size_t> index;
  std::size_t at(const std::string& key) {
    // The next free place is offered and taken only if the key is new. The first key gets 0, a
    // second one 1, and the first one again 0.
    auto [it, fresh] = index.emplace(key, keys.size());
    if (fresh) keys.push_back(key);
    return it->second;
  }
};

// Missing or null reads as an empty list. Names are kept as sent, repeated or unknown ones
// included, and a closure stores them that way.
std::vector<std::string> read_methods(const json& body) {
  std::vector<std::string> out;
  auto it = body.find("methods");
  if (it == body.end() || it->is_null()) return out;
  if (!it->is_array()) throw coded_error(400, "invalid_request", "Must be a list.", "methods");
  for (const auto& m : *it) {
    if (!m.is_string()) throw coded_error(400, "invalid_request", "Must be texts.", "methods");
    out.push_back(m.get<std::string>());
  }
  return out;
}

std::vector<Bucket> read_buckets(const json& body) {
  std::vector<Bucket> out;
  auto it = body.find("buckets");
  if (it == body.end() || it->is_null()) return out;
  // The cap bounds the work of the trend, where each counted order is tested against every bucket.
  if (!it->is_array() || it->size() > 1000)
    throw coded_error(400, "invalid_request", "Must be a list of at most 1000.", "buckets");
  for (const auto& b : *it) {
    if (!b.is_object()) throw coded_error(400, "invalid_request", "Must be objects.", "buckets");
    // A bucket with reversed ends is turned round like the range itself, and an error names
    // `start` or `end`.
    Range r = read_range(b, "start", "end");
    out.push_back({body_text(b, "name"), r.start, r.end});
  }
  return out;
}

json money(long long cents) { return from_cents(cents); }

std::string register_name(db::Connection& conn, const std::string& id) {
  auto st = conn.prepare("SELECT name FROM cash_registers WHERE id = ?");
  st.bind(1, id);
  // An unknown register or one with a blank name is shown by its id, so a chosen register does not
  // come out nameless.
  return st.step() && !st.text(0).empty() ? st.text(0) : id;
}

}  // namespace

SalesQuery read_sales_query(const json& body) {
  api::require_object(body);
  SalesQuery q;
  q.range = read_range(body, "from", "to");
  q.register_id = body_text(body, "registerId");
  q.user_name = body_text(body, "userName");
  q.methods = read_methods(body);
  q.buckets = read_buckets(body);
  auto lines = body.find("lines");
  if (lines != body.end() && !lines->is_null() && !lines->is_boolean())
    throw coded_error(400, "invalid_request", "Must be true or false.", "lines");
  // A null is not equal to true, so null and a missing member both leave the lines out.
  q.lines = lines != body.end() && *lines == true;
  return q;
}

json sales_figures(db::Connection& conn, const db::Store& store, const SalesQuery& q) {
  std::vector<ItemLine> items;
  // The lines in `items` point to orders by their place in `all_orders`. That vector must not be
  // filtered or reordered from here on; `place` below translates the places instead.
  auto all_orders = orders_in(conn, q.range, kSalesMembers, &items);
  auto cash = cash_rows_in(conn, store, q.range);
  ShiftFloats floats = shift_floats_in(conn, store, q.range, q.register_id);
  auto all_expenses = expenses_in(conn, store, q.range);

  std::unordered_map<std::string, std::string> operator_by_order;
  for (const auto& o : all_orders) operator_by_order[o.id] = o.operator_name;

  // Only methods that occur in the cash rows can narrow them. If none of the chosen ones is among
  // these three, the set stays empty and the rows are not filtered by method.
  std::set<std::string> cash_methods;
  for (const auto& m : q.methods)
    if (kCashMethods.count(m)) cash_methods.insert(m);
  bool has_register = !q.register_id.empty();

  // Cash rows: the drawer (whatever methods are chosen), the cash-out breakdown and, with a
  // register, what the register took itself.
  cash::DrawerCash drawer;
  long long out_supplier = 0, out_other = 0;
  long long scope_sales = 0, scope_refunds = 0, scope_collections = 0;
  std::set<std::string> scope_orders;
  for (const auto& row : cash) {
    // A count squared with the register is the range's difference, not its cash.
    if (floats.movements.count(row.id)) continue;
    // An empty method counts as cash for the filter below, while the drawer is given the stored
    // value.
    std::string method = row.payment_method.empty() ? "cash" : row.payment_method;
    // With an operator chosen, a row counts only if it belongs to an order of this range rung up
    // by that operator. Movements without an order drop out here, from the drawer too.
    if (!q.user_name.empty()) {
      auto it = operator_by_order.find(row.related_order_id);
      if (row.related_order_id.empty() || it == operator_by_order.end() ||
          it->second != q.user_name)
        continue;
    }
    long long cents = to_cents(row.amount);
    // Must come before the register and method filters: a transfer names a second register, so a
    // row booked on another one can still concern the chosen drawer.
    cash::add_to_drawer(
        drawer, {row.register_id, row.transfer_register_id, row.type, row.payment_method, cents},
        q.register_id);
    // Safe movements have reached the drawer above but stop here, so they show neither as other
    // cash-outs nor in the register's scope.
    if (floats.safe.count(row.id)) continue;
    if (has_register && row.register_id != q.register_id) continue;
    if (!cash_methods.empty() && !cash_methods.count(method)) continue;
    // Expenses and refunds are left out because they have figures of their own. The expenses are
    // added to the cash-out total later from their own rows, so counting them here too would
    // double them.
    if (row.type == "decaissement" || row.type == "sortie") {
      if (row.operation_type == "payment")
        out_supplier += cents;
      else if (row.operation_type != "expense" && row.operation_type != "refund")
        out_other += cents;
    }
    // Type and operation are tested apart, so one row may add to both sales and collections. The
    // orders are a set, so an order paid in several parts counts once.
    if (has_register) {
      if (row.operation_type == "sale") scope_sales += cents;
      if (row.operation_type == "refund") scope_refunds += cents;
      if (row.type == "encaissement") scope_collections += cents;
      if (!row.related_order_id.empty()) scope_orders.insert(row.related_order_id);
    }
  }

  FigureQuery fq{q.register_id, q.user_name, {q.methods.begin(), q.methods.end()}};
  DayFigures day = day_figures(conn, store, all_orders, cash, floats, fq);
  std::vector<double> shares = order_shares(all_orders, cash, fq);
  std::vector<const OrderRow*> counted;
  // Shares of 1, 0 and 0.5 give places 0, not counted and 1. The share only decides whether an
  // order counts; the sums below take its full amounts. `counted` points into `all_orders` and
  // keeps its newest-first order.
  std::vector<std::size_t> place(all_orders.size(), kNotCounted);
  for (std::size_t i = 0; i < all_orders.size(); ++i) {
    if (shares[i] <= 0) continue;
    place[i] = counted.size();
    counted.push_back(&all_orders[i]);
  }

  long long collected_sales = 0, pending_amount = 0, partial_remaining = 0;
  long long pending_orders = 0, partial_orders = 0, paid_orders = 0;
  double guests = 0;
  std::vector<long long> trend(q.buckets.size(), 0);
  Tally waiters;
  std::vector<std::string> waiter_names;
  std::vector<long long> waiter_orders, waiter_sales, waiter_tips;

  for (const OrderRow* o : counted) {
    double c = collected(*o), p = pending(*o);
    long long c_cents = to_cents(c);
    collected_sales += c_cents;
    pending_amount += to_cents(p);
    // Partial orders are a subset of the pending ones: with 40 collected and 60 open, an order
    // raises both counts and adds 60 to the partial remainder. An order with neither amount above
    // the threshold is in none of the three counts.
    if (p > kThreshold) {
      ++pending_orders;
      if (c > kThreshold) ++partial_orders, partial_remaining += to_cents(p);
    } else if (c > kThreshold) {
      ++paid_orders;
    }
    guests += o->guests;
    // Both ends are included, so an order exactly on an edge shared by two buckets adds to both,
    // and one outside them all adds to none.
    for (std::size_t b = 0; b < q.buckets.size(); ++b)
      if (q.buckets[b].start <= o->at && o->at <= q.buckets[b].end) trend[b] += c_cents;

    std::string waiter = !o->waiter_name.empty() ? o->waiter_name
                         : !o->waiter_id.empty() ? o->waiter_id
                                                 : "System";
    if (waiter == "Unknown") waiter = "System";
    std::size_t w = waiters.at(waiter);
    // A place equal to the size means the tally has just met this waiter. The four vectors must
    // grow together here, since they are read by the same place later.
    if (w == waiter_names.size()) {
      waiter_names.push_back(waiter);
      waiter_orders.push_back(0), waiter_sales.push_back(0), waiter_tips.push_back(0);
    }
    ++waiter_orders[w];
    waiter_sales[w] += c_cents;
    waiter_tips[w] += to_cents(o->tip);
  }

  // Products sorted by quantity and categories by value, highest first; ties keep the order
  // first met.
  // A refunded order's lines were given back: they are not among the items sold.
  std::vector<std::size_t> sold_place = place;
  for (std::size_t i = 0; i < all_orders.size(); ++i)
    if (is_refunded_or_cancelled(all_orders[i])) sold_place[i] = kNotCounted;
  SalesLines lines = sales_lines(conn, store, items, sold_place);
  // Pointers into `lines.products`, which must stay unchanged until the items have been written
  // out.
  std::vector<const SoldProduct*> by_qty;
  std::vector<std::pair<std::string, double>> category_value;
  std::unordered_map<std::string, std::size_t> category_at;
  for (const auto& p : lines.products) {
    by_qty.push_back(&p);
    auto [it, fresh] = category_at.emplace(p.category, category_value.size());
    if (fresh) category_value.push_back({p.category, 0});
    category_value[it->second].second += p.amount;
  }
  std::stable_sort(by_qty.begin(), by_qty.end(),
                   [](const SoldProduct* a, const SoldProduct* b) { return a->qty > b->qty; });
  std::stable_sort(category_value.begin(), category_value.end(), [](const auto& a, const auto& b) {
    // Compared in cents, so that values differing by floating-point noise, such as 0.1 + 0.2 and
    // 0.3, tie and keep the order first met.
    return to_cents(a.second) > to_cents(b.second);
  });

  long long total_sales = day.total_sales();

  long long expenses_total = 0, expense_count = 0;
  json expense_lines = json::array();
  for (const auto& e : all_expenses) {
    // An expense belongs to a register through its `source_id`. The chosen operator and methods do
    // not narrow the expenses.
    if (has_register && e.source_id != q.register_id) continue;
    ++expense_count;
    expenses_total += to_cents(e.amount);
    if (q.lines)
      expense_lines.push_back({{"date", e.date},
                               {"category", !e.category_name.empty() ? e.category_name
                                            : !e.category_id.empty() ? e.category_id
                                                                     : "General"},
                               {"amount", e.amount}});
  }

  // Sorted by the figure, highest first; equal figures keep the order first met.
  auto ranked = [](std::size_t n, auto figure) {
    // Sorts places instead of the parallel vectors themselves: sales of 30, 50 and 50 give 1, 2,
    // 0.
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return figure(a) > figure(b); });
    return order;
  };
  json all_items = json::array(), top_categories = json::array(), waiters_json = json::array();
  for (const SoldProduct* p : by_qty)
    all_items.push_back({{"name", p->name}, {"qty", p->qty}, {"amount", api::cents(p->amount)}});
  for (const auto& [name, value] : category_value)
    top_categories.push_back({{"name", name}, {"value", api::cents(value)}});
  for (auto i : ranked(waiter_names.size(), [&](std::size_t i) { return waiter_sales[i]; })) {
    json w = {{"name", waiter_names[i]},
              {"orders", waiter_orders[i]},
              {"sales", money(waiter_sales[i])},
              {"tips", money(waiter_tips[i])}};
    // Set by name, so it marks orders without a waiter as well as those stored under "Unknown" or
    // "System".
    if (waiter_names[i] == "System") w["system"] = true;
    waiters_json.push_back(std::move(w));
  }
  json sales_trend = json::array();
  for (std::size_t b = 0; b < q.buckets.size(); ++b)
    sales_trend.push_back({{"name", q.buckets[b].name}, {"sales", money(trend[b])}});

  auto order_line = [](const OrderRow& o) {
    return json{{"id", o.id},
                {"orderNumber", o.order_number},
                {"timestamp", o.timestamp},
                {"total", o.total},
                {"status", o.status}};
  };
  json recent = json::array();
  // `counted` is newest first, so its first 20 are the latest orders.
  for (std::size_t i = 0; i < counted.size() && i < 20; ++i)
    recent.push_back(order_line(*counted[i]));

  long long n = static_cast<long long>(counted.size());
  Purchases bought = purchases_in(conn, store, q.range, q.register_id);
  // The cash-out total is supplier payments, expenses and other cash-outs; refunds are listed
  // beside it and not added. The average ticket is 0 when no order counts, which avoids a division
  // by zero. Waste covers all registers even when one is chosen.
  json out = {
      {"filteredOrders", n},
      {"filteredExpenses", expense_count},
      {"day", day_figures_json(day)},
      {"totalSales", money(total_sales)},
      {"refunds", money(day.refunds)},
      {"netSales", money(day.net_sales())},
      {"totalEncaissement", money(day.received_total())},
      {"totalExpenses", money(expenses_total)},
      {"totalDecaissement", money(out_supplier + expenses_total + out_other)},
      {"totalTransactions", n},
      {"totalItems", lines.total_items},
      {"avgTicket", n ? api::cents(from_cents(total_sales) / n) : 0.0},
      {"totalGuests", guests},
      {"salesTrend", sales_trend},
      {"allItems", all_items},
      {"topCategories", top_categories},
      {"waitersPerformance", waiters_json},
      {"collectedSales", money(collected_sales)},
      {"pendingAmount", money(pending_amount)},
      {"pendingOrders", pending_orders},
      {"paidOrders", paid_orders},
      {"partialOrders", partial_orders},
      {"partialRemaining", money(partial_remaining)},
      {"outstandingCredit", money(day.outstanding_credit)},
      {"termSales", money(day.on_account_sales)},
      {"cashOut",
       {{"supplierPayments", money(out_supplier)},
        {"other", money(out_other)},
        {"refunds", money(day.refunds)}}},
      {"scope", nullptr},
      {"openingFloat", money(floats.opening)},
      {"drawer",
       {{"cashIn", money(drawer.cash_in)},
        {"cashOut", money(drawer.cash_out)},
        {"net", money(drawer.net())}}},
      {"takings",
       {{"cash", money(day.received["cash"])},
        {"card", money(day.received["card"])},
        {"ewallet", money(day.received["ewallet"])}}},
      {"waste", waste_in(conn, store, q.range)},
      {"purchases", {{"purchases", bought.purchases}, {"paid", bought.paid}}},
      {"recentOrders", recent},
      {"registerName", has_register ? register_name(conn, q.register_id) : ""},
  };
  // Without a register `scope` stays null, so the member is present either way.
  if (has_register)
    out["scope"] = {{"sales", money(scope_sales)},
                    {"collections", money(scope_collections)},
                    {"refunds", money(scope_refunds)},
                    {"orders", scope_orders.size()}};
  // Unlike `recentOrders`, this list holds all the counted orders. The expense lines were gathered
  // earlier under the same flag.
  if (q.lines) {
    json order_lines = json::array();
    for (const OrderRow* o : counted) order_lines.push_back(order_line(*o));
    out["lines"] = {{"orders", order_lines}, {"expenses", expense_lines}};
  }
  return out;
}

}  // namespace qz::reports
