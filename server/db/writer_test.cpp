/*
 * Runs the writer against a real SQLite file and checks both what the callbacks report and which
 * rows are stored. Jobs run on the writer's thread, so each test waits on a promise set by `done`
 * before it looks at the outcome.
 */
#include "server/db/writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "server/core/ids.h"

namespace qz::db {
namespace {

// A database in a folder of its own, removed with its -wal and -shm companions.
struct TempDatabase {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qz-writer-" + random_hex(6));
  // The comma expression creates the folder before naming the file in it. `dir` must stay declared
  // above `file`, since members are initialised in that order.
  std::filesystem::path file = (std::filesystem::create_directories(dir), dir / "test.db");
  ~TempDatabase() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

TEST(Writer, AFailingJobRollsBackOnlyItsOwnChanges) {
  TempDatabase db;
  const auto& file = db.file;
  {
    Connection setup(file);
    setup.exec("CREATE TABLE t (v INTEGER)");
  }
  // Declared outside the writer's scope because its thread writes to them until it is joined.
  std::vector<std::promise<bool>> done(20);
  std::vector<int> after_commit_runs(20, 0);
  {
    Writer writer(file);
    for (int i = 0; i < 20; ++i) {
      writer.submit(WriteJob{[i, &after_commit_runs](WriteContext& ctx) {
                               ctx.conn.run("INSERT INTO t (v) VALUES (?)", {int64_t{i}});
                               ctx.after_commit(
                                   [i, &after_commit_runs] { after_commit_runs[i]++; });
                               return i % 5 != 0;  // every fifth job answers an error
                             },
                             [i, &done](bool committed) { done[i].set_value(committed); }});
    }
    for (int i = 0; i < 20; ++i) EXPECT_EQ(done[i].get_future().get(), i % 5 != 0) << i;
  }
  // The writer is destroyed and its thread joined by now, so the counters can be read without a
  // lock. Jobs 0, 5, 10 and 15 were rolled back, which leaves 20 - 4 = 16 rows.
  Connection check(file);
  auto st = check.prepare("SELECT COUNT(*), SUM(v % 5 = 0) FROM t");
  ASSERT_TRUE(st.step());
  EXPECT_EQ(st.integer(0), 16);
  EXPECT_EQ(st.integer(1), 0);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(after_commit_runs[i], i % 5 != 0 ? 1 : 0) << i;
}

TEST(Writer, AThrowingJobIsReportedAndRefusedAfterStop) {
  TempDatabase db;
  const auto& file = db.file;
  Writer writer(file);
  std::promise<bool> threw;
  writer.submit({[](WriteContext&) -> bool { throw std::runtime_error("boom"); },
                 [&](bool ok) { threw.set_value(ok); }});
  EXPECT_FALSE(threw.get_future().get());
  writer.stop();
  // After `stop` the refusal comes from `submit` itself, so this future is ready at once.
  std::promise<bool> late;
  writer.submit({[](WriteContext&) { return true; }, [&](bool ok) { late.set_value(ok); }});
  EXPECT_FALSE(late.get_future().get());
}

}  // namespace
}  // namespace qz::db
