#pragma once
// The check of every path the fs plug-in is asked to write against its scope (kFsWriteScope):
// the temporary and Downloads folders and the files directly inside them, nothing in their
// subfolders, no ".." and no link that leads out.

#include <filesystem>
#include <optional>
#include <string>

#include "src/bridge/bridge_host.h"

namespace quenzo::bridge {

// Nothing when path may be written; otherwise the refusal text.
std::optional<std::string> check_fs_write(const std::filesystem::path& path,
                                          const Folders& folders);

}  // namespace quenzo::bridge
