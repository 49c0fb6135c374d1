#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace qz {

// Writes through a temporary file in the same folder and renames it over `path`.
void write_file_atomic(const std::filesystem::path& path, const std::string& content,
                       mode_t mode = 0644);
std::string read_file(const std::filesystem::path& path);

}  // namespace qz
