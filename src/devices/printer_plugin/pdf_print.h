#pragma once
// Printing a PDF file on an installed printer. CUPS prints PDF itself, so the job goes straight to
// the print system; the print settings keep the PDF-printing program's syntax the pages send
// ("2x,duplex,paper=A4,1-3") and become job options.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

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

// Asks which installed printer should take a PDF its own printer refused: the failure text and
// the other printers' names in, the chosen name out, nothing when the person declines.
using PdfPrinterChooser = std::function<std::optional<std::string>(
    const std::string& failure, const std::vector<std::string>& printers)>;

// print_pdf_file on the printer asked for; when that fails, the same file on the printer the
// chooser names, so the document itself reaches paper (never a picture of the screen). The file
// is removed once, after the last attempt, when asked. Answers the printer that took the job
// (index 0; the request's own name when it did), or the failure text (index 1).
std::variant<std::string, std::string> print_pdf_or_choose(PrintSystem& system,
                                                           const std::filesystem::path& temp_dir,
                                                           const PdfPrintRequest& request,
                                                           const PdfPrinterChooser& choose);

}  // namespace quenzo::devices
