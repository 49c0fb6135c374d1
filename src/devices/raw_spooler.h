#pragma once
// A raw job on an installed printer: the bytes go to the printer's device unrendered, as one
// document named "Quenzo ESC/POS". The steps sit behind RawSpooler so the job's loop and texts
// are the same whichever spooler carries them (CUPS here; the Windows spooler would be another
// implementation of the same steps).

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace quenzo::devices {

inline constexpr std::string_view kRawDocumentName = "Quenzo ESC/POS";

// One printer handle. Each step answers the spooler's error text on failure.
class RawSpooler {
 public:
  virtual ~RawSpooler() = default;
  virtual std::optional<std::string> open_printer(const std::string& name) = 0;
  virtual std::optional<std::string> start_document(std::string_view document_name) = 0;
  // The number of bytes the spooler accepted (possibly fewer than given), or its error text.
  virtual std::variant<std::size_t, std::string> write(std::string_view bytes) = 0;
  // The job is only accepted here, so this answer counts.
  virtual std::optional<std::string> end_document() = 0;
  virtual void close_printer() = 0;
};

using RawSpoolerFactory = std::function<std::unique_ptr<RawSpooler>()>;

// The inner error text ("OpenPrinter failed for '{}' ({}). Check the printer name.",
// "StartDocPrinter failed ({})", "WritePrinter failed ({})", "WritePrinter accepted 0 bytes",
// "EndDocPrinter failed ({})"), or nothing when every byte was accepted. An empty job opens the
// printer and submits nothing: the spooler would hold a document with no data as a stuck job.
std::optional<std::string> raw_print_job(RawSpooler& spooler, const std::string& printer_name,
                                         std::string_view bytes);

// The command's answer around raw_print_job: "Raw print to '{}' failed. {}".
std::optional<std::string> send_raw_to_printer(const RawSpoolerFactory& spooler,
                                               const std::string& printer_name,
                                               std::string_view bytes);

}  // namespace quenzo::devices
