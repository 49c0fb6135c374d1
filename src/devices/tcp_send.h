#pragma once
// ESC/POS over TCP: one connection per call, every byte written, nothing read back.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quenzo::devices {

// Blocking. With timeout_ms given and not 0 only the first resolved address is tried, within
// that many milliseconds; otherwise every address in turn with the system's connect time-out.
// Answers the error text, or nothing on success. A write that fails once the connection is up
// ends its text with "(after {sent} of {total} bytes)": the bytes the system had taken.
std::optional<std::string> send_tcp_bytes(const std::string& host, std::uint16_t port,
                                          std::string_view bytes,
                                          std::optional<std::uint64_t> timeout_ms);

}  // namespace quenzo::devices
