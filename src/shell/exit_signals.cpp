/*
 * Moves exit signals out of signal context and onto the Qt event loop: the handler writes one byte
 * to a socket pair, and a notifier at the other end reads it and calls on_signal.
 */
#include "src/shell/exit_signals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

namespace quenzo::shell {
namespace {

int g_pipe[2] = {-1, -1};

void on_posix_signal(int) {
  // Only async-signal-safe calls such as write are allowed here, so no Qt.
  const char byte = 1;
  [[maybe_unused]] auto n = ::write(g_pipe[1], &byte, 1);
}

}  // namespace

void route_exit_signals_to(QObject* receiver, void (*on_signal)(QObject*)) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) return;
  auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, receiver);
  QObject::connect(notifier, &QSocketNotifier::activated, receiver, [receiver, on_signal] {
    char byte;
    [[maybe_unused]] auto n = ::read(g_pipe[0], &byte, 1);
    on_signal(receiver);
  });
  // Handlers go in last, once the pair and its notifier exist.
  struct sigaction action {};
  action.sa_handler = on_posix_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
}

}  // namespace quenzo::shell
