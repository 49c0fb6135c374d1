/*
 * Opens a data folder and ties together its secrets, schema, writer and per-thread read
 * connections. Construction prepares folders, secrets and system tables and loads the schema
 * before the writer is made. The writer then reports the tables it wrote, and a hit on a watched
 * one moves a counter that tells caches their data may be stale. The hook lists have no lock, so
 * hooks must be registered before other threads start to call them.
 */
#include "server/db/store.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <map>

#include "server/core/atomic_file.h"
#include "server/core/ids.h"
#include "server/db/ddl.h"

namespace qz::db {

namespace {
// Numbers are not handed out twice, unlike addresses, so a thread's reader map cannot give a new
// store the connection of a destroyed one.
std::atomic<std::size_t> g_next_store{1};
}

namespace {
bool is_hex_secret(const std::string& s, std::size_t bytes) {
  // Only lowercase digits pass, two per byte: 32 bytes need exactly 64 characters.
  return s.size() == bytes * 2 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}
// SQLite names tables without regard to case.
std::string folded(std::string name) {
  for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}
std::string read_secret(const std::filesystem::path& file) {
  std::string s = read_file(file);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}
}  // namespace

std::string load_or_create_secret(const std::filesystem::path& file, std::size_t bytes) {
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    std::string s = read_secret(file);
    if (is_hex_secret(s, bytes)) return s;
    std::filesystem::remove(file, ec);  // unreadable: replaced below
  }
  // Linked into place only when still missing, so two processes starting on one folder at once
  // end up with the same secret.
  auto staged = file;
  staged += ".new-" + random_hex(6);
  write_file_atomic(staged, random_hex(bytes), 0600);
  // Fails when `file` already exists, and that error is ignored on purpose: the read below then
  // picks up the secret the other process put there.
  std::filesystem::create_hard_link(staged, file, ec);
  std::filesystem::remove(staged);
  std::string s = read_secret(file);
  if (!is_hex_secret(s, bytes)) throw std::runtime_error("cannot create " + file.string());
  return s;
}

Store::Store(std::filesystem::path dir) : dir_(std::move(dir)), id_(g_next_store++) {
  std::filesystem::create_directories(dir_);
  std::filesystem::create_directories(storage_dir());
  std::filesystem::create_directories(dir_ / "backups");
  token_secret_ = load_or_create_secret(dir_ / ".token_secret", 32);
  identity_key_ = load_or_create_secret(dir_ / ".quenzo_identity_key", 32);
  {
    // The scope closes this setup connection before the writer is made; the schema is read after
    // the commit.
    Connection c(database_file());
    Transaction tx(c);
    db::ensure_system_tables(c);
    tx.commit();
    schema_ = db::load_schema(c);
  }
  writer_ = std::make_unique<Writer>(database_file(), 512,
                                     [this](const std::set<std::string>& tables, bool everything) {
                                       tables_written(tables, everything);
                                     });
}

void Store::watch_tables(const std::vector<std::string>& tables) const {
  std::lock_guard lock(watched_mutex_);
  // Names are folded here and again in tables_written(), so watching "Users" matches a write to
  // "users".
  for (const auto& t : tables) watched_.insert(folded(t));
}

void Store::tables_written(const std::set<std::string>& tables, bool everything) {
  bool hit = everything;
  if (!hit) {
    std::lock_guard lock(watched_mutex_);
    for (const auto& t : tables)
      if (watched_.count(folded(t))) {
        hit = true;
        break;
      }
  }
  // One step per call, however many watched tables were written; readers compare the value for
  // equality only.
  if (hit) watched_generation_.fetch_add(1, std::memory_order_acq_rel);
}

// The writer's callback uses the watched set, its mutex and the counter, which are declared after
// writer_ and so destroyed before it. Stopping the writer here comes while they still exist.
Store::~Store() { writer_->stop(); }

schema::SchemaPtr Store::schema() const {
  std::lock_guard lock(schema_mutex_);
  return schema_;
}

void Store::reload_schema(Connection& c) {
  // Loaded before taking the lock, so callers of schema() wait only for the pointer to be
  // replaced.
  auto fresh = db::load_schema(c);
  std::lock_guard lock(schema_mutex_);
  schema_ = std::move(fresh);
}

Connection& Store::reader() const {
  // One connection per thread and store; WAL lets them read beside the writer.
  thread_local std::map<std::size_t, std::unique_ptr<Connection>> readers;
  // An empty slot means this thread has not read from this store yet; the connection made for it
  // stays until the thread ends.
  auto& slot = readers[id_];
  if (!slot) slot = std::make_unique<Connection>(database_file());
  return *slot;
}

void Store::on_change(ChangeHook hook) { hooks_.push_back(std::move(hook)); }

void Store::publish(const RecordChange& change) const {
  for (const auto& h : hooks_) h(change);
}

void Store::on_end_streams(std::function<void()> hook) {
  end_streams_hooks_.push_back(std::move(hook));
}

void Store::end_streams() const {
  for (const auto& h : end_streams_hooks_) h();
}

void Store::on_delete(DeleteHook hook) { delete_hooks_.push_back(std::move(hook)); }

std::vector<std::function<void()>> Store::prepare_delete(Connection& c,
                                                         const RecordChange& change) const {
  std::vector<std::function<void()>> out;
  for (const auto& h : delete_hooks_)
    if (auto fn = h(c, change)) out.push_back(std::move(fn));
  return out;
}

}  // namespace qz::db
