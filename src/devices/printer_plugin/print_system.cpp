/*
 * Turns printer and job facts into JSON records in the shape of the Windows listings, translating
 * IPP states into the Windows numbers on the way. printer_record and job_record each build one
 * object, and listing_text turns finished records into the answer's text. ordered_json keeps keys
 * in insertion order, so the order of the assignments is the order in the output.
 */
#include "src/devices/printer_plugin/print_system.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <ctime>

namespace quenzo::devices {
namespace {

// The Windows PrinterStatus numbers: Normal, Paused, Printing.
int printer_status(int ipp_state) {
  switch (ipp_state) {
    case 4:
      return 11;
    case 5:
      return 1;
    default:
      return 0;
  }
}

// The Windows JobStatus flags: Normal, Paused, Printing, Deleted, Error, Complete.
int job_status(int ipp_state) {
  // In IPP, 4 is held and 6 is processing-stopped, so both read as Paused; 7 is canceled, 8
  // aborted and 9 completed. Pending and unlisted states give 0.
  switch (ipp_state) {
    case 4:
    case 6:
      return 1;
    case 5:
      return 16;
    case 7:
      return 256;
    case 8:
      return 2;
    case 9:
      return 4096;
    default:
      return 0;
  }
}

std::string datatype(const std::string& format) {
  return format == "application/vnd.cups-raw" ? "RAW" : format;
}

std::string utc_text(std::int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  // gmtime_r fills this local struct instead of a shared static one. Zero seconds gives
  // 1970-01-01T00:00:00Z.
  std::tm tm{};
  ::gmtime_r(&time, &tm);
  return fmt::format("{:%Y-%m-%dT%H:%M:%SZ}", tm);
}

}  // namespace

ordered_json printer_record(const PrinterFacts& printer) {
  ordered_json record;
  record["Name"] = printer.name;
  record["DriverName"] = printer.make_and_model;
  record["JobCount"] = printer.queued_jobs;
  record["PrintProcessor"] = "cups";
  record["PortName"] = printer.device_uri;
  record["ShareName"] = printer.shared ? printer.name : "";
  record["ComputerName"] = nullptr;
  record["PrinterStatus"] = printer_status(printer.state);
  record["Shared"] = printer.shared;
  record["Type"] = printer.remote ? 1 : 0;
  record["Priority"] = printer.priority;
  return record;
}

ordered_json job_record(const JobFacts& job, int position) {
  ordered_json record;
  record["DocumentName"] = job.title;
  record["Id"] = job.id;
  record["TotalPages"] = 0;
  record["Position"] = position;
  // KiB to bytes: 3 becomes 3072.
  record["Size"] = job.size_kib * 1024;
  record["UserName"] = job.user;
  record["PagesPrinted"] = 0;
  record["JobTime"] = 0;
  record["ComputerName"] = nullptr;
  record["Datatype"] = datatype(job.format);
  record["PrinterName"] = job.printer;
  record["Priority"] = job.priority;
  record["SubmittedTime"] = utc_text(job.created);
  record["JobStatus"] = job_status(job.state);
  return record;
}

std::string listing_text(const std::vector<ordered_json>& records) {
  if (records.empty()) return "";
  if (records.size() == 1) return records.front().dump(4);
  return ordered_json(records).dump(4);
}

}  // namespace quenzo::devices
