#pragma once
#include <QObject>

namespace quenzo::shell {

// Turns SIGINT, SIGTERM and SIGHUP into an exit request on the event loop, so the data server's
// child is killed on every way out and never left holding its port.
void route_exit_signals_to(QObject* receiver, void (*on_signal)(QObject*));

}  // namespace quenzo::shell
