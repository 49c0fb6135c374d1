/*
 * Parses paths as plain text under POSIX or Windows rules without touching the disk, and adds a
 * UTF-8 repairer and a clock conversion. On the Windows side split_windows cuts a path into
 * prefix, root flag and rest, and the absolute, prefix, name and containment checks all build on
 * that cut; on the POSIX side a leading '/' is the whole story. path_within combines the prefix
 * text, the root flag and the name lists of both paths. The functions keep no state, and the
 * public ones return owned strings, while WindowsParts only views the caller's text.
 */
#include "src/data_root/platform_facts.h"

#include <algorithm>

namespace quenzo::platform {
namespace {

bool is_sep(PathStyle style, char c) {
  return c == '/' || (style == PathStyle::Windows && c == '\\');
}

bool is_drive_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// substr clamps its length, so a text shorter than head compares unequal instead of reading past
// the end.
bool starts_with(std::string_view text, std::string_view head) {
  return text.substr(0, head.size()) == head;
}

// Splits a Windows path into its prefix text, whether a root separator follows, and the rest.
struct WindowsParts {
  std::string_view prefix;
  PathPrefix kind = PathPrefix::None;
  bool rooted = false;
  std::string_view rest;
};

// Length of the next component of a share prefix ("server" in "\\server\share").
std::size_t component_end(std::string_view text, std::size_t from) {
  std::size_t i = from;
  while (i < text.size() && text[i] != '\\' && text[i] != '/') ++i;
  // The result is an index into text counted from its start, and equals text.size() when no
  // separator follows.
  return i;
}

// The verbatim and device forms are tested before the plain share form, because they also begin
// with two separators and would otherwise be read as a server name.
WindowsParts split_windows(std::string_view p) {
  WindowsParts parts;
  std::size_t end = 0;
  if (starts_with(p, "\\\\?\\")) {
    const std::string_view after = p.substr(4);
    if (starts_with(after, "UNC\\")) {
      // Index 8 is just past "\\?\UNC\". For "\\?\UNC\srv\share\x" server_end is 11 and end is 17,
      // which leaves "\x" as the rest.
      const std::size_t server_end = component_end(p, 8);
      end = server_end < p.size() ? component_end(p, server_end + 1) : server_end;
      parts.kind = PathPrefix::Other;
    } else if (after.size() >= 2 && is_drive_letter(after[0]) && after[1] == ':') {
      end = 6;
      parts.kind = PathPrefix::Disk;
    } else {
      end = component_end(p, 4);
      parts.kind = PathPrefix::Other;
    }
  } else if (starts_with(p, "\\\\.\\")) {
    end = component_end(p, 4);
    parts.kind = PathPrefix::Other;
  } else if (p.size() >= 2 && is_sep(PathStyle::Windows, p[0]) &&
             is_sep(PathStyle::Windows, p[1])) {
    const std::size_t server_end = component_end(p, 2);
    end = server_end < p.size() ? component_end(p, server_end + 1) : server_end;
    parts.kind = PathPrefix::Other;
  } else if (p.size() >= 2 && is_drive_letter(p[0]) && p[1] == ':') {
    end = 2;
    parts.kind = PathPrefix::Disk;
  }
  parts.prefix = p.substr(0, end);
  parts.rest = p.substr(end);
  // "C:\Pos" is rooted and "C:Pos" is not; both have the prefix "C:".
  parts.rooted = !parts.rest.empty() && is_sep(PathStyle::Windows, parts.rest[0]);
  return parts;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_fold_ascii(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_lower(x) == ascii_lower(y);
         });
}

}  // namespace

bool is_absolute(PathStyle style, std::string_view path) {
  if (style == PathStyle::Posix) return !path.empty() && path[0] == '/';
  const WindowsParts parts = split_windows(path);
  if (parts.prefix.empty()) return false;
  // A drive needs its root separator ("C:name" is relative to that drive's current folder).
  if (parts.prefix.size() == 2 && parts.prefix[1] == ':') return parts.rooted;
  // A share, device or verbatim prefix is enough by itself: "\\.\COM1" leaves an empty rest and is
  // still absolute.
  return true;
}

PathPrefix path_prefix(PathStyle style, std::string_view path) {
  if (style == PathStyle::Posix)
    return is_absolute(style, path) ? PathPrefix::Disk : PathPrefix::None;
  return split_windows(path).kind;
}

std::string strip_verbatim_prefix(PathStyle style, std::string_view path) {
  if (style == PathStyle::Posix) return std::string(path);
  // The longer head has to be tried first, since "\\?\" matches it too and would leave
  // "UNC\srv\share" without its leading separators.
  if (starts_with(path, "\\\\?\\UNC\\")) return "\\\\" + std::string(path.substr(8));
  if (starts_with(path, "\\\\?\\")) return std::string(path.substr(4));
  return std::string(path);
}

std::string path_prefix_text(PathStyle style, std::string_view path) {
  if (style == PathStyle::Posix) return is_absolute(style, path) ? "/" : "";
  return std::string(split_windows(path).prefix);
}

std::vector<std::string> path_names(PathStyle style, std::string_view path) {
  std::string_view rest = path;
  if (style == PathStyle::Windows) rest = split_windows(path).rest;
  std::vector<std::string> names;
  std::size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && is_sep(style, rest[i])) ++i;
    std::size_t j = i;
    while (j < rest.size() && !is_sep(style, rest[j])) ++j;
    // Trailing separators lead to a last round with i and j both at the end, which must add no
    // empty name.
    if (j > i) names.emplace_back(rest.substr(i, j - i));
    i = j;
  }
  return names;
}

std::string join_path(PathStyle style, std::string_view folder, std::string_view name) {
  std::string out(folder);
  // An empty folder yields the bare name, and a folder such as "C:\" that already ends in a
  // separator gets no second one.
  if (!out.empty() && !is_sep(style, out.back())) out += style == PathStyle::Windows ? '\\' : '/';
  out += name;
  return out;
}

bool path_within(PathStyle style, std::string_view path, std::string_view root) {
  const auto same = [style](std::string_view a, std::string_view b) {
    return style == PathStyle::Windows ? equal_fold_ascii(a, b) : a == b;
  };
  // Prefixes are compared as text, so "\\?\C:\Pos" does not count as within "C:\" until its
  // verbatim prefix is stripped.
  if (!same(path_prefix_text(style, path), path_prefix_text(style, root))) return false;
  const bool path_rooted =
      style == PathStyle::Windows ? split_windows(path).rooted : is_absolute(style, path);
  const bool root_rooted =
      style == PathStyle::Windows ? split_windows(root).rooted : is_absolute(style, root);
  // "C:Pos" and "C:\Pos" agree in prefix and names, but only the second is fixed to the root of
  // the drive.
  if (path_rooted != root_rooted) return false;
  const auto path_parts = path_names(style, path);
  const auto root_parts = path_names(style, root);
  // This check also keeps path_parts[i] in range in the loop below.
  if (root_parts.size() > path_parts.size()) return false;
  for (std::size_t i = 0; i < root_parts.size(); ++i) {
    if (!same(path_parts[i], root_parts[i])) return false;
  }
  return true;
}

std::string to_valid_utf8(std::string_view text) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t len = 0;
    // Bounds for the second byte only. Some lead bytes narrow them to shut out overlong forms,
    // surrogates and code points above U+10FFFF; later bytes always use 0x80 to 0xBF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    }
    // Stray continuation bytes and bytes that can start no sequence are replaced one at a time.
    if (len == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    // Replace the longest valid-looking start of a sequence with one U+FFFD.
    std::size_t j = 1;
    while (j < len && i + j < text.size()) {
      const auto b = static_cast<unsigned char>(text[i + j]);
      if (j == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) break;
      ++j;
    }
    if (j == len) {
      out.append(text.substr(i, len));
    } else {
      out += kReplacement;
    }
    // j is at least 1, so the loop always advances. The byte that broke a sequence is not
    // consumed: after E2 80 'x' gives one replacement, 'x' is read afresh as ASCII.
    i += j;
  }
  return out;
}

std::uint64_t unix_seconds(std::chrono::system_clock::time_point t) {
  // The cast drops the fraction towards zero, so 1.9 s becomes 1.
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
  return secs < 0 ? 0 : static_cast<std::uint64_t>(secs);
}

}  // namespace quenzo::platform
