/*
 * Talks to the CUPS scheduler to list printers and jobs, to hold, release, restart or cancel a
 * job, and to queue a file. No connection or result is kept between calls: each method connects
 * anew and turns a failure into text. control_job first runs jobs to check that the job belongs to
 * the printer, then sends its own request over a second connection.
 */
#include "src/devices/printer_plugin/cups_print_system.h"

#include <cups/cups.h>
#include <fmt/format.h>

#include <algorithm>
#include <memory>

#include "src/devices/cups_connection.h"

namespace quenzo::devices {
namespace {

struct IppDelete {
  void operator()(ipp_t* ipp) const { ::ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

// Reads the first value only; a missing attribute or one without text gives the empty string.
std::string attribute_text(ipp_attribute_t* attribute) {
  const char* text = ::ippGetString(attribute, 0, nullptr);
  return text ? text : "";
}

std::string printer_uri(const std::string& printer) {
  // The URI is assembled by CUPS so that characters not allowed in a URI are percent-encoded: a
  // queue called "Front Desk" ends up as "/printers/Front%20Desk".
  char uri[HTTP_MAX_URI];
  ::httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                     "/printers/%s", printer.c_str());
  return uri;
}

// Collects the attributes of one printer and moves the caller's attribute pointer past them, since
// it is taken by reference. It stops at the first attribute outside the printer group, which is
// where CUPS separates one printer from the next. Attributes the scheduler did not send leave the
// PrinterFacts defaults in place.
PrinterFacts read_printer(ipp_t* response, ipp_attribute_t*& attribute) {
  PrinterFacts printer;
  for (; attribute && ::ippGetGroupTag(attribute) == IPP_TAG_PRINTER;
       attribute = ::ippNextAttribute(response)) {
    const char* raw_name = ::ippGetName(attribute);
    if (!raw_name) continue;
    const std::string name = raw_name;
    if (name == "printer-name") {
      printer.name = attribute_text(attribute);
    } else if (name == "printer-make-and-model") {
      printer.make_and_model = attribute_text(attribute);
    } else if (name == "device-uri") {
      printer.device_uri = attribute_text(attribute);
    } else if (name == "queued-job-count") {
      printer.queued_jobs = ::ippGetInteger(attribute, 0);
    } else if (name == "printer-is-shared") {
      printer.shared = ::ippGetBoolean(attribute, 0) != 0;
    } else if (name == "printer-type") {
      // printer-type is a set of bits, so the remote flag is masked out instead of comparing the
      // whole number.
      printer.remote = (::ippGetInteger(attribute, 0) & CUPS_PRINTER_REMOTE) != 0;
    } else if (name == "printer-state") {
      printer.state = ::ippGetInteger(attribute, 0);
    } else if (name == "job-priority-default") {
      printer.priority = ::ippGetInteger(attribute, 0);
    }
  }
  return printer;
}

class CupsPrintSystem : public PrintSystem {
 public:
  std::variant<std::vector<PrinterFacts>, std::string> printers() override {
    auto http = connect_to_cups();
    if (!http) return cups_error_text();
    static const char* const wanted[] = {
        "printer-name",      "printer-make-and-model", "device-uri",           "queued-job-count",
        "printer-is-shared", "printer-type",           "job-priority-default", "printer-state"};
    ipp_t* request = ::ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ::ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                    static_cast<int>(std::size(wanted)), nullptr, wanted);
    // cupsDoRequest frees the request itself, even on failure, so only the response needs an
    // owner.
    Ipp response(::cupsDoRequest(http.get(), request, "/"));
    std::vector<PrinterFacts> printers;
    // A scheduler without queues answers "not found"; that is an empty list.
    if (::cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) return printers;
    // This has to come after the "not found" test, which would otherwise be reported as an error.
    // IPP success codes run from zero up to this constant, so a plain comparison with OK would
    // reject successful answers that carry a notice.
    if (!response || ::cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) return cups_error_text();
    ipp_attribute_t* attribute = ::ippFirstAttribute(response.get());
    // The loop cannot stall: a separator is stepped over here, and read_printer consumes at least
    // the attribute whose group was just checked.
    while (attribute) {
      if (::ippGetGroupTag(attribute) != IPP_TAG_PRINTER) {
        attribute = ::ippNextAttribute(response.get());
        continue;
      }
      auto printer = read_printer(response.get(), attribute);
      if (!printer.name.empty()) printers.push_back(std::move(printer));
    }
    return printers;
  }

  std::variant<std::vector<JobFacts>, std::string> jobs(const std::string& printer,
                                                        bool all_states) override {
    auto http = connect_to_cups();
    if (!http) return cups_error_text();
    cups_job_t* list = nullptr;
    // The 0 asks for the jobs of all users, not only those of the current one. A negative count
    // signals failure, while zero is a valid empty list.
    const int count = ::cupsGetJobs2(http.get(), &list, printer.c_str(), 0,
                                     all_states ? CUPS_WHICHJOBS_ALL : CUPS_WHICHJOBS_ACTIVE);
    if (count < 0) return cups_error_text();
    std::vector<JobFacts> jobs;
    for (int i = 0; i < count; ++i) {
      const cups_job_t& job = list[i];
      // The scheduler answers every queue's jobs for a name it does not know.
      if (!job.dest || printer != job.dest) continue;
      jobs.push_back({job.id, job.dest, job.title ? job.title : "", job.user ? job.user : "",
                      job.format ? job.format : "", static_cast<int>(job.state), job.size,
                      job.priority, static_cast<std::int64_t>(job.creation_time)});
    }
    ::cupsFreeJobs(count, list);
    return jobs;
  }

  std::optional<std::string> control_job(const std::string& printer, int job_id,
                                         JobAction action) override {
    // All states are listed because a finished job can be the target too, as when it is restarted.
    auto listed = jobs(printer, true);
    if (auto* error = std::get_if<std::string>(&listed)) return *error;
    const auto& known = std::get<std::vector<JobFacts>>(listed);
    // Job numbers are shared by all queues of a scheduler, so the number alone could reach another
    // printer's job. If job 12 sits on queue A and the caller names B, the answer is "printer 'B'
    // has no job 12" and nothing is sent.
    if (std::none_of(known.begin(), known.end(),
                     [&](const JobFacts& job) { return job.id == job_id; })) {
      return fmt::format("printer '{}' has no job {}", printer, job_id);
    }
    auto http = connect_to_cups();
    if (!http) return cups_error_text();
    // Cancel is the fallback: an action added to JobAction without a case here would cancel the
    // job.
    const ipp_op_t operation = action == JobAction::Pause     ? IPP_OP_HOLD_JOB
                               : action == JobAction::Resume  ? IPP_OP_RELEASE_JOB
                               : action == JobAction::Restart ? IPP_OP_RESTART_JOB
                                                              : IPP_OP_CANCEL_JOB;
    ipp_t* request = ::ippNewRequest(operation);
    ::ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                   printer_uri(printer).c_str());
    ::ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job_id);
    ::ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                   ::cupsUser());
    Ipp response(::cupsDoRequest(http.get(), request, "/jobs/"));
    if (::cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) return cups_error_text();
    return std::nullopt;
  }

  std::variant<int, std::string> print_file(const PrintFileJob& job) override {
    auto http = connect_to_cups();
    if (!http) return cups_error_text();
    // A null name asks CUPS for the default destination, which is why a missing destination gets
    // two different messages below.
    CupsDest dest(::cupsGetNamedDest(
        http.get(), job.destination.empty() ? nullptr : job.destination.c_str(), nullptr));
    if (!dest) {
      if (job.destination.empty()) return std::string("no default printer is set");
      return fmt::format("no printer named '{}'", job.destination);
    }
    cups_option_t* options = nullptr;
    int count = 0;
    for (const auto& [name, value] : job.options) {
      // The call may reallocate the array and returns the new count, so both must be carried into
      // the next round. A repeated name replaces the earlier value, so the last setting wins.
      count = ::cupsAddOption(name.c_str(), value.c_str(), count, &options);
    }
    // dest->name is used instead of job.destination because the latter is empty when the default
    // printer was resolved.
    const int id = ::cupsPrintFile2(http.get(), dest->name, job.path.c_str(), job.title.c_str(),
                                    count, options);
    ::cupsFreeOptions(count, options);
    // CUPS job numbers start at 1; zero means that the file was not queued.
    if (id == 0) return cups_error_text();
    return id;
  }
};

}  // namespace

std::shared_ptr<PrintSystem> make_cups_print_system() {
  return std::make_shared<CupsPrintSystem>();
}

}  // namespace quenzo::devices
