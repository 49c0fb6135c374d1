#pragma once
// Starting Quenzo anew in place of this process, as plugin:process|restart asks once the
// application has been torn down (exit backup written as a confirmed close writes it, data server
// child killed and reaped, no close box).

#include <string>

namespace quenzo::bridge {

// Replaces this process with a fresh run of its own executable, with no arguments and the same
// environment; nothing inherited but standard input, output and error. Returns only on failure,
// with the system's reason.
std::string relaunch_self();

}  // namespace quenzo::bridge
