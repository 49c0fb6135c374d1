/*
 * Keeps one serial port in a SerialPortState that the caller passes in, and lets it be opened,
 * written and released, with an empty optional meaning success and a text meaning failure. The
 * port and its name are cleared together and the name is set only after the port, so after a
 * failed open the state reads as closed and a write answers "Serial port is not open".
 */
#include "src/devices/customer_display.h"

#include <fmt/format.h>

#include <mutex>

namespace quenzo::devices {

std::optional<std::string> open_customer_display(SerialPortState& state,
                                                 const std::string& port_name,
                                                 std::uint32_t baud_rate, std::string_view parity,
                                                 std::uint32_t data_bits, std::uint32_t stop_bits) {
  std::lock_guard lock(state.mutex);
  state.port.reset();
  state.port_name.clear();
  auto opened = open_serial_port(port_name, line_settings(baud_rate, parity, data_bits, stop_bits));
  if (auto* error = std::get_if<std::string>(&opened)) {
    return fmt::format("Failed to open port {}: {}", port_name, *error);
  }
  state.port = std::move(std::get<std::unique_ptr<SerialPortHandle>>(opened));
  state.port_name = port_name;
  return std::nullopt;
}

std::optional<std::string> write_customer_display(SerialPortState& state, std::string_view data) {
  std::lock_guard lock(state.mutex);
  if (!state.port) return "Serial port is not open";
  if (auto error = state.port->write_all(data)) {
    return fmt::format("Failed to write to serial port: {}", *error);
  }
  if (auto error = state.port->flush()) {
    return fmt::format("Failed to flush serial port: {}", *error);
  }
  return std::nullopt;
}

void close_customer_display(SerialPortState& state) {
  std::lock_guard lock(state.mutex);
  state.port.reset();
  state.port_name.clear();
}

std::string held_customer_display_port(SerialPortState& state) {
  std::lock_guard lock(state.mutex);
  // The name is copied while the lock is held, so an open or close on another thread cannot change
  // it midway.
  return state.port ? state.port_name : std::string();
}

}  // namespace quenzo::devices
