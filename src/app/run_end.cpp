/*
 * Lets a single OK start the exit and runs the closing steps in the order a plain exit or a
 * relaunch needs.
 */
#include "src/app/run_end.h"

namespace quenzo {

// A cancel stops at `ok` and leaves the flag untouched, so a later OK can still start the exit;
// the atomic exchange gives only one thread the old false.
bool ExitConfirmation::answer(bool ok) { return ok && !started_.exchange(true); }

int end_run(const RunEndSteps& steps, int loop_code, bool relaunch_requested, bool tasks_ended) {
  int code = loop_code;
  if (relaunch_requested) {
    steps.stop_server_and_wait();
    // Logging is reached only when `relaunch` came back, which means it failed.
    steps.log_error(steps.relaunch());
    code = 1;
  } else {
    steps.kill_child();
  }
  if (!tasks_ended) steps.end_now(code);
  return code;
}

}  // namespace quenzo
