#pragma once
#include <string_view>

namespace quenzo {

// Whether a link may be handed to the system's opener: the pages only ever pass https:, tel:
// and mailto: links, and nothing else (file:, custom schemes) may start a program.
bool is_openable_link(std::string_view url);

// Opens the link with the desktop's default program (xdg-open, the URL as one argument, no
// shell). Answers false when the link is refused or the opener cannot be started.
bool open_with_system(std::string_view url);

}  // namespace quenzo
