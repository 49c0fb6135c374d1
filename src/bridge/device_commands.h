#pragma once
// The device commands: raw jobs on an installed printer (send_escpos_raw_printer), ESC/POS over
// TCP (send_escpos_tcp) and the customer display's serial port (list_serial_ports,
// open_customer_display, write_customer_display, close_customer_display).

#include <filesystem>

#include "src/bridge/bridge_host.h"
#include "src/devices/cups_spooler.h"
#include "src/devices/raw_spooler.h"

namespace quenzo::bridge {

struct DeviceServices {
  devices::RawSpoolerFactory spooler = devices::make_cups_spooler;
  std::filesystem::path tty_class = "/sys/class/tty";
  std::filesystem::path dev_dir = "/dev";  // where the tty class's device nodes are
};

void register_device_commands(BridgeHost& host, DeviceServices services = {});

}  // namespace quenzo::bridge
