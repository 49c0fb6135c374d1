#pragma once
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace quenzo {

// Whether a link may be handed to the system's opener: the pages only ever pass https:, tel:
// and mailto: links, and nothing else (file:, custom schemes) may start a program.
bool is_openable_link(std::string_view url);

// A file or folder a page may have opened with its default program: an absolute local path,
// without control characters, that exists and, with its links resolved, lies inside one of
// `places`; a file is a document (see the list in the source) without an execute bit, never a
// program, script or launcher. Answers the resolved path.
std::optional<std::filesystem::path> openable_file(
    std::string_view path, const std::vector<std::filesystem::path>& places);

// Opens an openable link, or an absolute path already checked with openable_file, with the
// desktop's default program (xdg-open, the target as one argument, no shell). Answers false
// when the target is refused or the opener cannot be started.
bool open_with_system(std::string_view target);

}  // namespace quenzo
