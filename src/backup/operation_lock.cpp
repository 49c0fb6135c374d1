/*
 * Hands out one process-wide mutex, either without waiting or by blocking; the returned
 * unique_lock releases it when destroyed.
 */
#include "src/backup/operation_lock.h"

namespace quenzo::backup {
namespace {
std::mutex g_operation;
}

std::unique_lock<std::mutex> try_operation_lock() {
  return std::unique_lock<std::mutex>(g_operation, std::try_to_lock);
}

std::unique_lock<std::mutex> wait_operation_lock() {
  return std::unique_lock<std::mutex>(g_operation);
}

}  // namespace quenzo::backup
