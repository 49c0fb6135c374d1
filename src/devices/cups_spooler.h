#pragma once
// RawSpooler on CUPS: a job of format application/vnd.cups-raw, which the scheduler hands to the
// queue's device without running a filter.

#include "src/devices/raw_spooler.h"

namespace quenzo::devices {

std::unique_ptr<RawSpooler> make_cups_spooler();

}  // namespace quenzo::devices
