/*
 * Finds the charset parameter in a Content-Type value and converts a body from that set to UTF-8
 * with iconv. The answer of declared_charset fits as the charset of decode_to_utf8, where an empty
 * one means UTF-8. UTF-8 itself, labels that don't look like a name and sets iconv doesn't know
 * all go to platform::to_valid_utf8; the rest runs through a conversion loop that replaces bad
 * bytes and carries on.
 */
#include "src/core/charset.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "src/data_root/platform_facts.h"

namespace quenzo {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A name as character sets are written; anything else (a "//" option of iconv, a path) is not
// one, and the body is read as UTF-8.
bool plain_label(std::string_view label) {
  return !label.empty() && label.size() <= 40 &&
         std::all_of(label.begin(), label.end(), [](unsigned char c) {
           return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == ':';
         });
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

std::string declared_charset(std::string_view content_type) {
  std::size_t start = content_type.find(';');
  while (start != std::string_view::npos) {
    const std::size_t end = content_type.find(';', start + 1);
    // In "a;b;c" start is 1 and end is 3, so this takes 1 character from position 2, the "b".
    // Without a further semicolon it takes the rest.
    const std::string_view param =
        trim(content_type.substr(start + 1, end == std::string_view::npos ? end : end - start - 1));
    const std::size_t equals = param.find('=');
    if (equals != std::string_view::npos && lower(trim(param.substr(0, equals))) == "charset") {
      std::string_view value = trim(param.substr(equals + 1));
      // The size check keeps a lone quote, which is both front and back, from being cut as a pair.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
      return std::string(value);
    }
    start = end;
  }
  return {};
}

std::string decode_to_utf8(std::string_view body, std::string_view charset) {
  const std::string label = lower(trim(charset));
  if (label.empty() || label == "utf-8" || label == "utf8" || !plain_label(label))
    return platform::to_valid_utf8(body);
  const iconv_t cd = ::iconv_open("UTF-8", label.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return platform::to_valid_utf8(body);

  std::string out;
  out.reserve(body.size() + body.size() / 2);
  char buffer[4096];
  char* in = const_cast<char*>(body.data());
  std::size_t in_left = body.size();
  while (in_left > 0) {
    char* to = buffer;
    std::size_t to_left = sizeof buffer;
    const std::size_t rc = ::iconv(cd, &in, &in_left, &to, &to_left);
    // Appended before rc is looked at, because a failed call has still converted the bytes ahead
    // of the bad one.
    out.append(buffer, sizeof buffer - to_left);
    // E2BIG only means that the buffer is full: in and in_left have moved on, and the next round
    // starts with an empty buffer.
    if (rc != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    // An undecodable or cut-off sequence: one replacement character, and on with the next byte.
    out += kReplacement;
    // At least one byte is left after such an error, so this stays within the body and the loop
    // always advances. The iconv call after it resets the shift state.
    ++in;
    --in_left;
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  // A call without input writes out what a stateful conversion still holds, so it must come before
  // iconv_close.
  char* to = buffer;
  std::size_t to_left = sizeof buffer;
  ::iconv(cd, nullptr, nullptr, &to, &to_left);
  out.append(buffer, sizeof buffer - to_left);
  ::iconv_close(cd);
  return out;
}

}  // namespace quenzo
