// POST /api/admin/clear-db/execute: checks the right, the selection, the typed confirmation and
// (for sensitive data) the PIN, takes the backup when asked, then deletes in one transaction.
// A failure anywhere before the commit deletes nothing.
#include <set>
#include <string>
#include <vector>

#include "server/backup/backup_prepare.h"
#include "server/clear_db/clear_db.h"
#include "server/clear_db/relations.h"
#include "server/clear_db/selection.h"
#include "server/core/log.h"
#include "server/customers/balance.h"
#include "server/exercise/admin_common.h"

namespace qz::clear_db {

using exercise::refusal;
using nlohmann::json;

namespace {

constexpr const char* kConfirmWord = "CLEAR";

// The shared PIN check; its refusals (wrong, none set, locked out) all answer "invalid_pin",
// the reason in `detail`.
std::optional<http::Response> refuse_wrong_pin(api::RouteContext& rc) {
  auto refused = exercise::refuse_pin(rc, rc.body.value("pin", json()));
  if (!refused) return std::nullopt;
  json body = json::parse(refused->body, nullptr, false);
  json extra = {{"detail", body.value("error", "invalid_pin")}};
  if (body.contains("retryAfterSeconds")) extra["retryAfterSeconds"] = body["retryAfterSeconds"];
  return refusal(refused->status, "invalid_pin", extra);
}

struct Outcome {
  json counts = json::object();
  long long total = 0;
};

// Inside the write transaction: the plain deletes, the relations left dangling, the audit row.
Outcome clear(db::WriteContext& write, const db::Store& store, const Selection& selection,
              const json& auth, const json& backup) {
  auto s = store.schema();
  Outcome out;
  std::set<std::string> cleared;
  for (const Category* c : selection.categories) {
    long long n = 0;
    for (const auto& t : c->targets) {
      n += delete_target(write, store, *s, t);
      if (const schema::Collection* col = s->find(t.collection)) cleared.insert(col->name);
    }
    out.counts[c->key] = n;
    out.total += n;
  }
  drop_dangling_relations(write.conn, *s, cleared);
  // What the customers kept owe follows from the orders and payments kept.
  if (s->find("customers") && (cleared.count("orders") || cleared.count("payments"))) {
    std::vector<std::string> ids;
    auto st = write.conn.prepare("SELECT id FROM customers");
    while (st.step()) ids.push_back(st.text(0));
    for (const auto& id : ids) customers::refresh_balance(write, store, id);
  }

  json categories = json::array();
  for (const Category* c : selection.categories) categories.push_back(c->key);
  records::Requester system;
  system.auth = {{"collectionName", schema::kSuperusers}, {"id", ""}};
  if (const schema::Collection* logs = s->find("admin_audit_logs"))
    records::create_record(write, store, *s, *logs,
                           {{"action", "clear_db"},
                            {"actor", auth.is_object() ? auth.value("id", "") : ""},
                            {"actor_name", auth.is_object() ? auth.value("name", "") : ""},
                            {"categories", categories},
                            {"preset", selection.preset},
                            {"counts", out.counts},
                            {"total", out.total},
                            {"backup", backup.is_object() ? backup.value("backupFile", "") : ""}},
                           system);
  // Other terminals reconnect and load afresh rather than hear one delete per record.
  write.after_commit([&store] { store.end_streams(); });
  return out;
}

}  // namespace

void add_execute_route(api::Routes& routes, const Registry& registry) {
  const Registry* r = &registry;
  // No transaction of its own: the backup reads a snapshot beside the writer, and only the
  // deletes hold the writer.
  routes.add("POST", "/api/admin/clear-db/execute", api::TxMode::None,
             [r](api::RouteContext& rc) -> http::Response {
               if (auto refused = refuse_non_admin(rc)) return *refused;
               auto read = read_selection(rc.body, *r);
               if (auto* refused = std::get_if<http::Response>(&read)) return *refused;
               const Selection& selection = std::get<Selection>(read);
               if (selection.categories.empty()) return refusal(400, "nothing_selected");
               if (exercise::text_of(rc.body, "confirm") != kConfirmWord)
                 return refusal(400, "invalid_confirm");
               if (selection.sensitive)
                 if (auto refused = refuse_wrong_pin(rc)) return *refused;

               json backup = nullptr;
               if (rc.body.value("backup", false) == true) {
                 try {
                   backup = backup::describe(backup::write_backup(rc.store));
                 } catch (const std::exception& e) {
                   log::error(std::string("clear-db backup failed: ") + e.what());
                   return refusal(500, "backup_failed", {{"detail", e.what()}});
                 }
               }

               Outcome out;
               try {
                 api::write_now(rc.store, [&](db::WriteContext& write) {
                   out = clear(write, rc.store, selection, rc.auth, backup);
                 });
               } catch (const std::exception& e) {
                 log::error(std::string("clear-db failed: ") + e.what());
                 return refusal(500, "clear_failed", {{"detail", e.what()}});
               }
               json answer = {{"ok", true}, {"total", out.total}, {"counts", out.counts}};
               if (backup.is_object()) {
                 answer["backupName"] = backup["backupFile"];
                 answer["backup"] = backup;
               }
               return http::Response::json(200, answer);
             });
}

}  // namespace qz::clear_db
