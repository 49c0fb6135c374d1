#include "src/devices/os_error.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

namespace quenzo::devices {

std::string os_error_text(int code) {
  char buffer[256];
  // GNU strerror_r answers a pointer that may or may not be the buffer.
  const char* text = ::strerror_r(code, buffer, sizeof buffer);
  return fmt::format("{} (os error {})", text, code);
}

std::string last_os_error_text() { return os_error_text(errno); }

}  // namespace quenzo::devices
