/*
 * Runs a callable on a new POSIX thread with a chosen stack size and blocks until it has finished,
 * answering an empty string on success.
 */
#include "src/core/run_with_stack.h"

#include <pthread.h>

namespace quenzo {
namespace {

void* thread_entry(void* arg) {
  (*static_cast<const std::function<void()>*>(arg))();
  return nullptr;
}

}  // namespace

std::string run_with_stack(std::size_t stack_bytes, const std::function<void()>& body) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return "unable to create thread with 8MiB stack";
  pthread_t thread;
  const bool created =
      pthread_attr_setstacksize(&attr, stack_bytes) == 0 &&
      pthread_create(&thread, &attr, &thread_entry, const_cast<std::function<void()>*>(&body)) == 0;
  pthread_attr_destroy(&attr);
  if (!created) return "unable to create thread with 8MiB stack";
  // The thread uses the caller's body through a plain pointer, so returning before the join could
  // leave it dangling.
  pthread_join(thread, nullptr);
  return {};
}

}  // namespace quenzo
