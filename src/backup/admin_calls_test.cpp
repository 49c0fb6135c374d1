#include "src/backup/admin_calls.h"

#include <gtest/gtest.h>

#include "src/backup/review_state.h"
#include "src/backup/stand_in_server.h"
#include "src/data_server/launcher.h"
#include "src/testing/loopback_stub.h"

namespace quenzo::backup {
namespace {

namespace fs = std::filesystem;
using testing::StandInServer;
using testing::TempDir;

class AdminCalls : public ::testing::Test {
 protected:
  void TearDown() override { set_data_server_port_for_tests(8090); }
  AdminAccess access() const {
    return {{"pos@quenzo.host", "secret1234"}, dir_.path() / "pb_data", 1};
  }
  TempDir dir_;
};

// The two 403 rows differ in their body alone: "restore_not_granted" gives the PIN text, another
// error the general HTTP text.
TEST_F(AdminCalls, ARestoreNeedsAGrantFromTheServer) {
  const struct {
    int status;
    const char* body;
    std::optional<std::string> refusal;
  } cases[] = {
      {200, R"({"memberId":"m1"})", std::nullopt},
      {403, R"({"error":"restore_not_granted"})", std::string(kRestoreNotGrantedText)},
      {403, R"({"error":"forbidden"})",
       "Could not confirm the restore with the data server: HTTP 403 Forbidden"},
      {404, R"({"message":"not found"})",
       "Could not confirm the restore with the data server: HTTP 404 Not Found"},
  };
  for (const auto& c : cases) {
    // A new server for each row starts with an empty call list, so exactly one consume call is
    // expected every time.
    StandInServer server(dir_.path() / "pb_data");
    server.grant_status = c.status;
    server.grant_body = c.body;
    set_data_server_port_for_tests(server.port());
    EXPECT_EQ(consume_restore_grant(access()), c.refusal) << c.body;
    EXPECT_EQ(server.admin_calls(), std::vector<std::string>{"consume tok-123"});
  }
}

TEST_F(AdminCalls, NoServerMeansNoRestore) {
  // Binding a port and closing it again yields a number that nothing listens on, which a fixed
  // number could not promise.
  quenzo::testing::LoopbackListener reserved;
  const auto port = reserved.port();
  reserved.close();
  set_data_server_port_for_tests(port);
  EXPECT_EQ(consume_restore_grant(access()),
            "Could not confirm the restore with the data server: PocketBase is not responding.");
}

TEST_F(AdminCalls, TheReviewSwitchIsSentAsSuperuser) {
  StandInServer server(dir_.path() / "pb_data");
  set_data_server_port_for_tests(server.port());
  EXPECT_EQ(set_server_review_mode(access(), true), std::nullopt);
  EXPECT_EQ(set_server_review_mode(access(), false), std::nullopt);
  EXPECT_EQ(server.admin_calls(),
            (std::vector<std::string>{R"(review-mode tok-123 {"reviewing":true})",
                                      R"(review-mode tok-123 {"reviewing":false})"}));
}

// Runs five situations, each with a successful and a failed restore, so ten runs. The callbacks
// are called by hand in the order a restore uses them; no archive is opened.
TEST_F(AdminCalls, RestoreGuardsFollowTheReview) {
  const fs::path root = dir_.path();
  const fs::path in_backups = root / "backups" / "quenzo-live-return-1.qbk";
  const fs::path elsewhere = root / "elsewhere" / "return.qbk";
  using Calls = std::vector<std::string>;
  const std::string consume = "consume tok-123";
  const std::string on = R"(review-mode tok-123 {"reviewing":true})";
  const std::string off = R"(review-mode tok-123 {"reviewing":false})";
  const struct {
    const char* name;
    std::optional<fs::path> return_point;  // nothing: no review
    bool opened;                           // the archive is already in place
    fs::path restored;
    Calls before;          // calls made by authorize
    Calls after_success;   // then by on_server_back(true)
    Calls after_failure;   // or by on_server_back(false)
    bool kept_on_failure;  // the review record is still there after the failure
  } cases[] = {
      {"no review", std::nullopt, false, in_backups, {consume}, {}, {}, false},
      // The live data is still in place after a failed opening: nothing turns read-only.
      {"into a review",
       in_backups,
       false,
       root / "backups" / "archive-2025.qbk",
       {consume},
       {on},
       {},
       false},
      {"another backup during a review",
       in_backups,
       true,
       root / "backups" / "other.qbk",
       {consume},
       {on},
       {on},
       true},
      {"return", in_backups, true, in_backups, {off}, {}, {on}, true},
      {"return point outside the backup folders",
       elsewhere,
       true,
       elsewhere,
       {consume},
       {on},
       {on},
       true},
  };
  // The same root serves all the runs, so the record left by the one before is cleared first.
  for (const auto& c : cases) {
    for (const bool restored : {true, false}) {
      clear_review_state(root);
      if (c.return_point) {
        // The call answers an error or nothing, so false means the record was written.
        ASSERT_FALSE(set_review_state(root, {true, "2025", c.return_point->string(), c.opened}));
      }
      StandInServer server(root / "pb_data");
      set_data_server_port_for_tests(server.port());
      RestoreHost restore;
      restore.data_root = root;
      add_restore_guards(restore, c.restored, access());
      EXPECT_EQ(restore.authorize(), std::nullopt) << c.name;
      EXPECT_EQ(server.admin_calls(), c.before) << c.name;
      restore.on_server_back(restored);
      // The server's list keeps growing through a run, so the expected list is the calls of
      // authorize followed by those of on_server_back. For a failed return that is off, then on.
      Calls expected = c.before;
      for (const auto& call : restored ? c.after_success : c.after_failure)
        expected.push_back(call);
      const std::string label = std::string(c.name) + (restored ? ", restored" : ", failed");
      EXPECT_EQ(server.admin_calls(), expected) << label;
      if (!c.return_point) continue;
      // After a success the record is expected in every review row, the return included:
      // on_server_back leaves it alone then. After a failure it goes just in the "into a review"
      // row, whose archive was not yet opened.
      const bool kept = restored || c.kept_on_failure;
      EXPECT_EQ(get_review_state(root).is_null(), !kept) << label;
      // The row "into a review" gives this check its weight: it starts unopened, so the mark can
      // come from on_server_back alone. The other row that gets here was opened from the start.
      if (kept && restored && c.restored != *c.return_point) {
        EXPECT_TRUE(review_opened(root));
      }
    }
  }
}

// Unlike the table above, this goes through restore_backup itself, so it also covers that the
// restore calls the guards and reports the failure to them.
TEST_F(AdminCalls, AReviewWhoseArchiveFailsItsCheckLeavesTheLiveDataWritable) {
  const fs::path root = dir_.path();
  const fs::path archive = root / "backups" / "archive-2025.qbk";
  testing::write_text(archive, "not an archive: a pulled stick's half-written file");
  // The opened field is left out, as the archive has not replaced the live data yet.
  ASSERT_FALSE(set_review_state(root, {true, "2025", (root / "backups" / "return.qbk").string()}));
  StandInServer server(root / "pb_data");
  set_data_server_port_for_tests(server.port());
  RestoreHost restore;
  restore.data_root = root;
  restore.port = server.port();
  restore.emit_progress = [](const nlohmann::ordered_json&) {};
  // The archive must be rejected while the live server still runs; reaching this callback fails
  // the test.
  restore.stop_server = [] { FAIL() << "the live server was stopped"; };
  add_restore_guards(restore, archive, access());

  const auto outcome = restore_backup(restore, archive);
  // The string alternative of the outcome is the failure text.
  ASSERT_TRUE(std::holds_alternative<std::string>(outcome));
  // Only the grant was used: no read-only switch, no review record left for the exit backup.
  EXPECT_EQ(server.admin_calls(), std::vector<std::string>{"consume tok-123"});
  EXPECT_TRUE(get_review_state(root).is_null());
  EXPECT_FALSE(fs::exists(root / "exercise_review.json"));
}

TEST_F(AdminCalls, ALaunchDuringAReviewMakesTheDataReadOnly) {
  StandInServer server(dir_.path() / "pb_data");
  set_data_server_port_for_tests(server.port());
  // With no review record the function returns before it starts a thread. The 300 ms pause gives a
  // wrongly sent call time to show up in the list.
  keep_review_mode_after_launch(dir_.path(), access().credentials);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(server.admin_calls(), std::vector<std::string>{});

  ASSERT_FALSE(set_review_state(dir_.path(), {true, "2025", "/r.qbk"}));
  keep_review_mode_after_launch(dir_.path(), access().credentials);
  // The call comes from a detached thread that cannot be joined, so the list is polled for up to
  // 100 times 20 ms, about 2 seconds, and the loop ends at the first entry.
  for (int i = 0; i < 100 && server.admin_calls().empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(server.admin_calls(),
            std::vector<std::string>{R"(review-mode tok-123 {"reviewing":true})"});
}

}  // namespace
}  // namespace quenzo::backup
