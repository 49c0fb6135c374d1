#pragma once
// A text the host gives a page starts with its code, "backup_busy: Another backup or restore is
// running...": the page shows the code's text in the reader's language, and the English, with
// its details, stays for the log.

#include <cctype>
#include <string>
#include <string_view>

namespace quenzo {

// Whether `text` starts with a code: lower-case words joined by underscores, then ": ".
inline bool has_text_code(std::string_view text) {
  const auto end = text.find(": ");
  if (end == std::string_view::npos || end == 0) return false;
  const std::string_view code = text.substr(0, end);
  if (!std::islower(static_cast<unsigned char>(code.front())) || code.back() == '_' ||
      code.find('_') == std::string_view::npos || code.find("__") != std::string_view::npos)
    return false;
  for (const char c : code)
    if (!(std::islower(static_cast<unsigned char>(c)) ||
          std::isdigit(static_cast<unsigned char>(c)) || c == '_'))
      return false;
  return true;
}

// `text`'s English: every code it starts with taken off.
inline std::string_view text_without_code(std::string_view text) {
  while (has_text_code(text)) text.remove_prefix(text.find(": ") + 2);
  return text;
}

// `text` with `code` before it, unless it already starts with a code of its own.
inline std::string coded_text(std::string_view code, std::string text) {
  if (has_text_code(text)) return text;
  return std::string(code) + ": " + std::move(text);
}

}  // namespace quenzo
