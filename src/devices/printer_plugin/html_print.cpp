/*
 * Turns HTML into a PDF with an external converter, or downloads a PDF over HTTP, and hands the
 * resulting file to print_pdf_file. For HTML, print_html picks two temporary paths, convert writes
 * the HTML and runs the converter with the arguments from wkhtmltopdf_args, and printing starts
 * only if a PDF exists afterwards. For a URL, the address is checked before a path is picked or a
 * client built, and the body is saved before printing. Both entry points answer with a variant of
 * two strings, so callers must look at the index, not the type: 0 is success, 1 is an error.
 */
#include "src/devices/printer_plugin/html_print.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <sstream>

#include "src/core/atomic_file.h"
#include "src/core/http_clients.h"
#include "src/core/log.h"
#include "src/data_root/platform_facts.h"
#include "src/data_server/child_process.h"
#include "src/devices/printer_plugin/temp_files.h"

namespace quenzo::devices {
namespace {

constexpr const char* kLogTarget = "printer";
constexpr std::uint64_t kDefaultDownloadSeconds = 30;

// Wraps the error text so that convert's optional result reads as "failed, and why"; an empty
// optional means that the PDF is there.
struct Failure {
  std::string text;
};

// True for empty text as well. The lambda takes unsigned char because isspace is undefined for
// negative values, which bytes of UTF-8 text can be where char is signed.
bool blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](unsigned char c) { return std::isspace(c) != 0; });
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string trim(std::string_view text) {
  const auto first = std::find_if_not(text.begin(), text.end(),
                                      [](unsigned char c) { return std::isspace(c) != 0; });
  // Searching from the back gives a reverse iterator whose base() is one past the last non-space
  // character: for " a " the result spans index 1 up to, not including, index 2.
  const auto last = std::find_if_not(text.rbegin(), text.rend(),
                                     [](unsigned char c) { return std::isspace(c) != 0; });
  // Text of spaces alone must leave here, as last.base() would then be the beginning and lie
  // before first, which is no valid range.
  if (first == text.end()) return "";
  return std::string(first, last.base());
}

// The code is absent when a signal ended the child, so it must be tested before it is read.
std::string exit_code_text(const ExitStatus& status) {
  return status.code ? std::to_string(*status.code) : std::string("none, ended by a signal");
}

// The converter needs a display unless its Qt renders offscreen; env sets that for the child
// alone.
ChildCommand converter_command(const std::filesystem::path& env,
                               const std::filesystem::path& converter,
                               std::vector<std::string> args) {
  ChildCommand command;
  // The child started is env, not the converter. The full line for the probe is: env
  // QT_QPA_PLATFORM=offscreen <converter path> --version.
  command.program = env;
  command.args = {"QT_QPA_PLATFORM=offscreen", converter.string()};
  command.args.insert(command.args.end(), args.begin(), args.end());
  return command;
}

// Runs the whole conversion and returns at the first step that fails. Both programs are looked up
// and the converter is tried once before the HTML is written, so a missing converter leaves no
// file behind.
std::optional<Failure> convert(const HtmlPrintEnvironment& environment,
                               const PrintHtmlOptions& options, const std::string& html_path,
                               const std::string& pdf_path) {
  const auto converter = find_on_path("wkhtmltopdf", environment.search_path);
  const auto env = find_on_path("env", environment.search_path);
  if (!converter) {
    return Failure{
        "wkhtmltopdf is not installed or not in PATH. Please install wkhtmltopdf first."};
  }
  if (!env) return Failure{"Failed to execute wkhtmltopdf: env is not in PATH"};
  // A cheap trial run: a file can be present and executable and still not start. Only an error
  // from run_to_end counts here; the exit status is not looked at.
  auto probe = run_to_end(converter_command(*env, *converter, {"--version"}));
  if (std::holds_alternative<std::string>(probe)) {
    return Failure{
        "wkhtmltopdf is not installed or not in PATH. Please install wkhtmltopdf first."};
  }
  // Mode 0600 lets only the owning user read the content to be printed.
  if (auto error = write_file_atomic(html_path, options.html, 0600)) {
    return Failure{fmt::format("Failed to write HTML: {}", *error)};
  }
  const auto args = wkhtmltopdf_args(options, html_path, pdf_path);
  log_info(kLogTarget,
           fmt::format("print_html {}: wkhtmltopdf {}", options.id, fmt::join(args, " ")));
  auto ran = run_to_end(converter_command(*env, *converter, args));
  if (auto* error = std::get_if<std::string>(&ran)) {
    return Failure{fmt::format("Failed to execute wkhtmltopdf: {}", *error)};
  }
  const auto& output = std::get<ChildOutput>(ran);
  if (!output.status.success()) {
    // Child output can hold arbitrary bytes, so both streams are made valid UTF-8 before they go
    // into the message.
    return Failure{fmt::format("wkhtmltopdf failed (exit code: {})\nstderr: {}\nstdout: {}",
                               exit_code_text(output.status), platform::to_valid_utf8(output.err),
                               platform::to_valid_utf8(output.out))};
  }
  std::error_code ec;
  // A successful exit is not enough, since the next step needs the file. With the error_code
  // overload, a check that itself fails counts as a missing PDF instead of throwing.
  if (!std::filesystem::exists(pdf_path, ec)) return Failure{"PDF file generation failed"};
  return std::nullopt;
}

}  // namespace

std::string number_text(double value) {
  // Fixed notation writes out every place, so very large or very small numbers get long: the
  // largest double needs 309 digits. The buffer exceeds the longest possible result, which is why
  // result.ec is not examined.
  std::array<char, 1100> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  return std::string(buffer.data(), result.ptr);
}

std::vector<std::string> wkhtmltopdf_args(const PrintHtmlOptions& options,
                                          const std::string& html_path,
                                          const std::string& pdf_path) {
  // Margins of 10mm are put in first and may be followed by the same flags again below.
  std::vector<std::string> args = {"--encoding",
                                   "UTF-8",
                                   "--disable-smart-shrinking",
                                   "--print-media-type",
                                   "--no-pdf-compression",
                                   "--load-error-handling",
                                   "ignore",
                                   "--load-media-error-handling",
                                   "ignore",
                                   "--margin-top",
                                   "10mm",
                                   "--margin-right",
                                   "10mm",
                                   "--margin-bottom",
                                   "10mm",
                                   "--margin-left",
                                   "10mm"};
  // A custom size needs both sides; with only a width or only a height, the named size is used, A4
  // by default. A width of 80 and a height of 72.5 give "--page-width 80mm --page-height 72.5mm".
  if (options.page_width && options.page_height) {
    args.insert(args.end(), {"--page-width", number_text(*options.page_width) + "mm",
                             "--page-height", number_text(*options.page_height) + "mm"});
  } else {
    args.insert(args.end(), {"--page-size", options.page_size.value_or("A4")});
  }
  if (options.margin) {
    const auto& margin = *options.margin;
    const auto unit = margin.unit.value_or("mm");
    const std::array<std::pair<const char*, std::optional<double>>, 4> sides = {
        {{"--margin-top", margin.top},
         {"--margin-right", margin.right},
         {"--margin-bottom", margin.bottom},
         {"--margin-left", margin.left}}};
    // Only the sides that are set are added. A top margin of 5 without a unit appends
    // "--margin-top 5mm" after the earlier "--margin-top 10mm", relying on the converter to take
    // the later one; the other sides keep 10mm.
    for (const auto& [flag, value] : sides) {
      if (value) args.insert(args.end(), {flag, number_text(*value) + unit});
    }
  }
  // The paths are positional, input before output, and must stay last.
  args.insert(args.end(), {html_path, pdf_path});
  return args;
}

std::optional<std::filesystem::path> find_on_path(const std::string& program,
                                                  const std::string& search_path) {
  std::stringstream folders(search_path);
  std::string folder;
  // Folders are tried in order and the first match wins, as in a shell.
  while (std::getline(folders, folder, ':')) {
    if (folder.empty()) continue;
    const auto candidate = std::filesystem::path(folder) / program;
    std::error_code ec;
    // Both tests are needed: a folder can pass X_OK too, and a regular file may lack the execute
    // permission. An unreadable entry sets ec and the search goes on.
    if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return std::nullopt;
}

std::variant<std::string, std::string> print_html(PrintSystem& system,
                                                  const HtmlPrintEnvironment& environment,
                                                  const PrintHtmlOptions& options) {
  using Answer = std::variant<std::string, std::string>;
  const auto failed = [](const std::string& text) {
    // Both alternatives are std::string, so the index must be named; constructing from a plain
    // string would be ambiguous.
    return Answer(std::in_place_index<1>, fmt::format("Print failed: {}", text));
  };
  if (blank(options.html)) return failed("HTML content cannot be empty");
  const auto html_path = temp_file_path(environment.temp_dir, "html");
  if (auto* error = std::get_if<std::string>(&html_path)) return failed(*error);
  const auto pdf_path = temp_file_path(environment.temp_dir, "pdf");
  if (auto* error = std::get_if<std::string>(&pdf_path)) return failed(*error);
  const auto html = std::get<std::filesystem::path>(html_path).string();
  const auto pdf = std::get<std::filesystem::path>(pdf_path).string();

  auto converted = convert(environment, options, html, pdf);
  std::optional<std::string> printed;
  // Printing is skipped after a failed conversion, but control still runs on to the unlink, so
  // neither failure returns before the HTML is deleted.
  if (!converted) {
    printed = print_pdf_file(system, environment.temp_dir,
                             {options.id, pdf, options.printer, options.print_settings,
                              options.remove_after_print.value_or(false)});
  }
  ::unlink(html.c_str());
  if (converted) return failed(converted->text);
  if (printed) return failed(*printed);
  return Answer(std::in_place_index<0>, "");
}

std::variant<std::string, std::string> print_pdf_from_url(PrintSystem& system,
                                                          const std::filesystem::path& temp_dir,
                                                          const PdfUrlRequest& request) {
  using Answer = std::variant<std::string, std::string>;
  const auto failed = [](const std::string& text) {
    return Answer(std::in_place_index<1>, fmt::format("Print failed: {}", text));
  };
  const auto url = trim(request.url);
  if (url.empty()) return failed("PDF URL cannot be empty");
  const auto lowered = lower(url);
  // This only warns, and the download goes on, because a server can deliver a PDF from an address
  // that does not mention it.
  if (!lowered.ends_with(".pdf") && url.find("pdf") == std::string::npos) {
    log_warn(kLogTarget,
             fmt::format("print_pdf_from_url {}: {} may not be a PDF", request.id, url));
  }
  if (!lowered.starts_with("http://") && !lowered.starts_with("https://")) {
    return failed("Download failed: only http and https addresses are fetched");
  }
  const auto target = temp_file_path(temp_dir, "pdf");
  if (auto* error = std::get_if<std::string>(&target)) {
    return failed(fmt::format("Failed to generate temp file path: {}", *error));
  }
  const auto path = std::get<std::filesystem::path>(target);
  auto client =
      build_http_client_with_timeout(request.timeout_seconds.value_or(kDefaultDownloadSeconds));
  if (auto* error = std::get_if<std::string>(&client)) {
    return failed(fmt::format("Download failed: {}", *error));
  }
  HttpRequest get;
  get.url = url;
  auto response = std::get<HttpClient>(client).send(get);
  if (auto* error = std::get_if<std::string>(&response)) {
    return failed(fmt::format("Download failed: {}", *error));
  }
  const auto& body = std::get<HttpResponse>(response);
  // Any status outside 200 to 299 is refused, so the body of a 404 page never reaches the printer.
  if (body.status < 200 || body.status > 299) {
    return failed(fmt::format("Download failed: HTTP status {}", body.status));
  }
  if (write_file_atomic(path, body.body, 0600)) return failed("PDF file download failed");
  if (auto error = print_pdf_file(system, temp_dir,
                                  {request.id, path.string(), request.printer,
                                   request.print_settings, request.remove_after_print})) {
    return failed(*error);
  }
  return Answer(std::in_place_index<0>, "");
}

}  // namespace quenzo::devices
