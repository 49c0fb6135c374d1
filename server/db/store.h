// One data folder as the serving process sees it: database, schema, secrets, writer, readers.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "server/db/hooks.h"
#include "server/db/sign_in_cache.h"
#include "server/db/sqlite.h"
#include "server/db/writer.h"
#include "server/schema/collection.h"

namespace qz::db {

struct RecordChange {
  std::string action;  // create | update | delete
  std::string collection;
  nlohmann::json record;  // the stored record (before the delete, for a delete)
};

class Store {
 public:
  explicit Store(std::filesystem::path dir);
  ~Store();

  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path database_file() const { return dir_ / "data.db"; }
  std::filesystem::path storage_dir() const { return dir_ / "storage"; }

  schema::SchemaPtr schema() const;
  // Re-reads the collections from `c` (called after a committed schema change).
  void reload_schema(Connection& c);

  // This thread's read connection.
  Connection& reader() const;
  Writer& writer() { return *writer_; }
  // Record hooks; the records layer runs them inside each write's transaction.
  Hooks& hooks() { return hooks_registry_; }
  const Hooks& hooks() const { return hooks_registry_; }

  const std::string& token_secret() const { return token_secret_; }
  // 64 hex characters in `.quenzo_identity_key`; the host reads the same file.
  const std::string& identity_key() const { return identity_key_; }

  // Told about every committed record change, in commit order, on the writer's thread.
  using ChangeHook = std::function<void(const RecordChange&)>;
  void on_change(ChangeHook hook);
  void publish(const RecordChange& change) const;
  // Asked on the writer's connection just before a record is deleted (the row still readable),
  // so that who may see the delete is judged against the record as it was; the answers run
  // after the commit, in commit order.
  using DeleteHook = std::function<std::function<void()>(Connection&, const RecordChange&)>;
  void on_delete(DeleteHook hook);
  std::vector<std::function<void()>> prepare_delete(Connection& c,
                                                    const RecordChange& change) const;

  // Asked to end every open realtime stream: after data vanished wholesale, record by record
  // deletes would flood the terminals, so they reconnect and load afresh instead.
  void on_end_streams(std::function<void()> hook);
  void end_streams() const;

  // A counter the writer moves (just before and just after the commit) whenever a transaction
  // wrote one of the watched tables, or another process wrote the database: what was read from
  // those tables at an older value may be stale. Read it before reading the tables.
  std::uint64_t watched_generation() const {
    return watched_generation_.load(std::memory_order_acquire);
  }
  // Adds tables to the watched ones (before reading them for a cache).
  void watch_tables(const std::vector<std::string>& tables) const;
  // Verified tokens, valid while watched_generation() stays as it was when they were read.
  SignInCache& sign_ins() const { return sign_ins_; }

 private:
  void tables_written(const std::set<std::string>& tables, bool everything);

  std::filesystem::path dir_;
  std::unique_ptr<Writer> writer_;
  mutable std::mutex schema_mutex_;
  schema::SchemaPtr schema_;
  std::string token_secret_;
  std::string identity_key_;
  std::vector<ChangeHook> hooks_;
  std::vector<DeleteHook> delete_hooks_;
  std::vector<std::function<void()>> end_streams_hooks_;
  Hooks hooks_registry_;
  std::size_t id_;
  mutable std::mutex watched_mutex_;
  mutable std::set<std::string> watched_;
  std::atomic<std::uint64_t> watched_generation_{0};
  mutable SignInCache sign_ins_;
};

// Reads the secret kept in `file`, creating it (mode 0600) with `bytes` random bytes as hex.
std::string load_or_create_secret(const std::filesystem::path& file, std::size_t bytes);

}  // namespace qz::db
