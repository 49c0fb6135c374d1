/*
 * Seeds benchmark stores and restates some of the server's writes in plain SQL as floors to time
 * against. Constructing the store applies the migrations, so the helpers find their tables ready.
 * Some helpers write through the records layer, so that hooks run, while the year of orders goes
 * straight into SQLite. The helpers given a write context or a connection open no transaction
 * themselves: the caller's transaction decides when their writes commit.
 */
#include "server/bench/bench_store.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "server/api/context.h"
#include "server/api/routes.h"
#include "server/core/clock.h"
#include "server/core/ids.h"
#include "server/orders/numbers.h"
#include "server/records/records.h"
#include "server/schema/collection.h"

namespace qz::bench {

// The store's path comes from the folder, so folder_ must stay declared before store_: members are
// initialised in declaration order, whatever the order written here.
BenchStore::BenchStore(const std::string& name, const std::filesystem::path& migrations)
    : folder_(name), store_(folder_.dir() / "pb") {
  migrate(store_, migrations);
}

std::string superuser_token(db::Store& store) {
  auto s = store.schema();
  // su points into the schema held by s, so s has to stay in scope until the token is issued.
  const auto* su = s->find(schema::kSuperusers);
  nlohmann::json record;
  // The record is carried out of the lambda so that the token is issued only after the write has
  // returned.
  api::write_now(store, [&](db::WriteContext& ctx) {
    record = records::create_record(ctx, store, *s, *su,
                                    {{"email", "bench@quenzo.test"}, {"password", "bench-pass-1"}},
                                    records::server_requester())
                 .record;
  });
  return api::issue_token(store, *su, record);
}

nlohmann::json create_as_server(db::WriteContext& ctx, db::Store& store, const char* collection,
                                const nlohmann::json& fields) {
  auto s = store.schema();
  return records::create_record(ctx, store, *s, *s->find(collection), fields,
                                records::server_requester())
      .record;
}

std::vector<std::string> open_registers(db::WriteContext& ctx, db::Store& store, int count) {
  std::vector<std::string> ids;
  for (int r = 0; r < count; ++r)
    ids.push_back(create_as_server(ctx, store, "cash_registers",
                                   {{"name", "Till " + std::to_string(r)},
                                    {"initial_balance", 500},
                                    {"accept", {"cash", "card"}},
                                    {"is_active", true}})["id"]);
  return ids;
}

std::string next_pos_number_in_sqlite(db::Connection& conn, const std::string& stamp) {
  using orders::Source;
  // Numbers of one day and source share this head. The query cuts it off and takes the largest
  // remainder as an integer, because as text 10 would sort before 9.
  std::string head = stamp + "#" + orders::source_prefix(Source::Pos);
  std::string upper = head;
  // Raising the last byte gives the exclusive end of the range: a head ending in A would give B.
  // Every number starting with the head lies between the two, so an index on order_number can
  // serve the search.
  upper.back() = static_cast<char>(upper.back() + 1);
  auto used = conn.prepare(
      "SELECT MAX(CAST(substr(order_number, ?1) AS INTEGER)) FROM orders WHERE order_number >= ?2 "
      "AND order_number < ?3");
  // SQLite's substr counts from 1, so size + 1 is the first character after the head.
  used.bind_all({static_cast<int64_t>(head.size() + 1), head, upper}).step();
  long long largest = used.integer(0);
  used.reset();
  auto settings = conn.prepare("SELECT id, orderCounters FROM settings ORDER BY rowid LIMIT 1");
  if (!settings.step()) throw std::runtime_error("no settings");
  std::string id = settings.text(0);
  // With exceptions off, unreadable JSON gives a discarded value, which is not an object and is
  // replaced by an empty one below.
  nlohmann::json counters = nlohmann::json::parse(settings.text(1), nullptr, false);
  settings.reset();
  if (!counters.is_object()) counters = nlohmann::json::object();
  // A reference into counters, created as null if the key is missing. Assigning to pos further
  // down therefore changes what counters.dump() writes.
  nlohmann::json& pos = counters["POS"];
  // The stored counter counts only for the same day. With 7 the largest number in use, a counter
  // at 9 for this stamp gives 10, while a counter from another day is taken as 0 and gives 8. The
  // object check comes first because value() throws on anything else.
  long long seq = pos.is_object() && pos.value("date", "") == stamp ? pos.value("seq", 0LL) : 0;
  long long next = std::max(largest, seq) + 1;
  pos = {{"date", stamp}, {"seq", next}};
  conn.prepare("UPDATE settings SET orderCounters = ?, updated = ? WHERE id = ?")
      .bind_all({counters.dump(), now_datetime(), id})
      .step();
  return orders::format_number(stamp, Source::Pos, next);
}

std::filesystem::path floor_copy(db::Store& store, const std::string& name) {
  auto copy = store.database_file().parent_path() / (name + ".db");
  std::string quoted;
  // The path is spliced into an SQL string literal, so a single quote in it has to be doubled.
  for (char c : copy.string()) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  // VACUUM INTO refuses a target that already has content, so each copy in a run needs its own
  // name. It takes in committed pages still in the WAL, which copying the file alone would miss.
  db::Connection(store.database_file()).exec("VACUUM INTO '" + quoted + "'");
  return copy;
}

void move_register_in_sqlite(db::Connection& conn, const std::string& register_id, double cash,
                             double in, double out) {
  // The amounts are added inside SQL, so no earlier read can be stale. For 12.5 paid out, the
  // caller passes cash -12.5, in 0 and out 12.5: the balance falls while total_out grows.
  conn.prepare(
          "UPDATE cash_registers SET current_balance = current_balance + ?, total_in = total_in + "
          "?, total_out = total_out + ?, updated = ? WHERE id = ?")
      .bind_all({cash, in, out, now_datetime(), register_id})
      .step();
}

OrderLines order_lines(Lcg& rng, int products) {
  OrderLines out;
  // The draws run in a fixed order: line count, then product and quantity per line. Reordering or
  // adding a draw changes all the data seeded after it. The same product may appear on two lines.
  for (unsigned n = 1 + rng.next(5); n > 0; --n) {
    int p = static_cast<int>(rng.next(static_cast<unsigned>(products)));
    // Price and cost follow from the product number, so a product costs the same in every order.
    // Product 27 is priced 2 + 7 = 9 and costs 1 + 6 = 7, so a quantity of 2 adds 18 to the total
    // and 14 to the cost of goods.
    double qty = 1 + rng.next(3), price = 2 + p % 20;
    out.items.push_back({{"id", "prod" + std::to_string(p)},
                         {"name", "Product " + std::to_string(p)},
                         {"basePrice", price},
                         {"quantity", qty},
                         {"totalPrice", price * qty}});
    out.total += price * qty;
    out.cogs += (1 + p % 7) * qty;
  }
  return out;
}

void fill_year_of_orders(db::WriteContext& ctx, int orders) {
  using std::chrono::hours;
  using std::chrono::seconds;
  auto& conn = ctx.conn;
  std::string now = now_datetime();
  constexpr int kRegisters = 3;
  // The ids are fixed, yearreg0 to yearreg2, because the movements below pick their register by
  // number.
  for (int r = 0; r < kRegisters; ++r)
    conn.run(
        "INSERT INTO cash_registers (id, name, initial_balance, is_active, created, updated) "
        "VALUES (?, ?, 100, 1, ?, ?)",
        {"yearreg" + std::to_string(r), "Register " + std::to_string(r), now, now});
  // Both statements are prepared once and reused for every order, which spares parsing the SQL
  // again on each pass.
  auto order = conn.prepare(
      "INSERT INTO orders (id, order_number, status, payment_status, payment_method, source, "
      "subtotal, total, amount_paid, total_cogs, waiter_name, updatedBy, items, timestamp, "
      "created, "
      "updated) VALUES (?, ?, 'completed', 'paid', ?, 'POS', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  auto movement = conn.prepare(
      "INSERT INTO cash_transactions (id, register_id, type, operation_type, amount, "
      "payment_method, related_order_id, created, updated) VALUES (?, ?, 'encaissement', 'sale', "
      "?, ?, ?, ?, ?)");
  static const char* kMethods[] = {"cash", "card"};
  Lcg rng;
  auto first_day = std::chrono::system_clock::now() - hours(24 * 365);
  // At least 1, so that fewer than 365 orders don't lead to a division by zero below. With 36,500
  // orders it is 100, and order 250 falls on day 2, 50 minutes after the starting time of day.
  const int per_day = std::max(1, orders / 365);
  for (int i = 0; i < orders; ++i) {
    auto when = first_day + hours(24 * (i / per_day)) + seconds(i % per_day * 60);
    std::string stamp = format_datetime(when), id = random_id();
    // The names bind to the fields of OrderLines by position, so reordering that struct would
    // silently swap total and cogs.
    auto [items, total, cogs] = order_lines(rng, 60);
    std::string method = kMethods[rng.next(2)];
    // Numbers of their own, apart from the day numbers the server gives.
    order.bind(1, id).bind(2, "year " + std::to_string(i)).bind(3, method);
    // Subtotal, total and amount paid are the same figure: these orders carry no tax or discount
    // and are paid in full.
    order.bind(4, total).bind(5, total).bind(6, total).bind(7, cogs);
    order.bind(8, "Waiter " + std::to_string(rng.next(6)));
    order.bind(9, "User " + std::to_string(rng.next(4)) + ":till");
    order.bind(10, items.dump()).bind(11, stamp).bind(12, stamp).bind(13, stamp);
    order.step();
    // SQLite takes no new bindings on a stepped statement until it is reset.
    order.reset();
    movement.bind(1, random_id()).bind(2, "yearreg" + std::to_string(rng.next(kRegisters)));
    // The movement repeats its order's total, method, id and time, so sales and cash agree when
    // they are compared.
    movement.bind(3, total).bind(4, method).bind(5, id).bind(6, stamp).bind(7, stamp);
    movement.step();
    movement.reset();
  }
}

}  // namespace qz::bench
