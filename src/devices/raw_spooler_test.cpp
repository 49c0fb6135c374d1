/*
 * Checks the order of spooler steps and the error texts of raw print jobs without a printer.
 * FakeSpooler logs the steps it is asked for, collects the bytes it accepts, and answers with
 * errors or byte counts set beforehand. The tests compare that log with the expected sequence, so
 * a missing close or an extra step fails as plainly as a wrong text. The last test goes through
 * send_raw_to_printer, where a factory supplies the spooler or throws.
 */
#include "src/devices/raw_spooler.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace quenzo::devices {
namespace {

// A spooler that accepts at most `chunk` bytes a write and fails the steps it is told to.
struct FakeSpooler : RawSpooler {
  // An unset error lets its step succeed; the step is logged either way.
  std::optional<std::string> open_error, start_error, end_error;
  std::deque<std::variant<std::size_t, std::string>> writes;  // scripted; empty: accept all
  std::string received;
  std::vector<std::string> steps;

  std::optional<std::string> open_printer(const std::string& name) override {
    steps.push_back("open " + name);
    return open_error;
  }
  std::optional<std::string> start_document(std::string_view name) override {
    steps.push_back("start " + std::string(name));
    return start_error;
  }
  std::variant<std::size_t, std::string> write(std::string_view bytes) override {
    steps.push_back("write");
    if (writes.empty()) {
      received.append(bytes);
      return bytes.size();
    }
    auto next = writes.front();
    writes.pop_front();
    // Only the accepted prefix is kept, so received shows whether the caller resumed at the right
    // offset; a scripted error adds nothing.
    if (auto* n = std::get_if<std::size_t>(&next)) received.append(bytes.substr(0, *n));
    return next;
  }
  std::optional<std::string> end_document() override {
    steps.push_back("end");
    return end_error;
  }
  void close_printer() override { steps.push_back("close"); }
};

TEST(RawPrintJob, PartialWritesContinueUntilAllBytesAreAccepted) {
  FakeSpooler spooler;
  // The script takes "AB", then "CDE"; with it used up, the third write takes the remaining "FGH".
  spooler.writes = {std::size_t{2}, std::size_t{3}};
  EXPECT_EQ(raw_print_job(spooler, "Bar", "ABCDEFGH"), std::nullopt);
  EXPECT_EQ(spooler.received, "ABCDEFGH");
  EXPECT_EQ(spooler.steps, (std::vector<std::string>{"open Bar", "start Quenzo ESC/POS", "write",
                                                     "write", "write", "end", "close"}));
}

TEST(RawPrintJob, FailuresGiveTheStepTextAndCloseWhatWasOpened) {
  struct Case {
    const char* name;
    std::function<void(FakeSpooler&)> setup;
    std::string error;
    std::vector<std::string> steps;
  };
  // Once a document has started, both end and close must follow a failed write. A refused document
  // is closed without end, and a printer that did not open gets neither.
  const std::vector<Case> cases = {
      {"unknown printer",
       [](FakeSpooler& s) { s.open_error = "no such printer"; },
       "OpenPrinter failed for 'Bar' (no such printer). Check the printer name.",
       {"open Bar"}},
      {"document refused",
       [](FakeSpooler& s) { s.start_error = "stopped"; },
       "StartDocPrinter failed (stopped)",
       {"open Bar", "start Quenzo ESC/POS", "close"}},
      {"write fails",
       [](FakeSpooler& s) {
         // The first byte is accepted and the second write fails, so the error must survive the
         // successful end_document that follows.
         s.writes = {std::size_t{1}, std::string("broken")};
       },
       "WritePrinter failed (broken)",
       {"open Bar", "start Quenzo ESC/POS", "write", "write", "end", "close"}},
      {"write accepts nothing",
       [](FakeSpooler& s) { s.writes = {std::size_t{0}}; },
       "WritePrinter accepted 0 bytes",
       {"open Bar", "start Quenzo ESC/POS", "write", "end", "close"}},
      {"job refused at the end",
       [](FakeSpooler& s) { s.end_error = "not accepted"; },
       "EndDocPrinter failed (not accepted)",
       {"open Bar", "start Quenzo ESC/POS", "write", "end", "close"}},
  };
  for (const auto& c : cases) {
    FakeSpooler spooler;
    c.setup(spooler);
    EXPECT_EQ(raw_print_job(spooler, "Bar", "ABC"), c.error) << c.name;
    EXPECT_EQ(spooler.steps, c.steps) << c.name;
  }
}

// The open step stays, so a wrong printer name is still reported for an empty job.
TEST(RawPrintJob, EmptyDataChecksThePrinterAndSubmitsNothing) {
  FakeSpooler spooler;
  EXPECT_EQ(raw_print_job(spooler, "Bar", ""), std::nullopt);
  EXPECT_EQ(spooler.steps, (std::vector<std::string>{"open Bar", "close"}));
}

TEST(SendRawToPrinter, WrapsTheJobTextWithThePrinterName) {
  const RawSpoolerFactory factory = [] {
    auto spooler = std::make_unique<FakeSpooler>();
    spooler->open_error = "no such printer";
    return spooler;
  };
  EXPECT_EQ(send_raw_to_printer(factory, "Küche 1", "x"),
            "Raw print to 'Küche 1' failed. OpenPrinter failed for 'Küche 1' (no such printer). "
            "Check the printer name.");
  // This factory throws before a handle exists, so the answer is the join text without the
  // printer's name.
  const RawSpoolerFactory throwing = []() -> std::unique_ptr<RawSpooler> {
    throw std::runtime_error("out of memory");
  };
  EXPECT_EQ(send_raw_to_printer(throwing, "Bar", "x"), "Raw print task join error: out of memory");
}

}  // namespace
}  // namespace quenzo::devices
