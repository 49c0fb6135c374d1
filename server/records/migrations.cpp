/*
 * Applies JSON schema files to a store, one writer job per file. apply_migrations sorts the files,
 * then submits a job for each and waits for its commit result before going on, so a file can build
 * on those before it. Inside the job, apply_file changes the database and a working copy of the
 * schema side by side; the store's own schema follows after the commit. The _migrations row that
 * marks a file as done is written in the same job as its changes.
 */
#include "server/records/migrations.h"

#include <algorithm>
#include <future>
#include <map>

#include "server/core/api_error.h"
#include "server/core/atomic_file.h"
#include "server/core/clock.h"
#include "server/db/ddl.h"
#include "server/records/records.h"

namespace qz::records {

using db::drop_collection;
using db::save_collection;
using schema::Collection;
using schema::collection_from_json;
using schema::kSuperusers;
using schema::Schema;

using nlohmann::json;

namespace {

std::map<std::string, MigrationStep>& steps() {
  static std::map<std::string, MigrationStep> registry;
  return registry;
}

// The id is tried before the name, so a definition whose id is known updates that collection even
// when its name differs.
void upsert_collection(db::Connection& conn, Schema& work, const json& def) {
  std::string key = def.value("id", "");
  const Collection* old = key.empty() ? nullptr : work.find(key);
  if (!old) old = work.find(def.value("name", ""));
  Collection col = collection_from_json(def, old);
  save_collection(conn, work, col, old);
  for (auto& c : work.collections)
    if (c.id == col.id) {
      c = col;
      return;
    }
  work.collections.push_back(col);
}

void apply_file(db::WriteContext& ctx, db::Store& store, const json& doc) {
  Schema work = *store.schema();
  json collections = doc.is_array() ? doc : doc.value("collections", json::array());
  for (const auto& def : collections) upsert_collection(ctx.conn, work, def);
  if (doc.is_object()) {
    for (const auto& name : doc.value("deleteCollections", json::array())) {
      const Collection* c = work.find(name.get<std::string>());
      if (!c) continue;
      drop_collection(ctx.conn, *c);
      // `c` was found in `work` and must not be used once entries are erased, so drop_collection
      // has to come first.
      std::erase_if(work.collections, [&](const Collection& x) { return x.name == name; });
    }
    records::Requester root;
    root.auth = {{"collectionName", kSuperusers}, {"id", ""}};
    for (const auto& seed : doc.value("records", json::array())) {
      const Collection* c = work.find(seed.value("collection", ""));
      if (!c)
        throw std::runtime_error("seed for unknown collection \"" + seed.value("collection", "") +
                                 "\"");
      json record = seed.value("record", json::object());
      std::string id = record.value("id", "");
      if (id.empty()) throw std::runtime_error("seed records need an id");
      // An id already stored keeps its record as it is; this lookup is why a seed without an id is
      // refused.
      if (records::find_record(ctx.conn, *c, id)) continue;
      records::create_record(ctx, store, work, *c, record, root);
    }
    for (const auto& name : doc.value("steps", json::array())) {
      auto it = steps().find(name.get<std::string>());
      if (it == steps().end())
        throw std::runtime_error("unknown migration step \"" + name.get<std::string>() + "\"");
      // Steps are handed `work` because store.schema() does not show this file's collections until
      // the commit hook has run.
      it->second(ctx, store, work);
    }
  }
}

}  // namespace

void add_migration_step(const std::string& name, MigrationStep step) {
  steps()[name] = std::move(step);
}

MigrationReport apply_migrations(db::Store& store, const std::filesystem::path& folder) {
  MigrationReport report;
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return report;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".json")
      files.push_back(entry.path());
  // Directory order is unspecified and names compare as text: "0010_x.json" follows "0002_x.json",
  // but "10_x.json" would come before "2_x.json".
  std::sort(files.begin(), files.end(),
            [](const auto& a, const auto& b) { return a.filename() < b.filename(); });

  for (const auto& file : files) {
    std::string name = file.filename().string();
    // Parsed before the _migrations lookup, so a file applied long ago must still be valid JSON or
    // the run stops here.
    json doc = json::parse(read_file(file), nullptr, false);
    if (doc.is_discarded() || !(doc.is_object() || doc.is_array()))
      throw std::runtime_error(name + ": not a JSON schema file");
    // The job captures these locals by reference; waiting on the future below keeps them alive
    // until the callback has run.
    std::promise<bool> done;
    std::string failure;
    bool applied_now = false;
    store.writer().submit(
        db::WriteJob{[&](db::WriteContext& ctx) -> bool {
                       try {
                         auto st = ctx.conn.prepare("SELECT 1 FROM _migrations WHERE file = ?");
                         st.bind(1, name);
                         if (st.step()) return true;
                         // Another process may have applied earlier files since this one
                         // loaded its schema; the write lock makes this read current.
                         store.reload_schema(ctx.conn);
                         apply_file(ctx, store, doc);
                         ctx.conn.run("INSERT INTO _migrations (file, applied) VALUES (?, ?)",
                                      {name, now_datetime()});
                         ctx.after_commit([&store] { store.reload_schema(store.reader()); });
                         applied_now = true;
                         return true;
                       } catch (const ApiError& e) {
                         failure = e.what();
                         if (!e.data.empty()) failure += " " + e.data.dump();
                       } catch (const std::exception& e) {
                         failure = e.what();
                       }
                       // Both handlers end here: false keeps the file's changes from being
                       // committed, and `failure` carries the reason to the waiting caller.
                       return false;
                     },
                     [&](bool committed) { done.set_value(committed); }});
    bool committed = done.get_future().get();
    // `failure` is still empty when the job returned true but the commit did not succeed.
    if (!committed)
      throw std::runtime_error(name + ": " + (failure.empty() ? "could not be applied" : failure));
    if (applied_now) report.applied.push_back(name);
  }
  return report;
}

}  // namespace qz::records
