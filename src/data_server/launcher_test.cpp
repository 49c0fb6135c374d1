/*
 * Runs the launch sequence against a shell script that plays the data server, then judges it by
 * captured log lines, status events and the files the script leaves behind. The sequence works on
 * its own thread, so a test starts it, polls until a late sign of progress shows, and then checks
 * the rest. Checks that something did not happen follow a wait for the launch steps, a pause or a
 * later log line, because they would otherwise pass merely by being early. Port, step limits and
 * restart timings are settings outside the fixture, so whoever changes them puts the defaults
 * back.
 */
#include "src/data_server/launcher.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "src/data_server/child_process.h"
#include "src/testing/log_capture.h"
#include "src/testing/loopback_stub.h"

namespace quenzo {
namespace {

using testing::LogCapture;
using testing::LoopbackListener;

std::string read_all(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Polls every 20 ms until the condition holds or `ms` has passed. The last call after the deadline
// catches a condition that came true during the final sleep. The condition runs on the test's own
// thread and may be called many times, so it should only look and change nothing.
template <class F>
bool eventually(F&& condition, int ms = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

// A stand-in data server: migrate fails, superuser records its input, serve prints and sleeps.
class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep test programs running side by side out of each other's
    // folders; the removal below clears what an earlier run with the same id left.
    root_ = std::filesystem::temp_directory_path() /
            ("qz-launch-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "bin" / "pb_migrations");
    std::filesystem::create_directories(root_ / "bin" / "pb_hooks");
    std::ofstream(root_ / "bin" / "pb_migrations" / "0001_users.json") << "{}";
    const auto script = root_ / "bin" / "pocketbase";
    // Each run appends its arguments to calls.txt, which lets tests check order and command lines.
    // `exec` makes the sleeping process the child itself: without it, ending the shell would leave
    // the sleep running. The superuser branch reads one line from standard input, and echo adds
    // the newline back in pw.txt.
    std::ofstream(script) << "#!/bin/sh\n"
                             "echo \"$@\" >> \""
                          << (root_ / "calls.txt").string()
                          << "\"\n"
                             "case \"$1\" in\n"
                             "  migrate) echo 'applied nothing'; exit 1;;\n"
                             "  superuser) read pw; echo \"$pw\" > \""
                          << (root_ / "pw.txt").string()
                          << "\"; echo done;;\n"
                             "  serve) echo listening; echo; echo warn >&2; exec sleep 30;;\n"
                             "esac\n";
    ::chmod(script.c_str(), 0755);
    // A free port with nothing on it.
    LoopbackListener probe;
    set_data_server_port_for_tests(probe.port());
    context_.child = &child_;
    context_.program_dir = root_ / "bin";
    // There is no `_up_` folder here, so the folder search settles on bin/pb_migrations and
    // bin/pb_hooks, the paths the log checks expect.
    context_.resource_dir = root_ / "bin";
    context_.data_root = root_ / "data";
    context_.credentials = {"pos@quenzo.host", "s3cretPass"};
  }
  void TearDown() override {
    // Runs even when a fatal assertion has ended the test early, so a server still in its 30 s
    // sleep does not outlive the test or its folder.
    stop_child_process(child_);
    set_data_server_port_for_tests(8090);
    std::filesystem::remove_all(root_);
  }

  // The launch thread fills the slot while the test looks at it, hence the lock. A non-null handle
  // means a served child is held, not that its process is still alive.
  bool has_child() {
    std::lock_guard lock(child_.mutex);
    return child_.handle != nullptr;
  }

  std::filesystem::path root_;
  ChildProcess child_;
  LaunchContext context_;
};

TEST_F(LauncherTest, SequenceRunsAllStepsEvenWhenMigrationsFail) {
  LogCapture log;
  // Returns before anything has run. The wait below is for output of the serve step, the last one,
  // so the lines of the earlier steps can then be checked without polling.
  launch(context_);
  ASSERT_TRUE(eventually([&] { return log.has("[PB] listening"); }));
  EXPECT_TRUE(
      log.has("[app_lib::pocketbase_launcher][INFO] [PocketBase] launch() called (Desktop)"));
  EXPECT_TRUE(log.has("[PB] pb_dir:      " + (root_ / "data" / "pb_data").string()));
  EXPECT_TRUE(log.has("[PB] Migrations found (" + (root_ / "bin" / "pb_migrations").string() +
                      "): [\"0001_users.json\"]"));
  EXPECT_TRUE(log.has("[PB] Hooks found (" + (root_ / "bin" / "pb_hooks").string() + "): []"));
  EXPECT_TRUE(log.has("[INFO] [PB] Migrations stdout: applied nothing"));
  EXPECT_TRUE(log.has(
      "[ERROR] [PB] MIGRATIONS FAILED (non-zero status ExitStatus { code: Some(1) }) \xE2\x80\x94 "
      "the database schema may be outdated and the app may not work correctly. Check the "
      "migration output above."));
  EXPECT_TRUE(log.has("[PB] Step 2/3: Upserting superadmin account (pos@quenzo.host)\xE2\x80\xA6"));
  EXPECT_TRUE(log.has("[PB] Superadmin account is ready."));
  // Polled, because the script prints these after "listening". Its standard error comes out at
  // WARN, and its bare `echo` as a line with nothing behind the prefix.
  EXPECT_TRUE(eventually([&] { return log.has("[WARN] [PB] warn") && log.has("[INFO] [PB] "); }));
  EXPECT_TRUE(has_child());
  EXPECT_TRUE(std::filesystem::is_directory(root_ / "data" / "pb_data"));

  // The password went through standard input and appears on no command line and in no log.
  EXPECT_EQ(read_all(root_ / "pw.txt"), "s3cretPass\n");
  // The script logged its full argument list at each step, so this text covers every command line
  // of the launch. In the upsert call a lone "-" stands where a password argument would be.
  const std::string calls = read_all(root_ / "calls.txt");
  EXPECT_EQ(calls.find("s3cretPass"), std::string::npos);
  EXPECT_NE(calls.find("superuser upsert pos@quenzo.host - --dir"), std::string::npos);
  EXPECT_NE(calls.find("serve --http=0.0.0.0:"), std::string::npos);
  EXPECT_NE(calls.find("--automigrate=false --dir"), std::string::npos);
  EXPECT_FALSE(log.contains("s3cretPass"));

  stop_pocketbase(child_);
  EXPECT_FALSE(has_child());
  // The exit line is logged for a requested stop too, so by itself it does not tell a crash from a
  // stop.
  EXPECT_TRUE(
      eventually([&] { return log.has("[WARN] [PB] Server process exited unexpectedly"); }));
}

TEST_F(LauncherTest, SomethingAlreadyServingSkipsTheLaunch) {
  // Holding the port open makes the sequence's first probe connect, which is what ends the launch
  // before step 1.
  LoopbackListener other(data_server_port());
  ASSERT_TRUE(other.ok());
  LogCapture log;
  launch(context_);
  ASSERT_TRUE(eventually([&] { return log.contains("Something is already serving"); }));
  EXPECT_TRUE(
      log.has("[PB] Something is already serving :8090 \xE2\x80\x94 skipping launch and "
              "using ITS database. This instance's own pb_data (" +
              (root_ / "data" / "pb_data").string() + ") will NOT be served."));
  // Without this wait the two checks below could pass only because the launch thread had not got
  // that far.
  wait_for_launch_steps();
  EXPECT_FALSE(log.contains("Step 1/3"));
  EXPECT_FALSE(has_child());
}

TEST_F(LauncherTest, NothingStartsWhileARestoreIsUnfinished) {
  // SetUp leaves the data root uncreated, so the test makes it to hold the journal. The later
  // check on pb_data shows that the launch stops before it creates its own folder.
  std::filesystem::create_directories(root_ / "data");
  std::ofstream(root_ / "data" / "restore_journal.json") << R"({"stage":"replacing"})";
  LogCapture log;
  launch(context_);
  wait_for_launch_steps();
  EXPECT_TRUE(log.contains("[ERROR] [PB] A restore is unfinished"));
  EXPECT_FALSE(log.contains("Step 1/3"));
  EXPECT_FALSE(std::filesystem::exists(root_ / "data" / "pb_data"));
  EXPECT_FALSE(has_child());
}

// The watcher's events, as the pages receive them: "state attempt retry_in_seconds".
struct StatusEvents {
  explicit StatusEvents(ChildProcess& child) {
    // The callback keeps this object's address, so the object must stay in place while the child
    // can still emit. It may run off the test's thread, hence the mutex.
    child.emit_status = [this](const nlohmann::json& status) {
      std::lock_guard lock(mutex);
      EXPECT_EQ(status["code"], "data_server_" + status["state"].get<std::string>());
      EXPECT_EQ(status["max_attempts"], 3);
      EXPECT_FALSE(status["message"].get<std::string>().empty());
      seen.push_back(status["state"].get<std::string>() + " " + status["attempt"].dump() + " " +
                     status["retry_in_seconds"].dump());
    };
  }
  // Hands out a copy made under the lock, so a comparison works on a fixed snapshot while events
  // may still arrive.
  std::vector<std::string> list() {
    std::lock_guard lock(mutex);
    return seen;
  }
  std::mutex mutex;
  std::vector<std::string> seen;
};

TEST_F(LauncherTest, AServerThatKeepsEndingIsTriedThreeTimesThenThePagesAreToldToRestart) {
  // Truncating keeps the file's mode, so the script stays executable without another chmod.
  // Migrate matches no branch and succeeds, while serve ends at once with status 3.
  std::ofstream(root_ / "bin" / "pocketbase", std::ios::trunc)
      << "#!/bin/sh\necho \"$1\" >> \"" << (root_ / "calls.txt").string()
      << "\"\ncase \"$1\" in superuser) read pw;; serve) exit 3;; esac\n";
  // The pages get whole seconds, rounded up: 10 ms is sent as 1, 1500 ms as 2 and 30 ms as 1. Each
  // serve ends far short of the one minute that would start the count afresh, so the tries add up
  // to three.
  set_restart_timing_for_tests({std::chrono::milliseconds(10), std::chrono::milliseconds(1500),
                                std::chrono::milliseconds(30)},
                               std::chrono::minutes(1));
  StatusEvents events(child_);
  LogCapture log;
  launch(context_);
  // Seven events are a "stopped" and a "starting" for each of three tries, then one "gave_up".
  ASSERT_TRUE(eventually([&] { return events.list().size() == 7; }, 10000));
  EXPECT_EQ(events.list(),
            (std::vector<std::string>{"stopped 1 1", "starting 1 0", "stopped 2 2", "starting 2 0",
                                      "stopped 3 1", "starting 3 0", "gave_up 3 0"}));
  // Leaves time for a wrong fourth try to reach calls.txt; it would show as a fifth serve in the
  // count below.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::string calls = read_all(root_ / "calls.txt");
  std::size_t serves = 0;
  for (auto at = calls.find("serve"); at != std::string::npos; at = calls.find("serve", at + 1))
    ++serves;
  EXPECT_EQ(serves, 4u);  // the launch and its three tries, no more
  EXPECT_TRUE(
      log.has("[ERROR] [PB] The data server ended again after 3 tries to start it; not "
              "trying again until Quenzo is restarted."));
  EXPECT_TRUE(
      log.contains("[PB] The data server ended on its own; starting it again in 1500 ms "
                   "(try 2 of 3)."));
  set_restart_timing_for_tests(
      {std::chrono::seconds(2), std::chrono::seconds(10), std::chrono::seconds(30)},
      std::chrono::minutes(1));
}

TEST_F(LauncherTest, AStopDuringThePauseIsNotUndoneAndAStoppedServerIsNotRestarted) {
  // One pause of 400 ms; the sleeps of 600 ms and 800 ms below outlast it, so a wrong restart
  // would have shown by the time of the checks.
  set_restart_timing_for_tests({std::chrono::milliseconds(400)}, std::chrono::minutes(1));
  StatusEvents events(child_);
  LogCapture log;
  launch(context_);
  ASSERT_TRUE(eventually([&] { return has_child(); }));
  // Stopped by the host: not an end of its own.
  stop_pocketbase(child_);
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_TRUE(events.list().empty());

  launch(context_);
  ASSERT_TRUE(eventually([&] { return has_child(); }));
  pid_t pid = 0;
  {
    std::lock_guard lock(child_.mutex);
    // The pid is copied under the lock and signalled after it is released. SIGKILL goes past the
    // host's own stop, so the handle is still held when the process ends, and that is what counts
    // as an end of its own.
    pid = dynamic_cast<RunningChildHandle&>(*child_.handle).child()->pid();
  }
  ::kill(pid, SIGKILL);
  ASSERT_TRUE(eventually([&] { return !events.list().empty(); }));
  stop_child_process(child_);  // the exit, during the pause
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  // 400 ms rounds up to 1 second. No "starting 1 0" follows, because the slot was emptied before
  // the pause ran out.
  EXPECT_EQ(events.list(), std::vector<std::string>{"stopped 1 1"});
  EXPECT_TRUE(
      log.has("[INFO] [PB] The host stopped the data server meanwhile; not starting it "
              "again."));
  EXPECT_FALSE(has_child());
  set_restart_timing_for_tests(
      {std::chrono::seconds(2), std::chrono::seconds(10), std::chrono::seconds(30)},
      std::chrono::minutes(1));
}

TEST_F(LauncherTest, MissingProgramEndsAtTheServeStep) {
  context_.program_dir = root_ / "nowhere";
  LogCapture log;
  launch(context_);
  // A step that finds no program logs its error and lets the next one run, so the serve line comes
  // last and the other two are there by then.
  ASSERT_TRUE(eventually([&] { return log.contains("serve step"); }));
  EXPECT_TRUE(log.has("[ERROR] [PB] Could not resolve sidecar for migrate step"));
  EXPECT_TRUE(log.has("[ERROR] [PB] Could not resolve sidecar for superuser step"));
  EXPECT_TRUE(log.has("[ERROR] [PB] Could not resolve sidecar for serve step"));
  EXPECT_FALSE(has_child());
}

TEST_F(LauncherTest, AHungStepIsStoppedAndTheNextStartRuns) {
  // Both steps before serving hang, as a migration stuck on a locked database would.
  const auto script = root_ / "bin" / "pocketbase";
  std::ofstream(script) << "#!/bin/sh\n"
                           "echo \"$1\" >> \""
                        << (root_ / "calls.txt").string()
                        << "\"\n"
                           "case \"$1\" in\n"
                           "  migrate|superuser) exec sleep 30;;\n"
                           "  serve) echo listening; exec sleep 30;;\n"
                           "esac\n";
  ::chmod(script.c_str(), 0755);
  // Two limits of 300 ms put serving about 600 ms after the start. The script's own sleeps last 30
  // s, so reaching "listening" within the 5 s wait shows that both steps were cut short.
  set_launch_step_limits_for_tests(std::chrono::milliseconds(300), std::chrono::milliseconds(300));
  LogCapture log;
  const auto started = std::chrono::steady_clock::now();
  launch(context_);
  ASSERT_TRUE(eventually([&] { return log.has("[PB] listening"); }));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_TRUE(
      log.has("[ERROR] [PB] MIGRATIONS FAILED: the migrate step did not finish within "
              "300 ms and was stopped."));
  EXPECT_TRUE(
      log.has("[ERROR] [PB] Superadmin upsert failed: the superuser step did not finish "
              "within 300 ms and was stopped."));

  stop_pocketbase(child_);
  launch(context_);
  // The exact text proves order as well as count: each launch ran its three steps once, and the
  // hung steps of the first did not hold up the second.
  EXPECT_TRUE(eventually([&] {
    const std::string calls = read_all(root_ / "calls.txt");
    return calls == "migrate\nsuperuser\nserve\nmigrate\nsuperuser\nserve\n";
  }));
  set_launch_step_limits_for_tests(std::chrono::minutes(5), std::chrono::minutes(1));
}

TEST_F(LauncherTest, OverlappingLaunchesServeOnce) {
  // The stand-in never listens, as a real server that is still applying its schema: the second
  // sequence waits for the first and then leaves the running server alone.
  LogCapture log;
  launch(context_);
  launch(context_);
  // This line comes from the second sequence once it has waited for the first, so the counts below
  // cover both launches.
  ASSERT_TRUE(eventually([&] { return log.has("still running; not launching another."); }));
  const auto lines = log.lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) {
                            return l.ends_with("[PB] Server spawned, storing child handle");
                          }),
            1);
  // Three "Step " lines are one full sequence; a second one running its steps would make six.
  EXPECT_EQ(
      std::count_if(lines.begin(), lines.end(),
                    [](const std::string& l) { return l.find("Step ") != std::string::npos; }),
      3);
  EXPECT_FALSE(log.has("[PB] Server process exited unexpectedly"));
  EXPECT_TRUE(has_child());

  // Once that server has gone, a launch starts a new one.
  stop_pocketbase(child_);
  launch(context_);
  // The capture still holds the first launch's spawn line, so the new server brings the count to
  // 2.
  EXPECT_TRUE(eventually([&] {
    const auto now = log.lines();
    return std::count_if(now.begin(), now.end(), [](const std::string& l) {
             return l.ends_with("[PB] Server spawned, storing child handle");
           }) == 2;
  }));
}

TEST(ShippedFolders, ListsAndCandidates) {
  EXPECT_EQ(quoted_name_list({}), "[]");
  EXPECT_EQ(quoted_name_list({"a.json", "b\"q\\"}), "[\"a.json\", \"b\\\"q\\\\\"]");
  const auto dir =
      std::filesystem::temp_directory_path() / ("qz-ship-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "_up_" / "pb_hooks");
  std::filesystem::create_directories(dir / "pb_hooks");
  // Both candidates exist here, so this checks their order; with `_up_` removed, the same call
  // falls through to the plain folder.
  EXPECT_EQ(find_shipped_folder(dir, "pb_hooks"), dir / "_up_/pb_hooks");
  std::filesystem::remove_all(dir / "_up_");
  EXPECT_EQ(find_shipped_folder(dir, "pb_hooks"), dir / "pb_hooks");
  // Nowhere: the working folder's ../NAME, taken even when missing.
  const auto fallback = find_shipped_folder(dir / "missing", "qz_none_folder");
  // Only the last part is compared, since the rest depends on the folder the tests run in.
  EXPECT_EQ(fallback.filename(), "qz_none_folder");
  std::filesystem::remove_all(dir);
}

TEST(PortRelease, ReturnsAtOnceWhenNothingListens) {
  LoopbackListener probe;
  set_data_server_port_for_tests(probe.port());
  // Closing the listener leaves a port number that was free a moment ago, so the first connect
  // should fail. The 1000 ms bound below is well under the 3000 ms limit and tells an early return
  // from a full wait.
  probe.close();
  LogCapture log;
  const auto start = std::chrono::steady_clock::now();
  wait_port_released(3000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_FALSE(log.contains("still accepting"));
  set_data_server_port_for_tests(8090);
}

TEST(PortRelease, WarnsWhenThePortStaysOpen) {
  LoopbackListener listener;
  set_data_server_port_for_tests(listener.port());
  LogCapture log;
  // The listener stays open throughout, so the wait runs to its limit, and the 300 passed here is
  // the figure the warning names.
  wait_port_released(300);
  EXPECT_TRUE(log.has("[app_lib][WARN] [PB] 127.0.0.1:" + std::to_string(listener.port()) +
                      " still accepting connections after 300 ms \xE2\x80\x94 a relaunch may be "
                      "skipped"));
  set_data_server_port_for_tests(8090);
}

}  // namespace
}  // namespace quenzo
