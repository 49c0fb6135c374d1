/*
 * Binds the device commands to the functions that talk to printers and to the customer display.
 * Each body takes its checked arguments, makes the device call on its lane and turns the outcome
 * into a Reply. The display commands share the one serial port in host.state, which opening fills,
 * writing needs and the port list consults. Printer sends go without that state.
 */
#include "src/bridge/device_commands.h"

#include <fmt/format.h>

#include <exception>

#include "src/devices/customer_display.h"
#include "src/devices/serial_port.h"
#include "src/devices/tcp_send.h"

namespace quenzo::bridge {
namespace {

// The device functions answer an error text, or nothing when they succeeded; the text reaches the
// page unchanged.
Reply answer(const std::optional<std::string>& error) {
  return error ? Reply::failure(*error) : Reply::success();
}

}  // namespace

// services ends with this call, so the bodies keep copies of its spooler factory and paths. host
// is captured by reference and must outlive the registered commands.
void register_device_commands(BridgeHost& host, DeviceServices services) {
  // Both sends are tasks: a printer that does not answer holds a worker of its lane, never the
  // event loop, the display or the other lanes.
  register_task(host.registry, "send_escpos_raw_printer", Lane::Spooler,
                {{"printerName", ArgKind::Text}, {"data", ArgKind::Bytes}},
                [spooler = services.spooler](const Args& args, const CallContext&) {
                  return answer(devices::send_raw_to_printer(spooler, args.text("printerName"),
                                                             args.bytes("data")));
                });
  register_task(host.registry, "send_escpos_tcp", Lane::Printer,
                {{"host", ArgKind::Text},
                 {"port", ArgKind::U16},
                 {"data", ArgKind::Bytes},
                 {"timeoutMs", ArgKind::OptionalU64}},
                [](const Args& args, const CallContext&) {
                  // An exception during the send becomes this call's failure text instead of
                  // leaving the body.
                  try {
                    return answer(devices::send_tcp_bytes(args.text("host"), args.u16("port"),
                                                          args.bytes("data"),
                                                          args.optional_u64("timeoutMs")));
                  } catch (const std::exception& error) {
                    return Reply::failure(fmt::format("Task join error: {}", error.what()));
                  }
                });

  register_task(host.registry, "list_serial_ports", Lane::Display, {},
                [&host, tty_class = services.tty_class, dev_dir = services.dev_dir](
                    const Args&, const CallContext&) {
                  // The display's own port is listed without the probe: probing opens the
                  // device, which fails while we hold it, so the port in use would vanish.
                  const std::string held =
                      host.state ? devices::held_customer_display_port(host.state->serial_port)
                                 : std::string();
                  // True marks an entry as a phantom and keeps it off the list. The comparison
                  // with the held port must come first: && then skips is_phantom_uart, which would
                  // open the device. It compares path texts, so the port is recognised only under
                  // the same path it was opened with.
                  const auto probe = [&held](const std::string& device) {
                    return device != held && devices::is_phantom_uart(device);
                  };
                  auto listed = devices::list_serial_ports(tty_class, probe, dev_dir);
                  // The result holds either an error text or the port names, so the names may be
                  // read only after this test.
                  if (auto* error = std::get_if<std::string>(&listed)) {
                    return Reply::failure(fmt::format("Failed to list serial ports: {}", *error));
                  }
                  return Reply::success(std::get<std::vector<std::string>>(listed));
                });
  const auto no_state = [] { return Reply::failure("The serial port state is not available"); };
  register_task(host.registry, "open_customer_display", Lane::Display,
                {{"portName", ArgKind::Text},
                 {"baudRate", ArgKind::U32},
                 {"parity", ArgKind::Text},
                 {"dataBits", ArgKind::U32},
                 {"stopBits", ArgKind::U32}},
                [&host, no_state](const Args& args, const CallContext&) {
                  // Looked up at each call rather than at registration, so a host without state
                  // answers with a failure instead of following a null pointer.
                  if (!host.state) return no_state();
                  return answer(devices::open_customer_display(
                      host.state->serial_port, args.text("portName"), args.u32("baudRate"),
                      args.text("parity"), args.u32("dataBits"), args.u32("stopBits")));
                });
  register_task(
      host.registry, "write_customer_display", Lane::Display, {{"data", ArgKind::Bytes}},
      [&host, no_state](const Args& args, const CallContext&) {
        if (!host.state) return no_state();
        return answer(devices::write_customer_display(host.state->serial_port, args.bytes("data")));
      });
  register_task(host.registry, "close_customer_display", Lane::Display, {},
                [&host](const Args&, const CallContext&) {
                  // Closing is a success without state too, since no port is open afterwards in
                  // either case.
                  if (host.state) devices::close_customer_display(host.state->serial_port);
                  return Reply::success();
                });
}

}  // namespace quenzo::bridge
