/*
 * Decides whether a path may be written by comparing its resolved parent folder with the folders
 * the scope patterns stand for. A path is first refused by its form, then by its location, and
 * then any chain of links at its last component is followed with the location checked again at
 * each hop. Folders that cannot be resolved count as out of scope.
 */
#include "src/bridge/fs_scope.h"

#include <fmt/format.h>

#include <string_view>

#include "src/bridge/permission_set.h"

namespace quenzo::bridge {
namespace {

namespace fs = std::filesystem;

// An unknown variable, an unset folder or one that does not exist gives nothing, so its pattern
// matches no path.
std::optional<fs::path> scope_folder(std::string_view variable, const Folders& folders) {
  const Folder* folder = nullptr;
  if (variable == "$TEMP") folder = &folders.temp;
  if (variable == "$DOWNLOAD") folder = &folders.download;
  if (!folder || !*folder) return std::nullopt;
  std::error_code ec;
  auto canonical = fs::canonical((*folder)(), ec);
  if (ec) return std::nullopt;
  return canonical;
}

bool in_scope(const fs::path& target, const Folders& folders) {
  std::error_code ec;
  // Only the parent is resolved, since the file itself may not exist yet and canonical fails on a
  // missing path.
  const auto parent = fs::canonical(target.parent_path(), ec);
  if (ec) return false;
  const auto itself = parent / target.filename();
  for (std::string_view pattern : kFsWriteScope) {
    const bool inside = pattern.ends_with("/*");
    const auto folder =
        scope_folder(inside ? pattern.substr(0, pattern.size() - 2) : pattern, folders);
    if (!folder) continue;
    if (inside ? parent == *folder : itself == *folder) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> check_fs_write(const fs::path& path, const Folders& folders) {
  const auto refusal = fmt::format(
      "Writing {} is not allowed: only files directly inside the temporary or Downloads folder "
      "may be written",
      path.string());
  if (!path.is_absolute() || path.filename().empty()) return refusal;
  // This has to look at the path as given: once resolved, sub/../x.pdf would pass as an entry of
  // the folder.
  for (const auto& part : path) {
    if (part == "..") return refusal;
  }
  if (!in_scope(path, folders)) return refusal;
  // Follow the link itself, also when it dangles: writing through it must not leave the folder.
  fs::path entry = path;
  for (int hops = 0;; ++hops) {
    std::error_code ec;
    // A file that does not exist yet is no link either, so new files are accepted here.
    if (!fs::is_symlink(fs::symlink_status(entry, ec))) return std::nullopt;
    auto target = fs::read_symlink(entry, ec);
    // Up to 40 links are followed and the 41st is refused, which also ends a cycle of links.
    if (ec || hops == 40) return refusal;
    if (target.is_relative()) target = entry.parent_path() / target;
    entry = target.lexically_normal();
    if (!in_scope(entry, folders)) return refusal;
  }
}

}  // namespace quenzo::bridge
