/*
 * Checks which close box answer starts the exit and which steps end a run, in what order. The
 * steps are callbacks that write their names into a list instead of touching a server or the
 * process, so whole sequences can be compared. Each one that stops the server also goes through
 * the real `stop_child_process` on a counted child, which shows that the child is killed once.
 */
#include "src/app/run_end.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "src/app/state.h"

namespace quenzo {
namespace {

// Each case feeds its answers to a fresh object and compares, answer by answer, which of them
// started the exit.
TEST(ExitConfirmation, OnlyTheFirstOkOfTheProcessStartsTheExit) {
  const struct {
    const char* name;
    std::vector<bool> answers;
    std::vector<bool> starts;
  } cases[] = {
      {"cancel in both boxes", {false, false}, {false, false}},
      {"ok in the first, ok in the second", {true, true}, {true, false}},
      {"cancel, then ok", {false, true}, {false, true}},
      {"ok after an ok and a cancel", {true, false, true}, {true, false, false}},
  };
  for (const auto& c : cases) {
    ExitConfirmation exit;
    std::vector<bool> starts;
    for (bool ok : c.answers) starts.push_back(exit.answer(ok));
    EXPECT_EQ(starts, c.starts) << c.name;
  }

  // Boxes answered at the same moment on their own threads: still one start.
  ExitConfirmation exit;
  // The count is atomic as well, since eight threads add to it; a plain read followed by a write
  // of the flag could let two of them through.
  std::atomic<int> started{0};
  std::vector<std::thread> boxes;
  for (int i = 0; i < 8; ++i) boxes.emplace_back([&] { started += exit.answer(true) ? 1 : 0; });
  for (auto& box : boxes) box.join();
  EXPECT_EQ(started, 1);
}

// Counts into an int owned by its creator, so the count can still be read after the child has been
// taken out of its slot.
class CountedChild : public ChildHandle {
 public:
  explicit CountedChild(int& kills) : kills_(kills) {}
  void kill() override { ++kills_; }

 private:
  int& kills_;
};

// Steps that record their order; the data server's child is a counted stand-in.
struct RecordedEnd {
  std::vector<std::string> steps;
  int kills = 0;
  ChildProcess child;
  // The child keeps a reference to `kills` and the callbacks below capture `this`, so a
  // `RecordedEnd` has to stay where it was built and outlive its steps.
  RecordedEnd() { child.handle = std::make_unique<CountedChild>(kills); }
  RunEndSteps run_end(const std::string& relaunch_failure = "could not start") {
    // The lambdas fill `RunEndSteps` by position, so they must follow the order of its fields.
    return {[this] {
              steps.push_back("kill child");
              stop_child_process(child);
            },
            [this] {
              steps.push_back("stop server and wait");
              stop_child_process(child);
            },
            [this, relaunch_failure] {
              // Returns a reason, as a real relaunch does only when it fails; a successful one
              // would not come back to be tested.
              steps.push_back("relaunch");
              return relaunch_failure;
            },
            [this](const std::string& text) { steps.push_back("log " + text); },
            [this](int code) { steps.push_back("end now " + std::to_string(code)); }};
  }
};

// A task still running changes neither the earlier steps nor the code, it only adds "end now" with
// that same code at the end.
TEST(EndRun, AnExitKillsTheServerAndARelaunchFreesItsPortFirst) {
  const struct {
    const char* name;
    bool relaunch;
    bool tasks_ended;
    int code;
    std::vector<std::string> steps;
  } cases[] = {
      {"exit", false, true, 0, {"kill child"}},
      {"exit with a task still running", false, false, 0, {"kill child", "end now 0"}},
      {"relaunch that failed",
       true,
       true,
       1,
       {"stop server and wait", "relaunch", "log could not start"}},
      {"relaunch that failed with a task running",
       true,
       false,
       1,
       {"stop server and wait", "relaunch", "log could not start", "end now 1"}},
  };
  for (const auto& c : cases) {
    RecordedEnd end;
    // The loop's code is 0 in all cases, so a 1 can only come from the failed relaunch. Here
    // `end_now` returns, unlike the real one, which is why there is still a code to compare.
    EXPECT_EQ(end_run(end.run_end(), 0, c.relaunch, c.tasks_ended), c.code) << c.name;
    EXPECT_EQ(end.steps, c.steps) << c.name;
    EXPECT_EQ(end.kills, 1) << c.name;
  }
}

// The child is already gone when `end_run` asks for it, so the second stop finds none and the
// count stays at 1. The loop's code 3 comes back unchanged.
TEST(EndRun, TheLoopsCodeIsAnsweredAndTheChildKilledOnce) {
  RecordedEnd end;
  stop_child_process(end.child);  // leaving the event loop already took it
  EXPECT_EQ(end_run(end.run_end(), 3, false, true), 3);
  EXPECT_EQ(end.kills, 1);
}

}  // namespace
}  // namespace quenzo
