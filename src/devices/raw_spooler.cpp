/*
 * Carries one raw print job through the spooler's steps and turns the first failure into a text.
 * The order is open, start, write until all bytes are taken, end, close; once the printer is open,
 * each return closes it first. send_raw_to_printer makes the spooler for the job, puts the
 * printer's name before the job's error, and turns a standard exception into an error text.
 */
#include "src/devices/raw_spooler.h"

#include <fmt/format.h>

#include <exception>

namespace quenzo::devices {

std::optional<std::string> raw_print_job(RawSpooler& spooler, const std::string& printer_name,
                                         std::string_view bytes) {
  if (auto error = spooler.open_printer(printer_name)) {
    return fmt::format("OpenPrinter failed for '{}' ({}). Check the printer name.", printer_name,
                       *error);
  }
  if (bytes.empty()) {
    spooler.close_printer();
    return std::nullopt;
  }
  if (auto error = spooler.start_document(kRawDocumentName)) {
    spooler.close_printer();
    return fmt::format("StartDocPrinter failed ({})", *error);
  }
  std::optional<std::string> result;
  std::size_t offset = 0;
  while (offset < bytes.size()) {
    // Each pass offers the whole remainder, since the spooler may take less than it was given.
    auto written = spooler.write(bytes.substr(offset));
    if (auto* error = std::get_if<std::string>(&written)) {
      result = fmt::format("WritePrinter failed ({})", *error);
      break;
    }
    const auto accepted = std::get<std::size_t>(written);
    // Without this stop, a spooler that keeps accepting nothing would hold the loop for ever.
    if (accepted == 0) {
      result = "WritePrinter accepted 0 bytes";
      break;
    }
    offset += accepted;
  }
  auto ended = spooler.end_document();
  spooler.close_printer();
  // The document is ended even after a failed write, but the write's error is kept because it came
  // first.
  if (!result && ended) result = fmt::format("EndDocPrinter failed ({})", *ended);
  return result;
}

std::optional<std::string> send_raw_to_printer(const RawSpoolerFactory& spooler,
                                               const std::string& printer_name,
                                               std::string_view bytes) {
  std::optional<std::string> error;
  try {
    auto handle = spooler();
    error = raw_print_job(*handle, printer_name, bytes);
  } catch (const std::exception& failure) {
    return fmt::format("Raw print task join error: {}", failure.what());
  }
  if (error) return fmt::format("Raw print to '{}' failed. {}", printer_name, *error);
  return std::nullopt;
}

}  // namespace quenzo::devices
