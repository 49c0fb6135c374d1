/*
 * Takes write jobs from any thread and runs them in batches on one thread, each batch in a single
 * SQLite transaction. `submit` and `stop` share the queue and the stop flag with `loop` under
 * `mutex_`; once the thread runs, `conn_`, `touched_` and `data_version_` belong to it alone and
 * need no lock. A job's `done` is called after the transaction has ended, or directly by `submit`
 * once stopping has begun.
 */
#include "server/db/writer.h"

#include "server/core/log.h"

namespace qz::db {

Writer::Writer(const std::filesystem::path& file, std::size_t max_batch,
               TablesWritten tables_written)
    : conn_(file), max_batch_(max_batch), tables_written_(std::move(tables_written)) {
  if (tables_written_) conn_.note_written_tables(&touched_);
  // Stores the first reading as the baseline. With `data_version_` still -1 the call answers
  // false, so opening the database is not reported as a foreign write.
  written_elsewhere();
  thread_ = std::thread([this] { loop(); });
}

bool Writer::written_elsewhere() {
  auto st = conn_.prepare("PRAGMA data_version");
  long long now = st.step() ? st.integer(0) : 0;
  bool changed = data_version_ >= 0 && now != data_version_;
  data_version_ = now;
  return changed;
}

Writer::~Writer() { stop(); }

void Writer::submit(WriteJob job) {
  bool refused = false;
  {
    std::lock_guard lock(mutex_);
    if (stopping_)
      refused = true;
    else
      queue_.push_back(std::move(job));
  }
  // Called after the lock is released, so a `done` that submits again does not deadlock on
  // `mutex_`.
  if (refused)
    job.done(false);
  else
    wake_.notify_one();
}

void Writer::stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && !thread_.joinable()) return;
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void Writer::loop() {
  for (;;) {
    std::vector<WriteJob> batch;
    {
      std::unique_lock lock(mutex_);
      // While idle, a write by another process (a command line on the same folder) is still
      // reported within a quarter of a second.
      while (!wake_.wait_for(lock, std::chrono::milliseconds(250),
                             [this] { return stopping_ || !queue_.empty(); })) {
        if (!tables_written_) continue;
        lock.unlock();
        bool elsewhere = false;
        try {
          elsewhere = written_elsewhere();
        } catch (const std::exception&) {
          // A failed reading counts as a foreign write: a needless report is harmless, a missed
          // one would leave stale rows cached.
          elsewhere = true;
        }
        if (elsewhere) tables_written_({}, true);
        lock.lock();
      }
      // An empty queue here means `stopping_` ended the wait, so jobs queued before the stop still
      // run.
      if (queue_.empty()) return;
      while (!queue_.empty() && batch.size() < max_batch_) {
        batch.push_back(std::move(queue_.front()));
        queue_.pop_front();
      }
    }
    run_batch(batch);
  }
}

void Writer::run_batch(std::vector<WriteJob>& batch) {
  std::vector<bool> kept(batch.size(), false);
  std::vector<std::function<void()>> after;
  bool committed = false;
  bool elsewhere = false;
  auto report = [&] {
    if (tables_written_ && (elsewhere || !touched_.empty())) tables_written_(touched_, elsewhere);
  };
  try {
    conn_.exec("BEGIN IMMEDIATE");
    // Under the write lock no other process can commit until this transaction ends.
    if (tables_written_) elsewhere = written_elsewhere();
    for (std::size_t i = 0; i < batch.size(); ++i) {
      conn_.exec("SAVEPOINT job");
      WriteContext ctx(conn_);
      bool ok = false;
      try {
        ok = batch[i].work(ctx);
      } catch (const std::exception& e) {
        log::error(std::string("write failed: ") + e.what());
      }
      // ROLLBACK TO undoes the changes but leaves the savepoint on the stack, so RELEASE must
      // follow for failed jobs too.
      if (!ok) conn_.exec("ROLLBACK TO job");
      conn_.exec("RELEASE job");
      kept[i] = ok;
      if (ok)
        for (auto& fn : ctx.pending_) after.push_back(std::move(fn));
    }
    report();
    conn_.exec("COMMIT");
    committed = true;
  } catch (const std::exception& e) {
    log::error(std::string("transaction failed: ") + e.what());
    try {
      conn_.exec("ROLLBACK");
    } catch (...) {
    }
  }
  report();
  touched_.clear();
  if (committed)
    for (auto& fn : after) fn();
  // If the transaction failed, even jobs that answered true are told false.
  for (std::size_t i = 0; i < batch.size(); ++i) batch[i].done(committed && kept[i]);
}

}  // namespace qz::db
