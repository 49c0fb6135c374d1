#pragma once
// Files of the printer commands in the temporary folder: the pages' Base64 files by plain name,
// the generated names of the PDF and HTML prints, and the rule for deleting a printed PDF.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace quenzo::devices {

// Generated names start "print_", as the pages' own rendered PDFs do, so both fall under the
// deletion rule of may_remove_printed_file.
inline constexpr std::string_view kTempFilePrefix = "print_quenzo_";

// Not empty, not "." or "..", no '/', '\\', ':' or NUL.
bool is_plain_file_name(std::string_view name);

// RFC 4648 standard alphabet with the padding it requires; nothing for anything else.
std::optional<std::string> decode_base64(std::string_view text);

// The written file's path, or the empty text when the name is not plain, the data is not Base64
// or the write fails.
std::string create_temp_file(const std::filesystem::path& temp_dir, std::string_view base64,
                             std::string_view filename);

bool remove_temp_file(const std::filesystem::path& temp_dir, std::string_view filename);

// temp_dir / "print_quenzo_{pid}_{nanoseconds}.{extension}"; no file is made.
std::variant<std::filesystem::path, std::string> temp_file_path(
    const std::filesystem::path& temp_dir, std::string_view extension);

// Why file must not be deleted after its print, or nothing when it may: only a regular file
// (not a link) directly inside temp_dir whose name starts "print_". A page fed an order's text
// must not be able to delete any other file.
std::optional<std::string> refuse_removal(const std::filesystem::path& temp_dir,
                                          const std::filesystem::path& file);

}  // namespace quenzo::devices
