// The single writer: every write runs on one thread, and the writes queued while a transaction
// is open share the next one (group commit), each under its own savepoint so that one failing
// request rolls back only its own changes.
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "server/db/sqlite.h"

namespace qz::db {

class WriteContext {
 public:
  explicit WriteContext(Connection& c) : conn(c) {}
  Connection& conn;
  // Runs once the transaction holding this job's savepoint has committed.
  void after_commit(std::function<void()> fn) { pending_.push_back(std::move(fn)); }

 private:
  friend class Writer;
  std::vector<std::function<void()>> pending_;
};

struct WriteJob {
  // Answers true to keep its changes, false to roll its savepoint back.
  std::function<bool(WriteContext&)> work;
  // Told whether its changes are now committed.
  std::function<void(bool committed)> done;
};

class Writer {
 public:
  // Told, on the writer's thread, the tables a transaction may have written: once just before
  // its COMMIT and once after it (committed or not), so that a cache of what those tables held
  // is never filled from the old rows after the second call. `everything` is set when another
  // process wrote the database meanwhile (its tables are unknown).
  using TablesWritten = std::function<void(const std::set<std::string>& tables, bool everything)>;
  explicit Writer(const std::filesystem::path& file, std::size_t max_batch = 512,
                  TablesWritten tables_written = nullptr);
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  void submit(WriteJob job);
  // Runs queued work to its end and stops the thread.
  void stop();

 private:
  void loop();
  void run_batch(std::vector<WriteJob>& batch);
  // Whether another connection committed since the last call (PRAGMA data_version).
  bool written_elsewhere();

  Connection conn_;
  std::size_t max_batch_;
  TablesWritten tables_written_;
  // Tables the statements run on conn_ may have written since the last report.
  std::set<std::string> touched_;
  long long data_version_ = -1;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<WriteJob> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace qz::db
