/*
 * Builds the command text for PowerShell's printer and print-job cmdlets. Both script builders
 * pass printer names and job ids through powershell_literal, and listings are piped through
 * Select-Object with a fixed field list into ConvertTo-Json. The functions only return text and
 * share no changing state; running it is left to the caller.
 */
#include "src/devices/printer_plugin/powershell_quote.h"

#include <fmt/format.h>

#include <array>

namespace quenzo::devices {
namespace {

constexpr std::string_view kPrinterFields =
    "Name, DriverName, JobCount, PrintProcessor, PortName, ShareName, ComputerName, "
    "PrinterStatus, Shared, Type, Priority";
constexpr std::string_view kJobFields =
    "DocumentName, Id, TotalPages, Position, Size, UserName, PagesPrinted, JobTime, "
    "ComputerName, Datatype, PrinterName, Priority, SubmittedTime, JobStatus";

// U+2018..U+201B in UTF-8.
constexpr std::array<std::string_view, 4> kCurlyQuotes = {"\xE2\x80\x98", "\xE2\x80\x99",
                                                          "\xE2\x80\x9A", "\xE2\x80\x9B"};

}  // namespace

std::string powershell_literal(std::string_view text) {
  std::string out = "'";
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '\'') {
      out += "''";
      ++i;
      continue;
    }
    // A curly quote is three bytes, so it is compared and skipped whole. Near the end of the text
    // substr gives a shorter piece, which cannot match.
    bool curly = false;
    for (const auto quote : kCurlyQuotes) {
      if (text.substr(i, quote.size()) == quote) {
        out.append(quote).append(quote);
        i += quote.size();
        curly = true;
        break;
      }
    }
    if (!curly) out += text[i++];
  }
  out += "'";
  return out;
}

// by_name decides whether -Name is written, not an empty printer_name: an empty name with by_name
// set yields -Name ''.
std::string get_printers_script(std::string_view printer_name, bool by_name) {
  const auto name = by_name ? " -Name " + powershell_literal(printer_name) : std::string();
  return fmt::format(
      "[Console]::OutputEncoding = [System.Text.Encoding]::UTF8; Get-Printer{} | Select-Object "
      "{} | ConvertTo-Json",
      name, kPrinterFields);
}

std::string job_script(std::string_view cmdlet, std::string_view printer_name,
                       std::string_view job_id, bool with_id, bool listing) {
  auto text = fmt::format("{} -PrinterName {}", cmdlet, powershell_literal(printer_name));
  if (with_id) text += " -ID " + powershell_literal(job_id);
  if (listing) text += fmt::format(" | Select-Object {} | ConvertTo-Json", kJobFields);
  return text;
}

}  // namespace quenzo::devices
