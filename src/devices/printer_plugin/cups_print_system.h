#pragma once
// PrintSystem on CUPS: IPP requests to the scheduler; names travel as IPP attributes only.

#include <memory>

#include "src/devices/printer_plugin/print_system.h"

namespace quenzo::devices {

std::shared_ptr<PrintSystem> make_cups_print_system();

}  // namespace quenzo::devices
