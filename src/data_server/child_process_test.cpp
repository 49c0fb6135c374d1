/*
 * Runs real shell and sleep commands through run_to_end and start_child and checks output, exit
 * status, time limit and signalling. No fake process layer stands between, so the tests depend on
 * /bin/sh and /bin/sleep.
 */
#include "src/data_server/child_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace quenzo {
namespace {

TEST(ChildProcess, RunToEndCollectsOutputStatusAndFeedsInput) {
  auto result =
      run_to_end({"/bin/sh", {"-c", "read x; echo out:$x; echo err >&2; exit 3"}, "pw\n"});
  ASSERT_TRUE(std::holds_alternative<ChildOutput>(result));
  const auto& out = std::get<ChildOutput>(result);
  EXPECT_EQ(out.out, "out:pw\n");
  EXPECT_EQ(out.err, "err\n");
  EXPECT_EQ(describe_exit_status(out.status), "ExitStatus { code: Some(3) }");
  EXPECT_FALSE(out.status.success());
}

TEST(ChildProcess, RunToEndKillsAChildPastItsTimeLimit) {
  const auto started = std::chrono::steady_clock::now();
  // The exec makes sleep take the shell's place under the same pid, so the kill reaches the
  // process that holds the pipes and no sleep is left behind.
  auto result = run_to_end(
      {"/bin/sh", {"-c", "echo begun; exec sleep 30"}, {}, std::chrono::milliseconds(200)});
  ASSERT_TRUE(std::holds_alternative<ChildOutput>(result));
  const auto& out = std::get<ChildOutput>(result);
  EXPECT_TRUE(out.timed_out);
  EXPECT_FALSE(out.status.code);  // ended by the kill
  // What the child wrote before the kill is kept.
  EXPECT_EQ(out.out, "begun\n");
  // Far below the 30 s of the sleep, so the call cannot have waited for its natural end.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));

  auto quick = run_to_end({"/bin/sh", {"-c", "exit 0"}, {}, std::chrono::seconds(10)});
  EXPECT_FALSE(std::get<ChildOutput>(quick).timed_out);
  EXPECT_TRUE(std::get<ChildOutput>(quick).status.success());
}

TEST(ChildProcess, MissingProgramIsAnErrorText) {
  auto result = run_to_end({"/nonexistent/pocketbase", {}, {}});
  ASSERT_TRUE(std::holds_alternative<std::string>(result));
  // This is the errno of the failed execv in the child, sent to the parent over the status pipe.
  EXPECT_EQ(std::get<std::string>(result), "No such file or directory");
}

TEST(ChildProcess, StartedChildGivesLinesIncludingBlankOnes) {
  auto started = start_child({"/bin/sh", {"-c", "echo a; echo; echo b >&2; printf tail"}, {}});
  ASSERT_TRUE(std::holds_alternative<std::shared_ptr<RunningChild>>(started));
  auto child = std::get<std::shared_ptr<RunningChild>>(started);
  std::vector<std::string> out, err;
  const auto status = child->read_until_end([&](const std::string& l) { out.push_back(l); },
                                            [&](const std::string& l) { err.push_back(l); });
  // The blank line arrives as an empty string, and "tail", which has no line end, is delivered
  // when the stream closes.
  EXPECT_EQ(out, (std::vector<std::string>{"a", "", "tail"}));
  EXPECT_EQ(err, (std::vector<std::string>{"b"}));
  EXPECT_TRUE(status.success());
  EXPECT_TRUE(child->exited());
  EXPECT_FALSE(child->signal(true));  // a reaped pid is never signalled
}

TEST(ChildProcess, DeathBySignalHasNoCode) {
  auto child = std::get<std::shared_ptr<RunningChild>>(start_child({"/bin/sleep", {"30"}, {}}));
  EXPECT_TRUE(child->signal(false));
  const auto status = child->read_until_end([](const std::string&) {}, [](const std::string&) {});
  EXPECT_EQ(describe_exit_status(status), "ExitStatus { code: None }");
}

TEST(ChildProcess, ChildThatClosedItsStreamsCanStillBeStopped) {
  auto child = std::get<std::shared_ptr<RunningChild>>(
      start_child({"/bin/sh", {"-c", "exec >/dev/null 2>&1; exec sleep 30"}, {}}));
  // Both pipes close as soon as the shell redirects its streams, so the reader soon leaves drain
  // and waits in waitid, with the child not yet reaped.
  std::thread reader([&] { child->read_until_end([](auto&) {}, [](auto&) {}); });
  // Gives the reader time to reach that wait before the signal is sent.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(child->signal(false));
  reader.join();
  EXPECT_TRUE(child->exited());
}

}  // namespace
}  // namespace quenzo
