#pragma once
// The printer plug-in ("plugin:printer|..."): printer and job listings and job control, the
// temporary files, PDF, URL and HTML printing, ping, and the refusals of the mobile-only commands.
// The window `main` reaches only get_printers, print_pdf, print_pdf_or_choose and print_html
// (permission_set.h).

#include <memory>
#include <string>
#include <variant>

#include "src/bridge/bridge_host.h"
#include "src/devices/printer_plugin/cups_print_system.h"
#include "src/devices/printer_plugin/html_print.h"

namespace quenzo::bridge {

void register_printer_commands(BridgeHost& host, std::shared_ptr<devices::PrintSystem> system =
                                                     devices::make_cups_print_system());

// Reads print_html's record from an object by field name (unknown keys ignored, null as absent)
// or from an array of the values in field order; the refusal text otherwise ("missing field
// `html`").
std::variant<devices::PrintHtmlOptions, std::string> decode_print_html_options(const json& value);

}  // namespace quenzo::bridge
