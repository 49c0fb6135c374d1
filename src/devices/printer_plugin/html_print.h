#pragma once
// Printing HTML: wkhtmltopdf (found on the PATH) turns it into a PDF in the temporary folder,
// which is then printed as print_pdf prints; and printing a PDF fetched over http(s).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "src/devices/printer_plugin/pdf_print.h"

namespace quenzo::devices {

struct PrintMargin {
  std::optional<double> top;
  std::optional<double> right;
  std::optional<double> bottom;
  std::optional<double> left;
  std::optional<std::string> unit;  // "mm" when absent
};

struct PrintHtmlOptions {
  std::string id;
  std::string html;
  std::string printer;
  std::string print_settings;
  std::optional<bool> remove_after_print;
  std::optional<std::string> page_size;
  std::optional<std::string> orientation;
  std::optional<PrintMargin> margin;
  std::optional<std::uint32_t> quality;
  std::optional<bool> grayscale;
  std::optional<std::uint32_t> copies;
  std::optional<double> page_width;
  std::optional<double> page_height;
};

// The shortest decimal that reads back as the same number, never with an exponent: 80 -> "80",
// 72.5 -> "72.5".
std::string number_text(double value);

// The converter's arguments, ending with the HTML and PDF paths. Local file access stays off:
// an order's text must not pull files of this machine into a printed PDF.
std::vector<std::string> wkhtmltopdf_args(const PrintHtmlOptions& options,
                                          const std::string& html_path,
                                          const std::string& pdf_path);

// The program's path in the folders of a PATH text, or nothing.
std::optional<std::filesystem::path> find_on_path(const std::string& program,
                                                  const std::string& search_path);

struct HtmlPrintEnvironment {
  std::filesystem::path temp_dir;
  std::string search_path;  // the PATH text wkhtmltopdf is looked up in
};

// The empty text on success; every failure as "Print failed: {}". The HTML file is deleted on
// every path; the PDF stays unless remove_after_print.
std::variant<std::string, std::string> print_html(PrintSystem& system,
                                                  const HtmlPrintEnvironment& environment,
                                                  const PrintHtmlOptions& options);

struct PdfUrlRequest {
  std::string id;
  std::string url;
  std::string printer;
  std::string print_settings;
  bool remove_after_print = false;
  std::optional<std::uint64_t> timeout_seconds;  // 30 when absent
};

// Only http and https addresses are fetched. Failures as "Print failed: {}".
std::variant<std::string, std::string> print_pdf_from_url(PrintSystem& system,
                                                          const std::filesystem::path& temp_dir,
                                                          const PdfUrlRequest& request);

}  // namespace quenzo::devices
