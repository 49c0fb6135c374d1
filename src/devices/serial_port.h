#pragma once
// The customer display's serial port: enumeration of the machine's real serial devices, the line
// settings the display asks for, and an exclusively opened port in raw mode.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quenzo::devices {

// The open serial port of the customer display, if any; closed when destroyed.
class SerialPortHandle {
 public:
  virtual ~SerialPortHandle() = default;
  // Each answers the system's error text on failure.
  virtual std::optional<std::string> write_all(std::string_view bytes) = 0;
  virtual std::optional<std::string> flush() = 0;
};

struct SerialPortState {
  std::mutex mutex;
  std::unique_ptr<SerialPortHandle> port;
  std::string port_name;  // the path `port` was opened by; empty while none is open
};

enum class Parity { None, Odd, Even };

struct LineSettings {
  std::uint32_t baud_rate = 9600;
  Parity parity = Parity::None;
  int data_bits = 8;
  int stop_bits = 1;
};

// "odd"/"even" in any case give that parity, any other text none; 5, 6 and 7 data bits are kept
// and any other value gives 8; 2 stop bits are kept and any other value gives 1.
LineSettings line_settings(std::uint32_t baud_rate, std::string_view parity,
                           std::uint32_t data_bits, std::uint32_t stop_bits);

// The flag words of the kernel's termios2, as the port is set.
struct TermiosBits {
  std::uint32_t iflag = 0;
  std::uint32_t oflag = 0;
  std::uint32_t cflag = 0;
  std::uint32_t lflag = 0;
  std::uint32_t ispeed = 0;
  std::uint32_t ospeed = 0;
};

// The kernel's "speed in ispeed/ospeed" marker in CBAUD, which takes any baud rate.
inline constexpr std::uint32_t kBaudOther = 0010000;

// Raw mode (no output processing, so a line feed of a display frame stays one byte), the
// settings' size, parity and stop bits, no flow control, CLOCAL|CREAD, the baud rate as given.
TermiosBits raw_line_termios(const LineSettings& settings, TermiosBits current);

// Whether a /dev/ttyS* node is a real UART; the kernel keeps entries for absent ones.
using PhantomProbe = std::function<bool(const std::string& device_path)>;
bool is_phantom_uart(const std::string& device_path);

// "/dev/<name>" (in dev_dir) of every /sys/class/tty entry that has a device behind it, sorted
// by name (the settings page offers the first one), phantom ttyS* entries left out. An error
// text when the class folder cannot be read.
std::variant<std::vector<std::string>, std::string> list_serial_ports(
    const std::filesystem::path& tty_class = "/sys/class/tty",
    const PhantomProbe& is_phantom = is_phantom_uart,
    const std::filesystem::path& dev_dir = "/dev");

// Opens the port exclusively with the settings; writes wait at most 1 s each.
std::variant<std::unique_ptr<SerialPortHandle>, std::string> open_serial_port(
    const std::string& path, const LineSettings& settings);

}  // namespace quenzo::devices
