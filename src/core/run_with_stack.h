#pragma once
#include <cstddef>
#include <functional>
#include <string>

namespace quenzo {

// Runs `body` on a new thread with the given stack size and waits for it. Answers an error text
// when the thread cannot be created.
std::string run_with_stack(std::size_t stack_bytes, const std::function<void()>& body);

}  // namespace quenzo
