#pragma once
// The installed printers and their jobs as the printer commands answer them: the records carry the
// field names the pages read (Name, PortName, ...), filled from the print system's own facts.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quenzo::devices {

struct PrinterFacts {
  std::string name;  // the queue name, which send_escpos_raw_printer takes back
  std::string make_and_model;
  std::int64_t queued_jobs = 0;
  std::string device_uri;
  bool shared = false;
  bool remote = false;
  int state = 3;  // IPP printer-state: 3 idle, 4 processing, 5 stopped
  int priority = 1;
};

struct JobFacts {
  int id = 0;
  std::string printer;
  std::string title;
  std::string user;
  std::string format;
  int state = 3;  // IPP job-state: 3 pending .. 9 completed
  std::int64_t size_kib = 0;
  int priority = 50;
  std::int64_t created = 0;  // seconds since the epoch
};

enum class JobAction { Pause, Resume, Restart, Remove };

struct PrintFileJob {
  std::string destination;  // empty: the default printer
  std::string path;
  std::string title;
  std::vector<std::pair<std::string, std::string>> options;
};

class PrintSystem {
 public:
  virtual ~PrintSystem() = default;
  virtual std::variant<std::vector<PrinterFacts>, std::string> printers() = 0;
  // Jobs still to print, or with all_states also the finished ones.
  virtual std::variant<std::vector<JobFacts>, std::string> jobs(const std::string& printer,
                                                                bool all_states) = 0;
  virtual std::optional<std::string> control_job(const std::string& printer, int job_id,
                                                 JobAction action) = 0;
  // The new job's id, or the error text.
  virtual std::variant<int, std::string> print_file(const PrintFileJob& job) = 0;
};

using ordered_json = nlohmann::ordered_json;

// Name, DriverName, JobCount, PrintProcessor, PortName, ShareName, ComputerName, PrinterStatus,
// Shared, Type, Priority; the status and type use the numbers the Windows listing writes.
ordered_json printer_record(const PrinterFacts& printer);

// DocumentName, Id, TotalPages, Position, Size, UserName, PagesPrinted, JobTime, ComputerName,
// Datatype, PrinterName, Priority, SubmittedTime, JobStatus; position counts from 1.
ordered_json job_record(const JobFacts& job, int position);

// The listing's text: empty for no records, the object for one, the array for several.
std::string listing_text(const std::vector<ordered_json>& records);

}  // namespace quenzo::devices
