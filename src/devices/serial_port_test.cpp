/*
 * Tests the serial port at three levels: the mapping of settings to termios bits, listing over a
 * made-up class folder, and real opens and writes over a pseudo-terminal. The pseudo-terminal
 * tests share a fixture whose slave path serves as the port and whose master end reads back what a
 * display would receive. They go through the customer display functions and a SerialPortState, so
 * state changes and error texts are checked along with the bytes. No serial hardware is needed.
 */
#include "src/devices/serial_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>

#include "src/devices/customer_display.h"

namespace quenzo::devices {
namespace {

TEST(LineSettings, MapsTheDisplaysRequest) {
  struct Case {
    std::string parity;
    std::uint32_t data_bits, stop_bits;
    Parity want_parity;
    int want_data, want_stop;
  };
  // Values just outside the ranges are included: 4 and 9 data bits fall back to 8, 0 and 3 stop
  // bits to 1, and parity names other than odd and even to none.
  const std::vector<Case> cases = {
      {"odd", 8, 1, Parity::Odd, 8, 1},   {"ODD", 7, 2, Parity::Odd, 7, 2},
      {"Even", 5, 0, Parity::Even, 5, 1}, {"none", 6, 3, Parity::None, 6, 1},
      {"mark", 9, 2, Parity::None, 8, 2}, {"space", 0, 1, Parity::None, 8, 1},
      {"", 4, 1, Parity::None, 8, 1},
  };
  for (const auto& c : cases) {
    const auto s = line_settings(9600, c.parity, c.data_bits, c.stop_bits);
    EXPECT_EQ(s.parity, c.want_parity) << c.parity;
    EXPECT_EQ(s.data_bits, c.want_data) << c.data_bits;
    EXPECT_EQ(s.stop_bits, c.want_stop) << c.stop_bits;
    EXPECT_EQ(s.baud_rate, 9600u);
  }
}

TEST(LineSettings, TermiosIsRawWithTheRequestedFrame) {
  struct Case {
    LineSettings settings;
    std::uint32_t size;
    bool parenb, parodd, cstopb;
  };
  // 250000 is not one of the fixed termios rates, so it depends on the rate marker and the numeric
  // speed fields.
  const std::vector<Case> cases = {
      {{9600, Parity::None, 8, 1}, CS8, false, false, false},
      {{19200, Parity::Odd, 7, 2}, CS7, true, true, true},
      {{250000, Parity::Even, 5, 1}, CS5, true, false, false},
      {{2400, Parity::None, 6, 2}, CS6, false, false, true},
  };
  // Start from a cooked terminal with everything switched on that raw mode must clear.
  TermiosBits cooked{
      ICRNL | IXON | BRKINT,         OPOST | ONLCR, CS8 | PARENB | PARODD | CSTOPB | CRTSCTS,
      ICANON | ECHO | ISIG | IEXTEN, 38400,         38400};
  for (const auto& c : cases) {
    const auto t = raw_line_termios(c.settings, cooked);
    EXPECT_EQ(t.oflag & OPOST, 0u);
    EXPECT_EQ(t.oflag & ONLCR, 0u);  // a frame's 0x0A must not become CR LF
    EXPECT_EQ(t.iflag & (ICRNL | IXON), 0u);
    EXPECT_EQ(t.lflag & (ICANON | ECHO | ISIG), 0u);
    // The cooked start holds CS8, PARENB, PARODD and CSTOPB, so a setting that was OR-ed in
    // without clearing the old bits would show up here.
    EXPECT_EQ(t.cflag & CSIZE, c.size);
    EXPECT_EQ((t.cflag & PARENB) != 0, c.parenb);
    EXPECT_EQ((t.cflag & PARODD) != 0, c.parodd);
    EXPECT_EQ((t.cflag & CSTOPB) != 0, c.cstopb);
    EXPECT_EQ(t.cflag & CRTSCTS, 0u);
    EXPECT_EQ(t.cflag & (CLOCAL | CREAD), static_cast<std::uint32_t>(CLOCAL | CREAD));
    EXPECT_EQ(t.cflag & CBAUD, kBaudOther);
    EXPECT_EQ(t.ispeed, c.settings.baud_rate);
    EXPECT_EQ(t.ospeed, c.settings.baud_rate);
  }
}

TEST(ListSerialPorts, ListsDevicesSortedWithoutPhantomUarts) {
  const auto root =
      std::filesystem::temp_directory_path() / ("quenzo-tty-" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  for (const char* name : {"ttyUSB0", "ttyS1", "ttyS0", "ttyACM0", "tty1", "ptmx"}) {
    std::filesystem::create_directories(root / name);
  }
  // Only these have hardware behind them; ttyS1 is a phantom.
  for (const char* name : {"ttyUSB0", "ttyS1", "ttyS0", "ttyACM0"}) {
    std::filesystem::create_directories(root / name / "device");
  }
  // The folder is made up, so the probe is a lambda that opens no device. tty1 and ptmx drop out
  // earlier, for lack of a device folder.
  auto listed = list_serial_ports(root, [](const std::string& dev) { return dev == "/dev/ttyS1"; });
  std::filesystem::remove_all(root);
  ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(listed));
  EXPECT_EQ(std::get<std::vector<std::string>>(listed),
            (std::vector<std::string>{"/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyUSB0"}));

  auto missing = list_serial_ports("/nonexistent/tty");
  EXPECT_TRUE(std::holds_alternative<std::string>(missing));
}

// A pseudo-terminal stands in for the pole display: the slave is the port, the master the display.
class CustomerDisplayOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    // openpty writes the slave's path into name_, which the tests pass on as the port's path. The
    // master is then made non-blocking so that a read in read_display cannot hang.
    ASSERT_EQ(::openpty(&master_, &slave_, name_, nullptr, nullptr), 0);
    ::fcntl(master_, F_SETFL, O_NONBLOCK);
  }
  void TearDown() override {
    close_customer_display(state_);
    ::close(master_);
    ::close(slave_);
  }
  std::string read_display() {
    std::string got;
    pollfd waiting{master_, POLLIN, 0};
    while (::poll(&waiting, 1, 200) > 0) {
      char buffer[256];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, n);
    }
    return got;
  }

  SerialPortState state_;
  // slave_ stays open for the whole test, so the master does not see a hang-up when the port under
  // test is closed.
  int master_ = -1, slave_ = -1;
  char name_[256] = {};
};

TEST_F(CustomerDisplayOnPty, WritesFramesByteForByte) {
  ASSERT_EQ(open_customer_display(state_, name_, 9600, "none", 8, 1), std::nullopt);
  // The frame mixes line feeds, a carriage return and control bytes. A terminal that still
  // processed output would alter it: the line feed after 12.50 would arrive as CR LF.
  const std::string frame =
      "\x0c"
      "TOTAL      12.50\n\r"
      "\x1b\x40\x0a";
  EXPECT_EQ(write_customer_display(state_, frame), std::nullopt);
  EXPECT_EQ(read_display(), frame);
  EXPECT_EQ(write_customer_display(state_, ""), std::nullopt);
}

TEST_F(CustomerDisplayOnPty, StateTransitionsAndTexts) {
  EXPECT_EQ(write_customer_display(state_, "x"), "Serial port is not open");
  ASSERT_EQ(open_customer_display(state_, name_, 9600, "odd", 7, 2), std::nullopt);
  // The same port again: the old handle is released first.
  ASSERT_EQ(open_customer_display(state_, name_, 19200, "none", 8, 1), std::nullopt);
  close_customer_display(state_);
  close_customer_display(state_);
  EXPECT_EQ(write_customer_display(state_, "x"), "Serial port is not open");

  // A failed open leaves no port, even when one was open before.
  ASSERT_EQ(open_customer_display(state_, name_, 9600, "none", 8, 1), std::nullopt);
  // This path differs from the one already open, so the last check shows that the earlier port was
  // dropped and is not written to.
  auto error = open_customer_display(state_, "/dev/quenzo-no-such-port", 9600, "none", 8, 1);
  ASSERT_TRUE(error);
  EXPECT_EQ(*error,
            "Failed to open port /dev/quenzo-no-such-port: No such file or directory (os error 2)");
  EXPECT_EQ(write_customer_display(state_, "x"), "Serial port is not open");
}

TEST_F(CustomerDisplayOnPty, PortHeldByAnotherProgramIsRefused) {
  // held must outlive the second open, since destroying it closes its descriptor and drops the
  // lock. flock ties a lock to the open file description, so two opens within one process conflict
  // as those of two programs would.
  auto held = open_serial_port(name_, {});
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<SerialPortHandle>>(held));
  auto error = open_customer_display(state_, name_, 9600, "none", 8, 1);
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, std::string("Failed to open port ") + name_ +
                        ": the port is in use by another program");
}

}  // namespace
}  // namespace quenzo::devices
