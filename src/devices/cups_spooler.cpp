/*
 * Sends raw print jobs through CUPS as a sequence of open, start, write, end and close.
 * open_printer() must succeed first, since the later calls use the connection and queue it sets. A
 * job_id_ of 0 means that no document is open, and close_printer() or the destructor releases both
 * handles.
 */
#include "src/devices/cups_spooler.h"

#include <algorithm>

#include "src/devices/cups_connection.h"

namespace quenzo::devices {
namespace {

constexpr std::size_t kWriteChunk = 1 << 20;

class CupsSpooler : public RawSpooler {
 public:
  ~CupsSpooler() override { CupsSpooler::close_printer(); }

  std::optional<std::string> open_printer(const std::string& name) override {
    // CUPS reads an empty name as "the default queue"; a raw job names its queue.
    if (name.empty()) return "no printer name given";
    http_ = connect_to_cups();
    if (!http_) return cups_error_text();
    dest_.reset(::cupsGetNamedDest(http_.get(), name.c_str(), nullptr));
    if (!dest_) {
      // No queue and no CUPS error means that the lookup worked but found nothing, so the text is
      // supplied here.
      if (::cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE) return "no such printer";
      return cups_error_text();
    }
    return std::nullopt;
  }

  std::optional<std::string> start_document(std::string_view document_name) override {
    const std::string title(document_name);
    job_id_ = ::cupsCreateJob(http_.get(), dest_->name, title.c_str(), 0, nullptr);
    if (job_id_ == 0) return cups_error_text();
    if (::cupsStartDocument(http_.get(), dest_->name, job_id_, title.c_str(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
      // Read before the cancel, which is a CUPS call of its own and can replace the last error.
      auto error = cups_error_text();
      ::cupsCancelJob2(http_.get(), dest_->name, job_id_, 0);
      job_id_ = 0;
      return error;
    }
    return std::nullopt;
  }

  std::variant<std::size_t, std::string> write(std::string_view bytes) override {
    // Takes at most 1 MiB a call and says how much it took, so the caller has to come back with
    // the rest: 2.5 MiB needs three calls.
    const auto chunk = std::min(bytes.size(), kWriteChunk);
    if (::cupsWriteRequestData(http_.get(), bytes.data(), chunk) != HTTP_STATUS_CONTINUE) {
      return cups_error_text();
    }
    return chunk;
  }

  std::optional<std::string> end_document() override {
    if (job_id_ == 0) return std::nullopt;
    // Cleared first, so a second call does nothing even when finishing fails.
    job_id_ = 0;
    if (::cupsFinishDocument(http_.get(), dest_->name) > IPP_STATUS_OK_EVENTS_COMPLETE) {
      return cups_error_text();
    }
    return std::nullopt;
  }

  void close_printer() override {
    dest_.reset();
    http_.reset();
  }

 private:
  CupsConnection http_;
  CupsDest dest_;
  int job_id_ = 0;
};

}  // namespace

std::unique_ptr<RawSpooler> make_cups_spooler() { return std::make_unique<CupsSpooler>(); }

}  // namespace quenzo::devices
