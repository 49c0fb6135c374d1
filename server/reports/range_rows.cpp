/*
 * Turns two instants of a request into an interval and reads what falls in it: orders with
 * optional item lines, cash movements, opening floats, expenses, waste and purchases. A caller
 * gets a Range first and passes it to the readers, which share nothing but the connection. Its
 * text ends are bound into the SQL, where dates compare as text. Readers other than the one for
 * orders look up their main collection in the schema first and answer empty or 0 without it. Sums
 * made in SQL round each row to whole cents before adding.
 */
#include "server/reports/range_rows.h"

#include <algorithm>

#include "server/cash/drawer.h"
#include "server/cash/ledger.h"
#include "server/core/api_error.h"

namespace qz::reports {

namespace {

// Later than any stored date-time.
constexpr const char* kEndOfTime = "9999-12-31 23:59:59.999Z";

// Asked before a statement is prepared, because SQLite refuses to prepare a query on a table that
// does not exist.
bool has(const db::Store& store, const char* collection) {
  return store.schema()->find(collection) != nullptr;
}

// A column of a collection another branch builds; a literal stands in while it lacks the field.
std::string column_or(const db::Store& store, const char* collection, const char* field,
                      const char* fallback) {
  // The result is spliced into SQL text, so names and fallbacks must be literals of the code, not
  // request values. Without a `type` field the waste query tests '' = 'waste' and matches no row;
  // without `value` it sums zeros.
  const schema::Collection* c = store.schema()->find(collection);
  return c && c->field(field) ? std::string("\"") + field + "\"" : std::string(fallback);
}

}  // namespace

SysMillis read_instant(const json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || !it->is_string())
    throw coded_error(400, "invalid_request", std::string(key) + " must be a date text.", key);
  auto t = query::parse_datetime(it->get<std::string>());
  if (!t) throw coded_error(400, "invalid_request", std::string(key) + " is not a date.", key);
  return *t;
}

Range read_range(const json& body, const char* from_key, const char* to_key) {
  SysMillis a = read_instant(body, from_key), b = read_instant(body, to_key);
  // Swapped before the text forms are made, so that `from` and `to` follow `start` and `end`. Left
  // reversed, a test of `>= from AND <= to` would match nothing.
  if (b < a) std::swap(a, b);
  return {a, b, query::format_datetime(a), query::format_datetime(b)};
}

std::string operator_of(const std::string& updated_by) {
  // Without a colon `find` gives npos and the whole text is kept. " desk 1 :abc" becomes "desk 1",
  // and a blank name becomes the empty text.
  std::string name = updated_by.substr(0, updated_by.find(':'));
  auto first = name.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return name.substr(first, name.find_last_not_of(" \t") - first + 1);
}

namespace {

// A member as the pages' loose records are read: a text, or a number written as text.
std::string text_at(const db::Statement& row, int i) {
  int type = row.column_type(i);
  return type == SQLITE_TEXT || type == SQLITE_INTEGER || type == SQLITE_FLOAT ? row.text(i) : "";
}

// A number, or a text that starts with one; anything else counts 0.
double number_at(const db::Statement& row, int i) {
  int type = row.column_type(i);
  if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) return row.real(i);
  if (type != SQLITE_TEXT) return 0;
  try {
    std::size_t used = 0;
    // `stod` reads the leading number, so "2.5 kg" gives 2.5, while a text with none throws and
    // counts 0. Texts such as "inf" and "nan" do parse; the finite test keeps them from spoiling a
    // sum.
    double v = std::stod(row.text(i), &used);
    return std::isfinite(v) ? v : 0;
  } catch (...) {
    return 0;
  }
}

// Reads by position, so the indexes must stay in step with `kOrderColumns`. A column added there
// also shifts the item columns 21 to 26 that `orders_in` reads after these.
OrderRow order_at(const db::Statement& st) {
  OrderRow o;
  o.id = st.text(0);
  o.order_number = st.text(1);
  o.timestamp = st.text(2);
  o.status = st.text(3);
  o.payment_status = st.text(4).empty() ? "unpaid" : st.text(4);
  o.payment_method = st.text(5);
  o.is_term_payment = st.integer(6) == 1;
  o.total = st.real(7);
  o.amount_paid = st.real(8);
  o.tip = st.real(9);
  o.waiter_id = st.text(10);
  o.waiter_name = st.text(11);
  o.guests = st.real(12);
  o.customer_id = st.text(13);
  o.operator_name = operator_of(st.text(14));
  o.total_cogs = st.real(15);
  o.subtotal = st.real(16);
  o.discount = st.real(17);
  o.tax = st.real(18);
  o.promotions = st.real(19);
  o.register_id = text_at(st, 20);
  // A timestamp that does not parse leaves the zero instant. Such an order can still be in the
  // answer, since SQL compares the text, but tests on `at` then see the zero instant.
  o.at = query::parse_datetime(o.timestamp).value_or(SysMillis{});
  return o;
}

// Columns 0 to 20 of an order. Column 19 adds up the discounts of the applied promotions, 2 and
// 1.5 giving 3.5; the CASE swaps in an empty list for text that is not a JSON array, because
// json_each raises an error on malformed JSON and would end the whole query.
constexpr const char* kOrderColumns =
    "o.id, o.order_number, o.timestamp, o.status, o.payment_status, o.payment_method, "
    "o.is_term_payment, o.total, o.amount_paid, o.tip, o.waiter_id, o.waiter_name, o.guests, "
    "o.customer_id, o.updatedBy, o.total_cogs, o.subtotal, o.discount, o.tax, "
    "(SELECT COALESCE(SUM(json_extract(p.value, '$.discountAmount')), 0) FROM "
    "json_each(CASE WHEN json_valid(o.applied_promotions) AND json_type(o.applied_promotions) = "
    "'array' THEN o.applied_promotions ELSE '[]' END) p WHERE p.type = 'object'), "
    "o.register_id";

}  // namespace

// Without `lines` SQLite does the sorting; with them the joined rows are taken as they come and
// sorted in memory when needed. `members` is spliced into the SQL, so it must come from the code
// and yield exactly five expressions, read by position as columns 22 to 26.
std::vector<OrderRow> orders_in(db::Connection& conn, const Range& r, const std::string& members,
                                std::vector<ItemLine>* lines) {
  std::vector<OrderRow> out;
  {
    // A month holds tens of thousands of orders: one allocation rather than moves on growth.
    auto count =
        conn.prepare("SELECT COUNT(*) FROM orders WHERE timestamp >= ? AND timestamp <= ?");
    count.bind(1, r.from).bind(2, r.to);
    if (count.step()) out.reserve(static_cast<std::size_t>(count.integer(0)));
  }
  if (!lines) {
    auto st = conn.prepare(std::string("SELECT ") + kOrderColumns +
                           " FROM orders o WHERE o.timestamp >= ? AND o.timestamp <= ? "
                           "ORDER BY o.timestamp DESC, o.id");
    st.bind(1, r.from).bind(2, r.to);
    while (st.step()) out.push_back(order_at(st));
    return out;
  }
  // An order's rows come one after the other, one per item (one with no item when it has none).
  auto st = conn.prepare(
      std::string("SELECT ") + kOrderColumns + ", i.key, " + members +
      " FROM orders o LEFT JOIN json_each(CASE WHEN json_valid(o.items) AND "
      "json_type(o.items) = 'array' THEN o.items ELSE '[]' END) i ON i.type = 'object' "
      "WHERE o.timestamp >= ? AND o.timestamp <= ?");
  st.bind(1, r.from).bind(2, r.to);
  lines->clear();
  // Room for four lines an order, a guess that saves regrowth; longer lists still fit.
  lines->reserve(out.capacity() * 4);
  while (st.step()) {
    // A new order starts when the id differs from the last one pushed. This relies on an order's
    // rows being adjacent: interleaved rows would push the same order twice.
    if (out.empty() || st.text(0) != out.back().id) out.push_back(order_at(st));
    // The item key is NULL when the left join found no item object. The order has been kept above,
    // but it gets no line.
    if (st.column_type(21) == SQLITE_NULL) continue;
    // ItemLine declares category before quantity and price, while `members` gives it last, hence
    // 26 ahead of 24 and 25.
    lines->push_back({out.size() - 1, st.integer(21), text_at(st, 22), text_at(st, 23),
                      text_at(st, 26), number_at(st, 24), number_at(st, 25)});
  }
  // The index gives the newest first already; orders of the same time still go by id.
  auto before = [](const OrderRow& a, const OrderRow& b) {
    return a.timestamp != b.timestamp ? a.timestamp > b.timestamp : a.id < b.id;
  };
  if (std::is_sorted(out.begin(), out.end(), before)) return out;
  // `order` holds the old place at each new position and `place` is its inverse. Orders timed 9,
  // 11 and 10 give order {1, 2, 0} and place {2, 0, 1}, so a line that pointed to order 0 must
  // point to 2.
  std::vector<std::size_t> order(out.size()), place(out.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return before(out[a], out[b]); });
  std::vector<OrderRow> sorted;
  sorted.reserve(out.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    place[order[i]] = i;
    sorted.push_back(std::move(out[order[i]]));
  }
  for (auto& line : *lines) line.order = place[line.order];
  // Stable, so that items of one order keep their sequence while the lines are regrouped to follow
  // the sorted orders.
  std::stable_sort(lines->begin(), lines->end(),
                   [](const ItemLine& a, const ItemLine& b) { return a.order < b.order; });
  return sorted;
}

std::vector<CashRow> cash_rows_in(db::Connection& conn, const db::Store& store, const Range& r) {
  std::vector<CashRow> out;
  if (!has(store, "cash_transactions")) return out;
  auto st = conn.prepare(
      "SELECT register_id, type, operation_type, amount, payment_method, related_order_id, "
      "transfer_register_id, id FROM cash_transactions WHERE created >= ? AND created <= ? "
      "ORDER BY created DESC, id DESC");
  st.bind(1, r.from).bind(2, r.to);
  // CashRow takes the payment method and order id before the amount, so columns 4 and 5 are passed
  // ahead of 3.
  while (st.step())
    out.push_back({st.text(0), st.text(1), st.text(2), st.text(4), st.text(5), st.real(3),
                   st.text(6), st.text(7)});
  return out;
}

ShiftFloats shift_floats_in(db::Connection& conn, const db::Store& store, const Range& r,
                            const std::string& register_id) {
  ShiftFloats out;
  if (!has(store, "cash_registers")) return out;
  // The registers' cash now, less what has moved it since the range began.
  auto now = conn.prepare(
      "SELECT COALESCE(SUM(CAST(ROUND(current_balance * 100) AS INTEGER)), 0) FROM "
      "cash_registers WHERE ?1 = '' OR id = ?1");
  now.bind(1, register_id);
  now.step();
  // Works back from the present: 500.00 in the drawers now and a net 120.00 moved since the start
  // give an opening of 380.00. The sum runs to the end of time, not to `r.to`, because the current
  // balance also holds what moved after the range.
  out.opening = now.integer(0) - cash::drawer_cash(conn, register_id, r.from, kEndOfTime).net();
  auto st = conn.prepare(
      "SELECT id, category FROM cash_transactions WHERE category IN (?1, ?5, ?6) AND created >= "
      "?2 AND created <= ?3 AND (?4 = '' OR register_id = ?4)");
  st.bind(1, cash::kOpeningDifference).bind(2, r.from).bind(3, r.to).bind(4, register_id);
  st.bind(5, cash::kClosingDifference).bind(6, cash::kFromTheSafe);
  // Only ids are collected; a caller matches them with the cash rows of the same range. Both kinds
  // of difference go to `movements`, cash from or to the safe goes to `safe`.
  while (st.step())
    (st.text(1) == cash::kFromTheSafe ? out.safe : out.movements).insert(st.text(0));
  return out;
}

std::vector<ExpenseRow> expenses_in(db::Connection& conn, const db::Store& store, const Range& r) {
  std::vector<ExpenseRow> out;
  if (!has(store, "expenses")) return out;
  // The left join keeps an expense whose category no longer exists; its name is then empty, but
  // the category id is still returned.
  auto st = conn.prepare(
      "SELECT e.date, e.source_id, e.category, COALESCE(c.name, ''), e.payment_method, e.amount "
      "FROM expenses e LEFT JOIN expense_categories c ON c.id = e.category "
      "WHERE e.date >= ? AND e.date <= ? ORDER BY e.date DESC, e.id");
  st.bind(1, r.from).bind(2, r.to);
  while (st.step())
    out.push_back({st.text(0), st.text(1), st.text(2), st.text(3), st.text(4), st.real(5)});
  return out;
}

double waste_in(db::Connection& conn, const db::Store& store, const Range& r) {
  if (!has(store, "stock_movements")) return 0;
  // SUM gives NULL when no row matches, which COALESCE turns into 0. No register is asked for, so
  // the waste covers the whole business.
  auto st = conn.prepare("SELECT COALESCE(SUM(CAST(ROUND(" +
                         column_or(store, "stock_movements", "value", "0") +
                         " * 100) AS INTEGER)), 0) FROM stock_movements WHERE " +
                         column_or(store, "stock_movements", "type", "''") +
                         " = 'waste' AND created >= ? AND created <= ?");
  st.bind(1, r.from).bind(2, r.to);
  st.step();
  return from_cents(st.integer(0));
}

}  // namespace qz::reports

namespace qz::reports {

Purchases purchases_in(db::Connection& conn, const db::Store& store, const Range& r,
                       const std::string& register_id) {
  Purchases out;
  auto sum = [&](const char* collection, const char* amount, const char* register_column) {
    if (!has(store, collection)) return 0.0;
    // A missing status counts as not cancelled: without the COALESCE, NULL != 'cancelled' would be
    // NULL and drop the row. Where the collection has no date field, '' is compared with the
    // range's start and nothing is summed.
    std::string sql = "SELECT COALESCE(SUM(CAST(ROUND(" +
                      column_or(store, collection, amount, "0") + " * 100) AS INTEGER)), 0) FROM " +
                      collection + " WHERE COALESCE(" +
                      column_or(store, collection, "status", "''") + ", '') != 'cancelled' AND " +
                      column_or(store, collection, "date", "''") + " >= ? AND " +
                      column_or(store, collection, "date", "''") + " <= ?";
    // Receipts pass no register column, so they are summed for all registers even when one is
    // named. The third parameter exists only when this clause is added, so the bind below hangs on
    // the same flag.
    bool by_register = register_column && !register_id.empty();
    if (by_register) sql += " AND " + column_or(store, collection, register_column, "''") + " = ?";
    auto st = conn.prepare(sql);
    st.bind(1, r.from).bind(2, r.to);
    if (by_register) st.bind(3, register_id);
    st.step();
    return from_cents(st.integer(0));
  };
  out.purchases = sum("stock_receipts", "total_value", nullptr);
  out.paid = sum("supplier_payments", "amount", "register_id");
  return out;
}

}  // namespace qz::reports
