/*
 * Starts a program with fork and execv, its standard streams on pipes, and then follows it in one
 * of two ways. run_to_end feeds the input, collects both outputs through drain and reaps the child
 * before it returns. start_child hands the pid and the two read ends to a RunningChild, whose
 * read_until_end delivers lines and reaps the child at the end. Signalling and that reaping share
 * reap_mutex_, because they may happen on different threads.
 */
#include "src/data_server/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>

namespace quenzo {
namespace {

// In each pair index 0 is the read end and 1 the write end. A value of -1 marks an end that is
// closed or was never opened, so close_all can run after a partial set-up and more than once.
struct Pipes {
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  int err[2] = {-1, -1};
  void close_all() {
    for (int* p : {in, out, err})
      for (int i = 0; i < 2; ++i)
        if (p[i] >= 0) ::close(p[i]), p[i] = -1;
  }
};

std::string errno_text(int err) { return std::strerror(err); }

// Forks and execs with the three pipes as the child's standard streams; every other descriptor
// of the host is close-on-exec or closed in the child.
std::variant<pid_t, std::string> spawn(const ChildCommand& command, Pipes& pipes) {
  for (int* p : {pipes.in, pipes.out, pipes.err}) {
    if (::pipe2(p, O_CLOEXEC) != 0) {
      // Saved first, since the close calls in close_all may change errno.
      const int err = errno;
      pipes.close_all();
      return errno_text(err);
    }
  }
  std::vector<std::string> args;
  args.push_back(command.program.string());
  args.insert(args.end(), command.args.begin(), command.args.end());
  // The pointers refer to the strings inside args, so they are taken only once args has stopped
  // growing. All of this is built before the fork because allocating memory is not
  // async-signal-safe.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string program = command.program.string();
  const pid_t parent = ::getpid();

  // A pipe that reports exec failures back to the parent.
  int status_pipe[2];
  if (::pipe2(status_pipe, O_CLOEXEC) != 0) {
    const int err = errno;
    pipes.close_all();
    return errno_text(err);
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    const int err = errno;
    pipes.close_all();
    ::close(status_pipe[0]);
    ::close(status_pipe[1]);
    return errno_text(err);
  }
  if (pid == 0) {
    // Only async-signal-safe calls from here to exec.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died between the fork and the prctl call, the death signal would never come; a
    // changed parent pid reveals that case.
    if (::getppid() != parent) ::_exit(127);
    ::dup2(pipes.in[0], 0);
    ::dup2(pipes.out[1], 1);
    ::dup2(pipes.err[1], 2);
    // Ignored signals and the signal mask survive an exec. Without this reset a child could
    // inherit a blocked or ignored SIGTERM, and signal(false) would not stop it.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) ::sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execv(program.c_str(), argv.data());
    const int err = errno;
    [[maybe_unused]] auto n = ::write(status_pipe[1], &err, sizeof err);
    ::_exit(127);
  }
  ::close(status_pipe[1]);
  int exec_errno = 0;
  ssize_t n;
  // A successful exec closes the child's close-on-exec write end, so the read gives 0 bytes; a
  // failed one delivers the child's errno, for example ENOENT. The parent's own write end must be
  // closed before this, or the read would never see the end.
  do {
    n = ::read(status_pipe[0], &exec_errno, sizeof exec_errno);
  } while (n < 0 && errno == EINTR);
  ::close(status_pipe[0]);
  ::close(pipes.in[0]);
  ::close(pipes.out[1]);
  ::close(pipes.err[1]);
  pipes.in[0] = pipes.out[1] = pipes.err[1] = -1;
  if (n == static_cast<ssize_t>(sizeof exec_errno)) {
    ::waitpid(pid, nullptr, 0);
    pipes.close_all();
    return errno_text(exec_errno);
  }
  return pid;
}

void write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the child closed its input or exited: nothing more to say
    // A write may take only part of the text, so the next round goes on from done.
    done += static_cast<std::size_t>(n);
  }
}

ExitStatus to_exit_status(int wait_status) {
  ExitStatus s;
  if (WIFEXITED(wait_status)) s.code = WEXITSTATUS(wait_status);
  return s;
}

// Reads both streams until they close, handing each chunk to its sink; false when `deadline`
// (when given) passed first.
bool drain(int out_fd, int err_fd, const std::function<void(int, const char*, std::size_t)>& sink,
           std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  // Counts the streams still being read. A finished one gets the descriptor -1, which poll skips.
  int open = 2;
  char buffer[8192];
  while (open > 0) {
    int wait_ms = -1;
    if (deadline) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          *deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      // The cap keeps the value within poll's int. The loop works out the rest anew each round:
      // with 150 s left and a silent child it waits 60, 60 and 30 s.
      wait_ms = static_cast<int>(std::min<long long>(left.count(), 60'000));
    }
    const int ready = ::poll(fds, 2, wait_ms);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return true;
    }
    if (ready == 0) continue;
    for (int i = 0; i < 2; ++i) {
      // POLLHUP counts too, because a stream closed with no data left may report only that; the
      // read then returns 0 and retires it.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        fds[i].fd = -1;
        --open;
        continue;
      }
      sink(i, buffer, static_cast<std::size_t>(n));
    }
  }
  return true;
}

}  // namespace

std::string describe_exit_status(const ExitStatus& status) {
  if (!status.code) return "ExitStatus { code: None }";
  return "ExitStatus { code: Some(" + std::to_string(*status.code) + ") }";
}

std::variant<ChildOutput, std::string> run_to_end(const ChildCommand& command) {
  Pipes pipes;
  auto spawned = spawn(command, pipes);
  if (auto* error = std::get_if<std::string>(&spawned)) return *error;
  const pid_t pid = std::get<pid_t>(spawned);
  write_all(pipes.in[1], command.stdin_text);
  ::close(pipes.in[1]);
  pipes.in[1] = -1;
  ChildOutput output;
  std::optional<std::chrono::steady_clock::time_point> deadline;
  if (command.time_limit.count() > 0)
    deadline = std::chrono::steady_clock::now() + command.time_limit;
  const bool ended = drain(
      pipes.out[0], pipes.err[0],
      [&](int stream, const char* data, std::size_t n) {
        (stream == 0 ? output.out : output.err).append(data, n);
      },
      deadline);
  if (!ended) {
    // Hung: killed, so that its lock-holding caller (and every later start) goes on.
    ::kill(pid, SIGKILL);
    output.timed_out = true;
  }
  pipes.close_all();
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  output.status = to_exit_status(status);
  return output;
}

std::variant<std::shared_ptr<RunningChild>, std::string> start_child(const ChildCommand& command) {
  Pipes pipes;
  auto spawned = spawn(command, pipes);
  if (auto* error = std::get_if<std::string>(&spawned)) return *error;
  write_all(pipes.in[1], command.stdin_text);
  ::close(pipes.in[1]);
  // The two read ends now belong to the RunningChild, whose destructor closes them.
  return std::shared_ptr<RunningChild>(
      new RunningChild(std::get<pid_t>(spawned), pipes.out[0], pipes.err[0]));
}

RunningChild::~RunningChild() {
  if (out_fd_ >= 0) ::close(out_fd_);
  if (err_fd_ >= 0) ::close(err_fd_);
}

bool RunningChild::signal(bool force) {
  // Under the reap lock, so a reaped pid (which the system may hand to another process) is
  // never signalled.
  std::lock_guard lock(reap_mutex_);
  if (reaped_) return false;
  return ::kill(pid_, force ? SIGKILL : SIGTERM) == 0;
}

ExitStatus RunningChild::read_until_end(const std::function<void(const std::string&)>& on_stdout,
                                        const std::function<void(const std::string&)>& on_stderr) {
  std::string partial[2];
  drain(out_fd_, err_fd_, [&](int stream, const char* data, std::size_t n) {
    // A chunk may end in the middle of a line, so the unfinished rest is kept for the next one:
    // "ab\nc" and then "d\n" give the lines "ab" and "cd".
    partial[stream].append(data, n);
    std::size_t start = 0;
    for (std::size_t nl; (nl = partial[stream].find('\n', start)) != std::string::npos;
         start = nl + 1) {
      (stream == 0 ? on_stdout : on_stderr)(partial[stream].substr(start, nl - start));
    }
    partial[stream].erase(0, start);
  });
  for (int s = 0; s < 2; ++s)
    if (!partial[s].empty()) (s == 0 ? on_stdout : on_stderr)(partial[s]);
  // Wait without reaping first: a child that closed its streams but still runs must stay
  // signalable meanwhile.
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  int status = 0;
  // Taken only once the child is known to have ended, so waitpid returns promptly and signal is
  // not held up for the child's lifetime.
  std::lock_guard lock(reap_mutex_);
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  return to_exit_status(status);
}

}  // namespace quenzo
