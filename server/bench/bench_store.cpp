#include "server/bench/bench_store.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "server/api/context.h"
#include "server/api/routes.h"
#include "server/core/clock.h"
#include "server/orders/numbers.h"
#include "server/records/records.h"
#include "server/schema/collection.h"

namespace qz::bench {

BenchStore::BenchStore(const std::string& name, const std::filesystem::path& migrations)
    : folder_(name), store_(folder_.dir() / "pb") {
  migrate(store_, migrations);
}

std::string superuser_token(db::Store& store) {
  auto s = store.schema();
  const auto* su = s->find(schema::kSuperusers);
  nlohmann::json record;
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
  std::string head = stamp + "#" + orders::source_prefix(Source::Pos);
  std::string upper = head;
  upper.back() = static_cast<char>(upper.back() + 1);
  auto used = conn.prepare(
      "SELECT MAX(CAST(substr(order_number, ?1) AS INTEGER)) FROM orders WHERE order_number >= ?2 "
      "AND order_number < ?3");
  used.bind_all({static_cast<int64_t>(head.size() + 1), head, upper}).step();
  long long largest = used.integer(0);
  used.reset();
  auto settings = conn.prepare("SELECT id, orderCounters FROM settings ORDER BY rowid LIMIT 1");
  if (!settings.step()) throw std::runtime_error("no settings");
  std::string id = settings.text(0);
  nlohmann::json counters = nlohmann::json::parse(settings.text(1), nullptr, false);
  settings.reset();
  if (!counters.is_object()) counters = nlohmann::json::object();
  nlohmann::json& pos = counters["POS"];
  long long seq = pos.is_object() && pos.value("date", "") == stamp ? pos.value("seq", 0LL) : 0;
  long long next = std::max(largest, seq) + 1;
  pos = {{"date", stamp}, {"seq", next}};
  conn.prepare("UPDATE settings SET orderCounters = ?, updated = ? WHERE id = ?")
      .bind_all({counters.dump(), now_datetime(), id})
      .step();
  return orders::format_number(stamp, Source::Pos, next);
}

void move_register_in_sqlite(db::Connection& conn, const std::string& register_id, double cash,
                             double in, double out) {
  conn.prepare(
          "UPDATE cash_registers SET current_balance = current_balance + ?, total_in = total_in + "
          "?, total_out = total_out + ?, updated = ? WHERE id = ?")
      .bind_all({cash, in, out, now_datetime(), register_id})
      .step();
}

}  // namespace qz::bench
