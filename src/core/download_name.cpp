/*
 * Turns a suggested download name into a plain file name, finds the folder for it and picks a path
 * there that isn't taken. The three functions are independent; unique_path_in uses name as given,
 * so cleaning it comes first.
 */
#include "src/core/download_name.h"

#include <cstdlib>
#include <string>

namespace quenzo {

std::string sanitize_download_name(std::string_view suggested) {
  // Only the last path segment counts, whichever separator the page used.
  const auto cut = suggested.find_last_of("/\\");
  if (cut != std::string_view::npos) suggested.remove_prefix(cut + 1);
  std::string name;
  // Unsigned, so that the bytes of non-ASCII UTF-8 text count as 0x80 and up; as negative chars
  // they would be dropped as control characters.
  for (unsigned char c : suggested) {
    if (c < 0x20 || c == 0x7f) continue;
    if (std::string_view("<>:\"|?*").find(static_cast<char>(c)) != std::string_view::npos) {
      name.push_back('_');
      continue;
    }
    name.push_back(static_cast<char>(c));
  }
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  while (!name.empty() && (name.front() == ' ' || name.front() == '.')) name.erase(0, 1);
  // Stands after the trimming, which empties names such as "..".
  if (name.empty()) name = "download";
  if (name.size() > 200) name.resize(200);
  return name;
}

std::filesystem::path downloads_dir() {
  const char* configured = std::getenv("XDG_DOWNLOAD_DIR");
  // A relative value is passed over, and HOME decides.
  if (configured && configured[0] == '/') return configured;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : "/tmp") / "Downloads";
}

std::filesystem::path unique_path_in(const std::filesystem::path& folder, const std::string& name) {
  std::filesystem::path candidate = folder / name;
  const std::filesystem::path base(name);
  // Only the last extension is split off: "a.tar.gz" becomes "a.tar (1).gz".
  const std::string stem = base.stem().string();
  const std::string ext = base.extension().string();
  for (int n = 1; std::filesystem::exists(candidate) && n < 10000; ++n) {
    candidate = folder / (stem + " (" + std::to_string(n) + ")" + ext);
  }
  return candidate;
}

}  // namespace quenzo
