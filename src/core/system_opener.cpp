/*
 * Decides which links and files may go to the desktop's default program, and starts that program.
 * Links are judged by their scheme; file paths are resolved first and then judged by location,
 * type and permissions. The launching function repeats only the link check and a check of the
 * path's form, so callers must pass a path through openable_file first and use the resolved
 * result.
 */
#include "src/core/system_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <thread>

extern char** environ;

namespace quenzo {

bool is_openable_link(std::string_view url) {
  std::string lower(url.substr(0, std::min<std::size_t>(url.size(), 8)));
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const bool scheme_ok =
      lower.starts_with("https://") || lower.starts_with("tel:") || lower.starts_with("mailto:");
  const bool clean = std::none_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20; });
  return scheme_ok && clean;
}

namespace {

bool has_control_characters(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

// Documents a till produces or receives; everything else (programs, scripts, launchers, web
// pages with scripts) may run code when its default program opens it.
constexpr std::string_view kDocumentKinds[] = {".pdf",  ".png", ".jpg", ".jpeg", ".gif",
                                               ".webp", ".bmp", ".csv", ".txt",  ".json",
                                               ".xlsx", ".xls", ".ods"};

// Only the last extension counts, in either case: Menu.PDF is a document, menu.pdf.sh is not, and
// a name without an extension never is.
bool is_document(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::find(std::begin(kDocumentKinds), std::end(kDocumentKinds), extension) !=
         std::end(kDocumentKinds);
}

// Compares whole path components, so /data/foobar is not inside /data/foo, as it would be with a
// plain text prefix. A path equal to the place counts as inside. Both paths must already be
// resolved, since a ".." is not interpreted here.
bool inside(const std::filesystem::path& path, const std::filesystem::path& place) {
  auto p = path.begin();
  for (auto q = place.begin(); q != place.end(); ++q, ++p) {
    if (q->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *q) return false;
  }
  return true;
}

}  // namespace

std::optional<std::filesystem::path> openable_file(
    std::string_view path, const std::vector<std::filesystem::path>& places) {
  namespace fs = std::filesystem;
  if (path.empty() || path.front() != '/' || has_control_characters(path)) return std::nullopt;
  std::error_code ec;
  // Resolving comes before the location check, so a link inside a place that points elsewhere is
  // judged by its target. A path that does not exist fails here.
  const fs::path resolved = fs::canonical(fs::path(path), ec);
  if (ec) return std::nullopt;
  const bool placed = std::any_of(places.begin(), places.end(), [&](const fs::path& place) {
    std::error_code place_ec;
    // A place that is empty or cannot be resolved is passed over, and the remaining places still
    // count.
    const fs::path root = place.empty() ? fs::path() : fs::canonical(place, place_ec);
    return !root.empty() && !place_ec && inside(resolved, root);
  });
  if (!placed) return std::nullopt;
  const auto status = fs::status(resolved, ec);
  if (ec) return std::nullopt;
  // Folders return before the permission test because their execute bits mean that they may be
  // entered.
  if (fs::is_directory(status)) return resolved;
  const auto exec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  // One execute bit for owner, group or others is enough to refuse a file, even with a listed
  // extension.
  if (!fs::is_regular_file(status) || (status.permissions() & exec) != fs::perms::none ||
      !is_document(resolved))
    return std::nullopt;
  return resolved;
}

bool open_with_system(std::string_view target) {
  const bool checked_path =
      !target.empty() && target.front() == '/' && !has_control_characters(target);
  if (!is_openable_link(target) && !checked_path) return false;
  std::string arg(target);
  char program[] = "xdg-open";
  char* argv[] = {program, arg.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp searches PATH and returns an error number directly. Success means that the opener
  // was started, not that the target was opened.
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
  // xdg-open hands the link over and returns quickly; reap it off the caller's thread.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}

}  // namespace quenzo
