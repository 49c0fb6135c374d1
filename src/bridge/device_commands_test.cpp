#include "src/bridge/device_commands.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <vector>

#include "src/bridge/test_host.h"
#include "src/devices/testing/printer_listener.h"
#include "src/devices/testing/private_cupsd.h"
#include "src/testing/base64.h"

namespace quenzo::bridge {
namespace {

using devices::testing::PrinterListener;

// Writes bytes as the list form of the argument, so ESC and @ become [27,64]. The loop variable is
// unsigned because a signed char above 127 would come out negative and be refused as a u8.
std::string bytes_json(const std::string& bytes) {
  json array = json::array();
  for (unsigned char c : bytes) array.push_back(c);
  return array.dump();
}

// Brings a state of its own, so a port opened by one host is not held in the next.
struct DeviceHost : testing::TestHost {
  AppState state;
  explicit DeviceHost(DeviceServices services = {}) {
    host.state = &state;
    register_device_commands(host, std::move(services));
  }
};

TEST(DeviceCommands, TcpSendCarriesTheBytes) {
  DeviceHost device;
  PrinterListener printer;
  const std::string bytes = "\x1b@Table 4\n\x1dV\x00";
  // Reads on another thread, since the call below does not return until the send has ended.
  auto received = std::async(std::launch::async, [&] { return printer.read_job(); });
  const auto args = fmt::format(R"({{"host":"127.0.0.1","port":{},"data":{},"timeoutMs":null}})",
                                printer.port(), bytes_json(bytes));
  const auto reply = device.call("send_escpos_tcp", args);
  EXPECT_TRUE(reply.ok) << reply.error;
  EXPECT_EQ(reply.value, nullptr);
  EXPECT_EQ(received.get(), bytes);
}

// The pages send a ticket's bytes as Base64 text; older callers send the list of numbers. Both
// reach the printer as the same bytes, every byte value included.
TEST(DeviceCommands, TcpSendDecodesBase64AndTheListAlike) {
  DeviceHost device;
  std::string every_byte;
  // Counts in an int: an unsigned char would wrap from 255 to 0 and the loop would never end.
  for (int b = 0; b < 256; ++b) every_byte.push_back(static_cast<char>(b));
  // 256 + 70,000 + 3 bytes make 70,259, which is 3 * 23,419 + 2. The third form appends two bytes;
  // 70,261 leaves one over, hence its two padding signs.
  const std::string ticket = every_byte + std::string(70'000, '\x55') + "\x1dV\x42";
  struct Form {
    const char* name;
    std::string bytes;
    std::string data;
  };
  // 70,259 bytes leave two over a multiple of three, one padding sign; with one more, two.
  const std::vector<Form> forms = {
      {"a list of numbers", ticket, bytes_json(ticket)},
      {"Base64, one padding sign", ticket, json(quenzo::testing::base64(ticket)).dump()},
      {"Base64, two padding signs", ticket + "\x1b\x40",
       json(quenzo::testing::base64(ticket + "\x1b\x40")).dump()},
  };
  for (const auto& form : forms) {
    // A new listener for each form, so that bytes of one job cannot be counted towards the next.
    PrinterListener printer;
    auto received = std::async(std::launch::async, [&] { return printer.read_job(); });
    const auto reply =
        device.call("send_escpos_tcp",
                    fmt::format(R"({{"host":"127.0.0.1","port":{},"data":{},"timeoutMs":3000}})",
                                printer.port(), form.data));
    EXPECT_TRUE(reply.ok) << form.name << ": " << reply.error;
    EXPECT_EQ(received.get(), form.bytes) << form.name;
  }
}

TEST(DeviceCommands, MalformedArgumentsNeverReachTheBodies) {
  DeviceHost device;
  struct Case {
    const char* command;
    const char* args;
    const char* key;
  };
  // Each case breaks one rule: a port above 65535, a byte above 255, a required key left out, a
  // fraction and a negative number. The parameters declared before the faulty one are valid,
  // because the refusal names the first that fails.
  const std::vector<Case> cases = {
      {"send_escpos_tcp", R"({"host":"127.0.0.1","port":70000,"data":[]})", "port"},
      {"send_escpos_tcp", R"({"host":"127.0.0.1","port":9100,"data":[300]})", "data"},
      {"send_escpos_raw_printer", R"({"data":[1]})", "printerName"},
      {"open_customer_display",
       R"({"portName":"/dev/ttyUSB0","baudRate":9600,"parity":"none","dataBits":8.5,"stopBits":1})",
       "dataBits"},
      {"write_customer_display", R"({"data":[-1]})", "data"},
  };
  for (const auto& c : cases) {
    const auto reply = device.call(c.command, c.args);
    EXPECT_FALSE(reply.ok) << c.command;
    // This prefix is written by take_args, so finding it shows that the call was refused before
    // its body ran.
    EXPECT_TRUE(reply.error.starts_with(
        fmt::format("invalid args `{}` for command `{}`: ", c.key, c.command)))
        << reply.error;
  }
}

TEST(DeviceCommands, CustomerDisplayOnAPty) {
  DeviceHost device;
  // What the command writes to the slave side can be read from the master. The test keeps its own
  // slave descriptor open as well, so closing the display does not hang up the terminal.
  int master = -1, slave = -1;
  char name[256] = {};
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  EXPECT_EQ(device.call("write_customer_display", R"({"data":[65]})").error,
            "Serial port is not open");
  const auto open = device.call(
      "open_customer_display",
      fmt::format(
          R"({{"portName":"{}","baudRate":9600,"parity":"None","dataBits":8,"stopBits":1}})",
          name));
  ASSERT_TRUE(open.ok) << open.error;
  EXPECT_TRUE(device.call("write_customer_display", "{\"data\":" + bytes_json("HELLO\n") + "}").ok);
  std::string got;
  pollfd waiting{master, POLLIN, 0};
  // The text may arrive in pieces, so reading goes on until all six bytes of "HELLO\n" are there.
  // A second without data ends the loop, and the comparison then fails instead of the test
  // hanging.
  while (got.size() < 6 && ::poll(&waiting, 1, 1000) > 0) {
    char buffer[64];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, n);
  }
  EXPECT_EQ(got, "HELLO\n");
  EXPECT_TRUE(device.call("close_customer_display").ok);
  // The second close finds nothing open and must succeed all the same.
  EXPECT_TRUE(device.call("close_customer_display").ok);
  // An empty list is a valid argument, so this refusal comes from the closed port and not from the
  // argument check.
  EXPECT_EQ(device.call("write_customer_display", R"({"data":[]})").error,
            "Serial port is not open");
  ::close(master);
  ::close(slave);
}

TEST(DeviceCommands, ListSerialPortsAnswersNamesOrTheFailureText) {
  testing::TempTree tree;
  std::filesystem::create_directories(tree.root() / "ttyUSB0" / "device");
  std::filesystem::create_directories(tree.root() / "tty0");
  DeviceHost listing({devices::make_cups_spooler, tree.root()});
  // Of the two entries only the one with a device below it is listed. The name starts with /dev
  // because the device directory was left at its default.
  EXPECT_EQ(listing.call("list_serial_ports").value, json::array({"/dev/ttyUSB0"}));

  // A class directory that cannot be read must be a failure; an empty list would look like a
  // terminal without ports.
  DeviceHost broken({devices::make_cups_spooler, tree.root() / "missing"});
  const auto reply = broken.call("list_serial_ports");
  EXPECT_FALSE(reply.ok);
  EXPECT_TRUE(reply.error.starts_with("Failed to list serial ports: ")) << reply.error;
}

// A pty stands in for the display's UART: the probe finds no UART behind it (as behind an
// absent ttyS* entry, or a port a probe cannot open), yet while the display holds it the port is
// listed, and it leaves the list once closed.
TEST(DeviceCommands, TheDisplaysOwnPortStaysListedWhileHeld) {
  testing::TempTree tree;
  const auto tty_class = tree.make_dir("class");
  const auto dev = tree.make_dir("dev");
  std::filesystem::create_directories(tty_class / "ttyS0" / "device");
  int master = -1, slave = -1;
  char name[256] = {};
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  // Gives the pseudo-terminal the name of the class entry, so that the listing and the open
  // command meet at the same device.
  std::filesystem::create_symlink(name, dev / "ttyS0");
  // The display is opened by this path and not by the pty's own name, as the held port is
  // recognised by comparing path texts.
  const auto port = (dev / "ttyS0").string();
  DeviceHost device({devices::make_cups_spooler, tty_class, dev});

  // Nothing is held yet, so the entry is probed and dropped.
  EXPECT_EQ(device.call("list_serial_ports").value, json::array());
  const auto open = device.call(
      "open_customer_display",
      fmt::format(
          R"({{"portName":"{}","baudRate":9600,"parity":"None","dataBits":8,"stopBits":1}})",
          port));
  ASSERT_TRUE(open.ok) << open.error;
  EXPECT_EQ(device.call("list_serial_ports").value, json::array({port}));
  EXPECT_TRUE(device.call("close_customer_display").ok);
  EXPECT_EQ(device.call("list_serial_ports").value, json::array());
  ::close(master);
  ::close(slave);
}

TEST(DeviceCommands, RawPrinterThroughARealCupsd) {
  devices::testing::PrivateCupsd cupsd;
  // Skipped rather than failed where no private cupsd can be run.
  if (!cupsd.available()) GTEST_SKIP() << cupsd.reason();
  PrinterListener printer;
  // The queue leads to the listener's port, so the job passes through the spooler before its bytes
  // are compared.
  ASSERT_EQ(cupsd.add_raw_queue("Bar_Printer", printer.port(), false), std::nullopt);
  DeviceHost device;
  const std::string bytes =
      "\x1b@Bar\n\x1b"
      "p\x00\x19\xfa";
  auto received = std::async(std::launch::async, [&] { return printer.read_job(); });
  const auto reply =
      device.call("send_escpos_raw_printer",
                  fmt::format(R"({{"printerName":"Bar_Printer","data":{}}})", bytes_json(bytes)));
  EXPECT_TRUE(reply.ok) << reply.error;
  EXPECT_EQ(received.get(), bytes);

  const auto unknown =
      device.call("send_escpos_raw_printer", R"({"printerName":"Nope","data":[1]})");
  // An unknown queue must come back as a failure that names the printer.
  EXPECT_TRUE(
      unknown.error.starts_with("Raw print to 'Nope' failed. OpenPrinter failed for 'Nope'"))
      << unknown.error;
}

// A printer that is switched off: a listener with backlog 0 whose one queue place is taken and
// never accepted, so every further connect hangs until its time-out.
class StalledPrinter {
 public:
  StalledPrinter() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(::listen(fd_, 0), 0);
    // The bind left the port at 0, so the kernel picked a free one. It is read back into addr
    // because the fillers connect through addr and port_ is taken from it.
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // How many connections a backlog of 0 admits is the kernel's affair, so fillers are added
    // until one does not become writable within 200 ms, with eight as the limit.
    for (int i = 0; i < 8; ++i) {
      // Non-blocking, because a blocking connect to the full queue would hang this constructor
      // itself.
      const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      ::connect(filler, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
      fillers_.push_back(filler);
      pollfd waiting{filler, POLLOUT, 0};
      if (::poll(&waiting, 1, 200) == 0) break;  // this one hangs: the queue is full
    }
  }
  ~StalledPrinter() {
    for (int fd : fillers_) ::close(fd);
    ::close(fd_);
  }
  std::uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::vector<int> fillers_;
};

// The host's own lanes (no inline tasks): each call answers through a future.
struct LanedHost {
  BridgeHost host;
  AppState state;
  LanedHost() {
    host.state = &state;
    register_device_commands(host);
  }
  std::future<Reply> call(std::string_view name, std::string args) {
    // Shared, because the reply can come after this function has returned, and because a promise
    // cannot be copied while a lambda holding a shared pointer can.
    auto promise = std::make_shared<std::promise<Reply>>();
    auto answer = promise->get_future();
    dispatch(host, name, args, CallContext{},
             [promise](Reply reply) { promise->set_value(std::move(reply)); });
    return answer;
  }
};

std::string tcp_args(std::uint16_t port, const std::string& bytes, int timeout_ms) {
  return fmt::format(R"({{"host":"127.0.0.1","port":{},"data":{},"timeoutMs":{}}})", port,
                     bytes_json(bytes), timeout_ms);
}

// Dead printers hold threads of the printer lane only: with more stalled jobs than that lane has
// threads, the display still opens and takes its text at once; with one stalled printer, a live
// printer's ticket goes through while the dead one still waits.
TEST(DeviceCommands, StalledPrintersDelayOnlyTheirOwnJobs) {
  using namespace std::chrono_literals;
  StalledPrinter dead;
  LanedHost laned;
  int master = -1, slave = -1;
  char name[256] = {};
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);

  std::vector<std::future<Reply>> stalled;
  for (int i = 0; i < 12; ++i)
    stalled.push_back(laned.call("send_escpos_tcp", tcp_args(dead.port(), "x", 3000)));
  std::this_thread::sleep_for(200ms);  // the stalled jobs are in their connects
  const auto start = std::chrono::steady_clock::now();
  auto open = laned.call(
      "open_customer_display",
      fmt::format(
          R"({{"portName":"{}","baudRate":9600,"parity":"None","dataBits":8,"stopBits":1}})",
          name));
  // Sent without waiting for the open to finish. The display lane has to keep the order, or the
  // write would find no open port and fail.
  auto write = laned.call("write_customer_display", "{\"data\":" + bytes_json("TOTAL 9.50") + "}");
  ASSERT_EQ(open.wait_for(1s), std::future_status::ready);
  ASSERT_EQ(write.wait_for(1s), std::future_status::ready);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_TRUE(open.get().ok);
  EXPECT_TRUE(write.get().ok);
  // The first stalled job is still waiting, which shows that the display was served during the
  // stall and not after it.
  EXPECT_EQ(stalled.front().wait_for(0s), std::future_status::timeout);
  // Waits for all twelve, so that the second half starts with an idle printer lane and a single
  // stalled job.
  for (auto& job : stalled) {
    const auto reply = job.get();
    EXPECT_FALSE(reply.ok);
    EXPECT_TRUE(reply.error.ends_with("failed: connection timed out")) << reply.error;
  }

  PrinterListener live;
  auto received = std::async(std::launch::async, [&] { return live.read_job(5000); });
  auto one_dead = laned.call("send_escpos_tcp", tcp_args(dead.port(), "x", 3000));
  // Gives the dead printer's job time to reach its connect, so the ticket really is sent beside
  // it.
  std::this_thread::sleep_for(100ms);
  const auto sent_at = std::chrono::steady_clock::now();
  auto ticket = laned.call("send_escpos_tcp", tcp_args(live.port(), "Table 4\n", 3000));
  ASSERT_EQ(ticket.wait_for(1s), std::future_status::ready);
  EXPECT_TRUE(ticket.get().ok);
  EXPECT_LT(std::chrono::steady_clock::now() - sent_at, 1s);
  EXPECT_EQ(received.get(), "Table 4\n");
  // Still pending after the live ticket is through: both jobs were on the printer lane at once, on
  // different threads.
  EXPECT_EQ(one_dead.wait_for(0s), std::future_status::timeout);
  EXPECT_FALSE(one_dead.get().ok);
  ::close(master);
  ::close(slave);
}

}  // namespace
}  // namespace quenzo::bridge
