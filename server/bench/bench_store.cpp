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

}  // namespace qz::bench
