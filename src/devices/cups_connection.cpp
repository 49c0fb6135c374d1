/*
 * Opens connections to the CUPS scheduler and words its last error.
 */
#include "src/devices/cups_connection.h"

#include <fmt/format.h>

namespace quenzo::devices {

namespace {
constexpr int kConnectTimeoutMs = 30'000;
}

CupsConnection connect_to_cups() {
  return CupsConnection(::httpConnect2(::cupsServer(), ::ippPort(), nullptr, AF_UNSPEC,
                                       ::cupsEncryption(), 1, kConnectTimeoutMs, nullptr));
}

std::string cups_error_text() {
  // CUPS may give no text or an empty one; both become the fixed text. Status 1030 prints as
  // 0x0406.
  const char* text = ::cupsLastErrorString();
  return fmt::format("{} (IPP status {:#06x})", text && *text ? text : "unknown CUPS error",
                     static_cast<int>(::cupsLastError()));
}

}  // namespace quenzo::devices
