/*
 * Sends PDF files to a PrintSystem and translates comma-separated print settings into CUPS
 * options. print_pdf_file makes one attempt: pdf_print_job builds the job, the system queues it,
 * and the file is then removed if asked. print_pdf_or_choose builds on it with a second attempt on
 * a printer picked by a callback, and postpones the removal until both attempts are over.
 */
#include "src/devices/printer_plugin/pdf_print.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <regex>

#include "src/core/log.h"
#include "src/devices/printer_plugin/temp_files.h"

namespace quenzo::devices {
namespace {

constexpr const char* kLogTarget = "printer";

// Trims spaces and tabs and lowers the case, so " Duplex" and "duplex" are the same setting. A
// blank word becomes empty, which the caller skips.
std::string trimmed_lower(std::string_view word) {
  const auto first = word.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  const auto last = word.find_last_not_of(" \t");
  std::string out(word.substr(first, last - first + 1));
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

// Most words map to one option each, in the order written, but page ranges are gathered and added
// once at the end. "2x,1-3,5" gives copies=2 and page-ranges=1-3,5.
std::vector<std::pair<std::string, std::string>> print_settings_options(std::string_view settings) {
  static const std::regex copies(R"((\d+)x)");
  static const std::regex pages(R"(\d+(-\d+)?)");
  std::vector<std::pair<std::string, std::string>> options;
  std::string ranges;
  std::size_t start = 0;
  while (start <= settings.size()) {
    // Without a further comma, find returns npos and the minimum turns it into the end of the
    // text. start then becomes size + 1, which ends the loop.
    const auto comma = std::min(settings.find(',', start), settings.size());
    const auto word = trimmed_lower(settings.substr(start, comma - start));
    start = comma + 1;
    std::smatch match;
    if (word.empty()) continue;
    if (std::regex_match(word, match, copies)) {
      options.emplace_back("copies", match[1].str());
    } else if (std::regex_match(word, pages)) {
      // The commas between ranges were consumed as separators, so they are put back here; separate
      // page-ranges options would replace each other instead of adding up.
      ranges += (ranges.empty() ? "" : ",") + word;
    } else if (word == "duplex" || word == "duplexlong") {
      options.emplace_back("sides", "two-sided-long-edge");
    } else if (word == "duplexshort") {
      options.emplace_back("sides", "two-sided-short-edge");
    } else if (word == "simplex") {
      options.emplace_back("sides", "one-sided");
    } else if (word == "fit" || word == "shrink") {
      options.emplace_back("fit-to-page", "true");
    } else if (word == "portrait") {
      options.emplace_back("orientation-requested", "3");
    } else if (word == "landscape") {
      options.emplace_back("orientation-requested", "4");
    } else if (word == "monochrome") {
      options.emplace_back("print-color-mode", "monochrome");
    } else if (word == "color") {
      options.emplace_back("print-color-mode", "color");
    } else if (word == "odd" || word == "even") {
      options.emplace_back("page-set", word);
    } else if (word.starts_with("paper=") && word.size() > 6) {
      // Media names are case-sensitive to CUPS ("A4"): take the word as written.
      const auto at = settings.substr(0, comma).rfind('=');
      auto media = std::string(settings.substr(at + 1, comma - at - 1));
      // The spaces around the name must go again because this copy comes from the untrimmed text:
      // "paper= A4" yields "A4". The length test above ensures that something is left after the
      // trim.
      media.erase(0, media.find_first_not_of(" \t"));
      media.erase(media.find_last_not_of(" \t") + 1);
      options.emplace_back("media", media);
    } else {
      log_info(kLogTarget,
               fmt::format("print setting '{}' has no CUPS counterpart; skipped", word));
    }
  }
  if (!ranges.empty()) options.emplace_back("page-ranges", ranges);
  return options;
}

PrintFileJob pdf_print_job(const PdfPrintRequest& request) {
  PrintFileJob job;
  job.path = request.path;
  // Without an id the file name serves as the title: "/tmp/a.pdf" is shown as "a.pdf".
  job.title =
      request.id.empty() ? std::filesystem::path(request.path).filename().string() : request.id;
  // The destination stays empty here, which the CUPS print system resolves to the default printer.
  // The job also leaves without options, as the settings are translated only for a named printer.
  if (request.printer.empty() || request.printer == "default") return job;
  job.destination = request.printer;
  job.options = print_settings_options(request.print_settings);
  return job;
}

namespace {

void remove_printed(const std::filesystem::path& temp_dir, const std::string& path) {
  // refuse_removal is asked before the unlink, and any text it returns keeps the file. Neither a
  // refusal nor a failed unlink changes the print result; both are only logged.
  if (auto refusal = refuse_removal(temp_dir, path)) {
    log_warn(kLogTarget, fmt::format("printed PDF kept: {}", *refusal));
  } else if (::unlink(path.c_str()) != 0) {
    log_warn(kLogTarget, fmt::format("printed PDF {} could not be deleted", path));
  }
}

}  // namespace

std::optional<std::string> print_pdf_file(PrintSystem& system,
                                          const std::filesystem::path& temp_dir,
                                          const PdfPrintRequest& request) {
  log_info(kLogTarget, fmt::format("print_pdf {}: {} to '{}' ({})", request.id, request.path,
                                   request.printer, request.print_settings));
  auto printed = system.print_file(pdf_print_job(request));
  // This runs before the result is examined, so the file goes after a failed print too. A caller
  // that wants to try again must pass false.
  if (request.remove_after_print) remove_printed(temp_dir, request.path);
  if (auto* error = std::get_if<std::string>(&printed)) return *error;
  log_info(kLogTarget, fmt::format("print_pdf {}: job {}", request.id, std::get<int>(printed)));
  return std::nullopt;
}

std::variant<std::string, std::string> print_pdf_or_choose(PrintSystem& system,
                                                           const std::filesystem::path& temp_dir,
                                                           const PdfPrintRequest& request,
                                                           const PdfPrinterChooser& choose) {
  using Answer = std::variant<std::string, std::string>;
  // Every return below goes through here, so the file is removed once, after the last attempt,
  // whatever the outcome.
  const auto finish = [&](Answer answer) {
    if (request.remove_after_print) remove_printed(temp_dir, request.path);
    return answer;
  };
  auto first = request;
  // The first attempt must leave the file in place, or a second one would have nothing to print.
  first.remove_after_print = false;
  const auto failure = print_pdf_file(system, temp_dir, first);
  if (!failure) return finish(Answer(std::in_place_index<0>, request.printer));
  log_warn(kLogTarget, fmt::format("print_pdf {}: '{}' refused it ({}); asking for a printer",
                                   request.id, request.printer, *failure));

  auto listed = system.printers();
  std::vector<std::string> others;
  // If the printers cannot be listed, others stays empty and the call ends as it does when no
  // other printer exists.
  if (auto* printers = std::get_if<std::vector<PrinterFacts>>(&listed)) {
    for (const auto& printer : *printers) {
      if (printer.name != request.printer) others.push_back(printer.name);
    }
  }
  if (others.empty()) {
    return finish(
        Answer(std::in_place_index<1>, fmt::format("{}; no other printer is installed", *failure)));
  }
  std::optional<std::string> chosen;
  try {
    // The callback may be unset, may return nothing or may throw a std::exception; all three count
    // as no choice.
    if (choose) chosen = choose(*failure, others);
  } catch (const std::exception& error) {
    log_warn(kLogTarget,
             fmt::format("print_pdf {}: no printer asked for: {}", request.id, error.what()));
  }
  // The choice must be one of the names offered, so an unknown name or the printer that just
  // failed is not tried.
  if (!chosen || std::find(others.begin(), others.end(), *chosen) == others.end()) {
    return finish(
        Answer(std::in_place_index<1>, fmt::format("{}; no other printer was chosen", *failure)));
  }
  auto second = request;
  second.printer = *chosen;
  second.remove_after_print = false;
  if (auto again = print_pdf_file(system, temp_dir, second)) {
    // The message keeps both reasons: if the first attempt fails with "X" and printer B then with
    // "Y", it reads "X; on B: Y". There is no third attempt.
    return finish(
        Answer(std::in_place_index<1>, fmt::format("{}; on {}: {}", *failure, *chosen, *again)));
  }
  // On success the text is the name of the printer that took the job, so the caller can tell that
  // it is not the one requested.
  return finish(Answer(std::in_place_index<0>, *chosen));
}

}  // namespace quenzo::devices
