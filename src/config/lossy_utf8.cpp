#include "src/config/lossy_utf8.h"

namespace quenzo::config {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence led by lead, and the range its second byte must fall in
// (the narrower ranges exclude overlong forms, surrogates and code points above U+10FFFF).
struct Lead {
  int length;
  unsigned char low;
  unsigned char high;
};

Lead classify(unsigned char c) {
  if (c >= 0xC2 && c <= 0xDF) return {2, 0x80, 0xBF};
  if (c == 0xE0) return {3, 0xA0, 0xBF};
  if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return {3, 0x80, 0xBF};
  if (c == 0xED) return {3, 0x80, 0x9F};
  if (c == 0xF0) return {4, 0x90, 0xBF};
  if (c >= 0xF1 && c <= 0xF3) return {4, 0x80, 0xBF};
  if (c == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

std::string to_lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    const Lead lead = classify(c);
    std::size_t j = i + 1;
    int matched = 1;
    while (lead.length != 0 && matched < lead.length && j < bytes.size()) {
      const auto b = static_cast<unsigned char>(bytes[j]);
      const unsigned char low = matched == 1 ? lead.low : 0x80;
      const unsigned char high = matched == 1 ? lead.high : 0xBF;
      if (b < low || b > high) break;
      ++j;
      ++matched;
    }
    if (lead.length != 0 && matched == lead.length) {
      out.append(bytes.substr(i, j - i));
    } else {
      out += kReplacement;
    }
    i = j;
  }
  return out;
}

}  // namespace quenzo::config
