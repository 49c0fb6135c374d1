#pragma once
// The system's text for an error code, in the form the pages already show for device failures:
// "Connection refused (os error 111)".

#include <string>

namespace quenzo::devices {

std::string os_error_text(int code);

// os_error_text of the calling thread's errno, read at once.
std::string last_os_error_text();

}  // namespace quenzo::devices
