#pragma once
// The bodies of the customer display's port commands over the one SerialPortState; each does its
// port work under the state's lock, so two frames never interleave.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "src/devices/serial_port.h"

namespace quenzo::devices {

// Closes any open port first, so it is released even when this open fails.
std::optional<std::string> open_customer_display(SerialPortState& state,
                                                 const std::string& port_name,
                                                 std::uint32_t baud_rate, std::string_view parity,
                                                 std::uint32_t data_bits, std::uint32_t stop_bits);

// A failed write or flush leaves the port open for the next frame.
std::optional<std::string> write_customer_display(SerialPortState& state, std::string_view data);

void close_customer_display(SerialPortState& state);

// The path of the port the display holds open, or the empty text.
std::string held_customer_display_port(SerialPortState& state);

}  // namespace quenzo::devices
