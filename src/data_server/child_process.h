#pragma once
// Child processes of the host (the data server's three command lines), with their standard
// streams on pipes. Plain POSIX rather than QProcess: stops and restores run on other threads
// than the one that started the child.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "src/data_server/child_slot.h"

namespace quenzo {

struct ExitStatus {
  std::optional<int> code;  // none when a signal ended the process
  bool success() const { return code && *code == 0; }
};

// "ExitStatus { code: Some(1) }" / "ExitStatus { code: None }", as the launcher logs it.
std::string describe_exit_status(const ExitStatus& status);

struct ChildCommand {
  std::filesystem::path program;
  std::vector<std::string> args;
  // Written to the child's standard input, which is then closed (secrets never go on the
  // command line, where any local user could read them).
  std::string stdin_text;
  // run_to_end only: past this the child is killed (zero: no limit).
  std::chrono::milliseconds time_limit{0};
};

struct ChildOutput {
  ExitStatus status;
  bool timed_out = false;  // killed at its time limit
  std::string out;
  std::string err;
};

// Runs the command to its end, or until its time limit, when it is killed (and waited for);
// an error text when it cannot be started.
std::variant<ChildOutput, std::string> run_to_end(const ChildCommand& command);

// A started child whose output is read line by line until both streams close.
class RunningChild : public std::enable_shared_from_this<RunningChild> {
 public:
  ~RunningChild();
  pid_t pid() const { return pid_; }
  // Sends SIGTERM, or SIGKILL when `force`; does nothing once the child has been reaped.
  bool signal(bool force);
  bool exited() const { return reaped_.load(); }
  // Blocks until the child's output ends, calling the handlers for each line (cut at "\n", the
  // line end removed), then reaps it.
  ExitStatus read_until_end(const std::function<void(const std::string&)>& on_stdout,
                            const std::function<void(const std::string&)>& on_stderr);

 private:
  friend std::variant<std::shared_ptr<RunningChild>, std::string> start_child(const ChildCommand&);
  RunningChild(pid_t pid, int out_fd, int err_fd) : pid_(pid), out_fd_(out_fd), err_fd_(err_fd) {}

  pid_t pid_;
  int out_fd_;
  int err_fd_;
  std::mutex reap_mutex_;
  std::atomic<bool> reaped_{false};
};

// Starts the command. The child dies with its parent thread (PR_SET_PDEATHSIG), so start it from
// a thread that lives as long as the child should.
std::variant<std::shared_ptr<RunningChild>, std::string> start_child(const ChildCommand& command);

// The handle kept in ChildProcess: terminating it signals the process, never waits for it.
class RunningChildHandle : public ChildHandle {
 public:
  explicit RunningChildHandle(std::shared_ptr<RunningChild> child) : child_(std::move(child)) {}
  void kill() override { child_->signal(false); }
  const std::shared_ptr<RunningChild>& child() const { return child_; }

 private:
  std::shared_ptr<RunningChild> child_;
};

}  // namespace quenzo
