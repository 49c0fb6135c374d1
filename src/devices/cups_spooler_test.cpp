/*
 * Prints through a private CUPS scheduler to queues that lead to a listener in the test, and
 * compares what arrives with what was sent. The suite shares one scheduler, and its tests are
 * skipped when that is not available.
 */
#include "src/devices/cups_spooler.h"

#include <gtest/gtest.h>

#include <future>

#include "src/devices/testing/printer_listener.h"
#include "src/devices/testing/private_cupsd.h"

namespace quenzo::devices {
namespace {

using testing::PrinterListener;

class CupsSpoolerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { cupsd_ = new testing::PrivateCupsd(); }
  static void TearDownTestSuite() {
    delete cupsd_;
    cupsd_ = nullptr;
  }
  void SetUp() override {
    if (!cupsd_->available()) GTEST_SKIP() << cupsd_->reason();
  }
  static testing::PrivateCupsd* cupsd_;
};
testing::PrivateCupsd* CupsSpoolerTest::cupsd_ = nullptr;

TEST_F(CupsSpoolerTest, RawJobArrivesByteForByte) {
  PrinterListener printer;
  ASSERT_EQ(cupsd_->add_raw_queue("Receipt", printer.port(), true), std::nullopt);
  std::string bytes = "\x1b@Quenzo\n";
  // Puts in every byte value, so that a text conversion on the way would show.
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  bytes += "\x1dV\x00";
  // The listener reads on its own thread, started before sending, so that the job can be taken
  // while it is being sent.
  auto received = std::async(std::launch::async, [&] { return printer.read_job(); });
  EXPECT_EQ(send_raw_to_printer(make_cups_spooler, "Receipt", bytes), std::nullopt);
  EXPECT_EQ(received.get(), bytes);
}

TEST_F(CupsSpoolerTest, EmptyJobSucceedsWithoutPrinting) {
  PrinterListener printer;
  ASSERT_EQ(cupsd_->add_raw_queue("Kitchen", printer.port(), false), std::nullopt);
  EXPECT_EQ(send_raw_to_printer(make_cups_spooler, "Kitchen", ""), std::nullopt);
  EXPECT_EQ(printer.read_job(500), "");
}

TEST_F(CupsSpoolerTest, UnknownPrinterIsRefused) {
  auto error = send_raw_to_printer(make_cups_spooler, "Nope", "x");
  ASSERT_TRUE(error);
  // Only the beginning and end are compared, because the reason in brackets can come from CUPS.
  EXPECT_TRUE(error->starts_with("Raw print to 'Nope' failed. OpenPrinter failed for 'Nope' ("))
      << *error;
  EXPECT_TRUE(error->ends_with("). Check the printer name.")) << *error;
  // The empty name is turned down before CUPS is asked, so the whole text can be compared.
  EXPECT_EQ(send_raw_to_printer(make_cups_spooler, "", "x"),
            "Raw print to '' failed. OpenPrinter failed for '' (no printer name given). Check the "
            "printer name.");
}

}  // namespace
}  // namespace quenzo::devices
