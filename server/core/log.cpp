/*
 * Prints one tagged line per message, with a mutex shared by both streams so lines from different
 * threads do not mix. Debug lines go to standard output only while the atomic flag is on; errors
 * always go to standard error.
 */
#include "server/core/log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace qz::log {

namespace {
std::atomic<bool> g_debug{false};
std::mutex g_mutex;
void write(std::FILE* out, std::string_view level, std::string_view message) {
  std::lock_guard lock(g_mutex);
  // A string_view need not end in a null byte, so the lengths are passed as precisions.
  std::fprintf(out, "[%.*s] %.*s\n", static_cast<int>(level.size()), level.data(),
               static_cast<int>(message.size()), message.data());
  std::fflush(out);
}
}  // namespace

void set_debug(bool on) { g_debug = on; }
bool debug_enabled() { return g_debug; }
void debug(std::string_view message) {
  if (g_debug) write(stdout, "DEBUG", message);
}
void error(std::string_view message) { write(stderr, "ERROR", message); }

}  // namespace qz::log
