#include "server/bench/bench_store.h"

#include <nlohmann/json.hpp>

#include "server/api/context.h"
#include "server/api/routes.h"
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

}  // namespace qz::bench
