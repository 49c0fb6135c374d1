#pragma once
// Printing a PDF file on an installed printer. CUPS prints PDF itself, so the job goes straight to
// the print system; the print settings keep the PDF-printing program's syntax the pages send
// ("2x,duplex,paper=A4,1-3") and become job options.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "src/devices/printer_plugin/print_system.h"

namespace quenzo::devices {

struct PdfPrintRequest {
  std::string id;  // the caller's label, used as the job's title
  std::string path;
  std::string printer;  // "" or exactly "default": the default printer
  std::string print_settings;
  bool remove_after_print = false;
};

// One job option per known settings word, in the order given; unknown words are skipped (and
// logged), since the settings text may carry words meant for another printing program.
std::vector<std::pair<std::string, std::string>> print_settings_options(std::string_view settings);

// The job a request makes: the default printer takes no print settings.
PrintFileJob pdf_print_job(const PdfPrintRequest& request);

// Submits the job; afterwards deletes the file when asked and refuse_removal allows it. Answers
// the empty text, or the failure text when the job could not be submitted.
std::optional<std::string> print_pdf_file(PrintSystem& system,
                                          const std::filesystem::path& temp_dir,
                                          const PdfPrintRequest& request);

}  // namespace quenzo::devices
