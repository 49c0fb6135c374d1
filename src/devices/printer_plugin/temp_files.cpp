/*
 * Turns Base64 text into files in the temporary folder, removes such files by name, and decides
 * whether a printed file may be deleted. The name given for creating or removing must pass
 * is_plain_file_name before it is joined to the folder, so the joined path cannot climb out of it.
 * Creation checks the name, then decodes the whole text, and only then writes, so bad input leaves
 * nothing on disk. refuse_removal takes a full path and only judges it; the deletion is left to
 * its caller.
 */
#include "src/devices/printer_plugin/temp_files.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>

#include "src/core/atomic_file.h"

namespace quenzo::devices {
namespace {

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

bool is_plain_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The explicit length 4 keeps the NUL in the set; built from the bare literal, the view would
  // end before it.
  return name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

std::optional<std::string> decode_base64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    // '=' counts as padding only in the third or fourth place of the last group; elsewhere
    // base64_value answers -1 for it and the text is refused.
    const bool last = i + 4 == text.size();
    std::array<int, 4> v{};
    int padding = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + k];
      if (c == '=' && last && k >= 2) {
        ++padding;
        v[k] = 0;
        continue;
      }
      if (padding > 0) return std::nullopt;  // data after '='
      v[k] = base64_value(c);
      if (v[k] < 0) return std::nullopt;
    }
    // "QUI=" gives 16, 20, 8 and 0, so triple is 0x414200 and the output "AB". "QUJ=" gives
    // 0x414240, whose low byte is not zero, so it is refused.
    const unsigned triple = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    // Bits under the padding must be zero (the standard's canonical form).
    if ((padding == 1 && (triple & 0xff)) || (padding == 2 && (triple & 0xffff))) {
      return std::nullopt;
    }
    out.push_back(static_cast<char>(triple >> 16));
    if (padding < 2) out.push_back(static_cast<char>((triple >> 8) & 0xff));
    if (padding < 1) out.push_back(static_cast<char>(triple & 0xff));
  }
  return out;
}

std::string create_temp_file(const std::filesystem::path& temp_dir, std::string_view base64,
                             std::string_view filename) {
  if (!is_plain_file_name(filename)) return "";
  const auto bytes = decode_base64(base64);
  if (!bytes) return "";
  const auto path = temp_dir / std::string(filename);
  if (write_file_atomic(path, *bytes, 0600)) return "";
  return path.string();
}

bool remove_temp_file(const std::filesystem::path& temp_dir, std::string_view filename) {
  if (!is_plain_file_name(filename)) return false;
  const auto path = temp_dir / std::string(filename);
  return ::unlink(path.c_str()) == 0;
}

std::variant<std::filesystem::path, std::string> temp_file_path(
    const std::filesystem::path& temp_dir, std::string_view extension) {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  if (since_epoch.count() < 0) {
    return std::string("Failed to get timestamp: the system clock is set before 1970");
  }
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  return temp_dir / fmt::format("{}{}_{}.{}", kTempFilePrefix, ::getpid(), nanos, extension);
}

std::optional<std::string> refuse_removal(const std::filesystem::path& temp_dir,
                                          const std::filesystem::path& file) {
  std::error_code ec;
  // Both folders are resolved before they are compared, so a link or ".." in either path is judged
  // by where it leads.
  const auto folder = std::filesystem::weakly_canonical(temp_dir, ec);
  if (ec) return fmt::format("the temporary folder {} cannot be resolved", temp_dir.string());
  const auto parent = std::filesystem::weakly_canonical(file.parent_path(), ec);
  if (ec || parent != folder) {
    return fmt::format("{} is not directly in the temporary folder", file.string());
  }
  if (!file.filename().string().starts_with("print_")) {
    return fmt::format("{} is not named print_*", file.string());
  }
  struct stat info {};
  // lstat looks at the link itself, so a link named print_x is refused even when it points to a
  // regular file.
  if (::lstat(file.c_str(), &info) != 0) {
    return fmt::format("{} cannot be examined", file.string());
  }
  if (!S_ISREG(info.st_mode)) return fmt::format("{} is not a regular file", file.string());
  return std::nullopt;
}

}  // namespace quenzo::devices
