/*
 * Finds serial devices, builds raw line settings for them and opens a port for exclusive use.
 * Opening goes in a fixed order: open, lock, claim exclusive use, read the current termios,
 * replace its flag words with those from raw_line_termios, write it back. The resulting SerialPort
 * owns the descriptor and closes it when destroyed, which also frees the lock. Its writes rely on
 * the descriptor being non-blocking, and both write_all and flush bound their waits by time.
 * line_settings and raw_line_termios touch no device, so they can be tested on values alone.
 */
#include "src/devices/serial_port.h"

// The kernel's termios2 (any baud rate through BOTHER); glibc's <termios.h> would clash with it.
#include <asm/termbits.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <thread>

#include "src/devices/os_error.h"

namespace quenzo::devices {
namespace {

constexpr auto kWriteTimeout = std::chrono::seconds(1);
constexpr auto kDrainPoll = std::chrono::milliseconds(5);

class SerialPort : public SerialPortHandle {
 public:
  SerialPort(int fd, std::uint32_t baud_rate) : fd_(fd), baud_rate_(baud_rate) {}
  ~SerialPort() override { ::close(fd_); }
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Success means the kernel has queued every byte, not that the line has carried them; flush
  // waits for that. On failure part of the bytes may already be queued, and the error does not say
  // how many.
  std::optional<std::string> write_all(std::string_view bytes) override {
    std::size_t offset = 0;
    while (offset < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + offset, bytes.size() - offset);
      if (n > 0) {
        offset += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN) return last_os_error_text();
      if (n == 0) return std::string("the port accepted no bytes");
      // Reached only on EAGAIN, with the output queue full. The 1 s limit starts anew at each
      // wait, so a long text on a slow line may take longer in total.
      pollfd waiting{fd_, POLLOUT, 0};
      const int ready =
          ::poll(&waiting, 1, static_cast<int>(std::chrono::milliseconds(kWriteTimeout).count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) return last_os_error_text();
      if (ready == 0) return std::string("write timed out after 1 s");
    }
    return std::nullopt;
  }

  // tcdrain can wait for ever on a display that holds the line; this waits as long as the
  // queued bytes need at the port's rate, twice over, and at least 1 s.
  std::optional<std::string> flush() override {
    int queued = 0;
    if (::ioctl(fd_, TIOCOUTQ, &queued) != 0) return last_os_error_text();
    // Ten bits stand for a byte with its start and stop bit, doubled as margin. At 9600 baud, 960
    // queued bytes give 19200 bits and 2000 ms; 96 bytes give 200 ms, which the 1 s minimum then
    // replaces.
    const auto bits = static_cast<std::uint64_t>(queued) * 10 * 2;
    const auto needed =
        std::chrono::milliseconds(bits * 1000 / std::max<std::uint32_t>(1, baud_rate_));
    const auto deadline = std::chrono::steady_clock::now() +
                          std::max<std::chrono::milliseconds>(needed, kWriteTimeout);
    while (queued > 0) {
      if (std::chrono::steady_clock::now() >= deadline) {
        return std::string("the port did not pass its bytes on in time");
      }
      std::this_thread::sleep_for(kDrainPoll);
      if (::ioctl(fd_, TIOCOUTQ, &queued) != 0) return last_os_error_text();
    }
    return std::nullopt;
  }

 private:
  int fd_;
  std::uint32_t baud_rate_;
};

std::uint32_t size_bits(int data_bits) {
  switch (data_bits) {
    case 5:
      return CS5;
    case 6:
      return CS6;
    case 7:
      return CS7;
    default:
      return CS8;
  }
}

}  // namespace

LineSettings line_settings(std::uint32_t baud_rate, std::string_view parity,
                           std::uint32_t data_bits, std::uint32_t stop_bits) {
  std::string lower(parity);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  LineSettings settings;
  settings.baud_rate = baud_rate;
  settings.parity = lower == "odd" ? Parity::Odd : lower == "even" ? Parity::Even : Parity::None;
  settings.data_bits = data_bits >= 5 && data_bits <= 7 ? static_cast<int>(data_bits) : 8;
  settings.stop_bits = stop_bits == 2 ? 2 : 1;
  return settings;
}

TermiosBits raw_line_termios(const LineSettings& settings, TermiosBits t) {
  // What cfmakeraw clears, and software flow control.
  t.iflag &= ~static_cast<std::uint32_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                         IXON | IXOFF | IXANY);
  t.oflag &= ~static_cast<std::uint32_t>(OPOST | ONLCR);
  t.lflag &= ~static_cast<std::uint32_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // The old size, parity, stop bits and both speed fields are cleared first, since the new values
  // are OR-ed in and leftover bits would mix with them.
  t.cflag &= ~static_cast<std::uint32_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CBAUD |
                                         (CBAUD << IBSHIFT));
  // CLOCAL ignores the modem control lines and CREAD enables the receiver. The rate marker goes
  // into the output speed field and, shifted, into the input one, so ospeed and ispeed are both
  // taken as plain numbers.
  t.cflag |= size_bits(settings.data_bits) | CLOCAL | CREAD | kBaudOther | (kBaudOther << IBSHIFT);
  if (settings.parity != Parity::None) t.cflag |= PARENB;
  if (settings.parity == Parity::Odd) t.cflag |= PARODD;
  if (settings.stop_bits == 2) t.cflag |= CSTOPB;
  t.ispeed = settings.baud_rate;
  t.ospeed = settings.baud_rate;
  return t;
}

bool is_phantom_uart(const std::string& device_path) {
  const int fd = ::open(device_path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  // A node that cannot be opened counts as phantom too, so a ttyS port this user may not open is
  // left out of the list.
  if (fd < 0) return true;
  serial_struct info{};
  const bool phantom = ::ioctl(fd, TIOCGSERIAL, &info) != 0 || info.type == PORT_UNKNOWN;
  ::close(fd);
  return phantom;
}

std::variant<std::vector<std::string>, std::string> list_serial_ports(
    const std::filesystem::path& tty_class, const PhantomProbe& is_phantom,
    const std::filesystem::path& dev_dir) {
  std::error_code ec;
  std::filesystem::directory_iterator entries(tty_class, ec);
  if (ec) return ec.message();
  std::vector<std::string> ports;
  for (const auto& entry : entries) {
    std::error_code missing;
    if (!std::filesystem::exists(entry.path() / "device", missing)) continue;
    const auto name = entry.path().filename().string();
    const auto device = (dev_dir / name).string();
    if (name.starts_with("ttyS") && is_phantom(device)) continue;
    ports.push_back(device);
  }
  // The order is that of plain text, so ttyS10 comes before ttyS2.
  std::sort(ports.begin(), ports.end());
  return ports;
}

std::variant<std::unique_ptr<SerialPortHandle>, std::string> open_serial_port(
    const std::string& path, const LineSettings& settings) {
  // O_NONBLOCK keeps open from waiting for a carrier and makes a full queue answer EAGAIN, which
  // write_all needs; O_NOCTTY keeps the port from becoming the controlling terminal.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == EBUSY) return "the port is in use by another program (os error 16)";
    return last_os_error_text();
  }
  // From here the handle owns fd, so a failed step below closes it on return.
  auto port = std::make_unique<SerialPort>(fd, settings.baud_rate);
  // TIOCEXCL does not stop root; the advisory lock is what other serial programs honour.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return "the port is in use by another program";
    return last_os_error_text();
  }
  if (::ioctl(fd, TIOCEXCL) != 0) return last_os_error_text();
  termios2 tio{};
  if (::ioctl(fd, TCGETS2, &tio) != 0) return last_os_error_text();
  const auto bits = raw_line_termios(
      settings, {tio.c_iflag, tio.c_oflag, tio.c_cflag, tio.c_lflag, tio.c_ispeed, tio.c_ospeed});
  tio.c_iflag = bits.iflag;
  tio.c_oflag = bits.oflag;
  tio.c_cflag = bits.cflag;
  tio.c_lflag = bits.lflag;
  tio.c_ispeed = bits.ispeed;
  tio.c_ospeed = bits.ospeed;
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (::ioctl(fd, TCSETS2, &tio) != 0) return last_os_error_text();
  return std::unique_ptr<SerialPortHandle>(std::move(port));
}

}  // namespace quenzo::devices
