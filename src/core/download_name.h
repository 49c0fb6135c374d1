#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace quenzo {

// A file name a page suggested for a download, made safe to create inside the Downloads folder:
// no folder parts, no control or reserved characters, never empty or a dot name.
std::string sanitize_download_name(std::string_view suggested);

// The user's Downloads folder: $XDG_DOWNLOAD_DIR, else ~/Downloads.
std::filesystem::path downloads_dir();

// `name` inside `folder`, with " (1)", " (2)"... before the extension when the name is taken.
std::filesystem::path unique_path_in(const std::filesystem::path& folder, const std::string& name);

}  // namespace quenzo
