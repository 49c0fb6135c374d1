#pragma once
// How a run of the host ends, apart from the window toolkit that drives it: the close box's
// answers, what leaving the event loop stops, and the end after it (exit or relaunch).

#include <atomic>
#include <functional>
#include <string>

namespace quenzo {

// Every close request opens a box of its own; only the first OK of the process starts the exit
// flow. Cancel, or closing a box, leaves the application running. Answers may come from any
// thread.
class ExitConfirmation {
 public:
  // Whether this answer starts the exit flow.
  bool answer(bool ok);

 private:
  std::atomic<bool> started_{false};
};

struct RunEndSteps {
  // Takes the data server's child out of its slot and kills it (stop_child_process); a second
  // call finds none.
  std::function<void()> kill_child;
  // Stops the data server and waits until its port is free (stop_pocketbase).
  std::function<void()> stop_server_and_wait;
  // Starts the own executable in place of this process; returns only on failure, with why.
  std::function<std::string()> relaunch;
  std::function<void(const std::string&)> log_error;
  // Ends the process at once with the code, without the destructors.
  std::function<void(int)> end_now;
};

// After the event loop has left with `loop_code`. A relaunch first stops the data server and
// waits for its port, so the new run can start its own; when the relaunch fails the run ends
// with 1. Otherwise the child is killed and the loop's code answered. While a command task is
// still running the process ends at once (end_now) instead of returning, since the destructors
// would pull what the task still uses from under it.
int end_run(const RunEndSteps& steps, int loop_code, bool relaunch_requested, bool tasks_ended);

}  // namespace quenzo
