// Lowercase hexadecimal spelling of raw bytes (digests, proofs, challenges).
#pragma once

#include <cstddef>
#include <string>

namespace quenzo {

inline std::string to_hex(const unsigned char* data, std::size_t n) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 15];
  }
  return out;
}

}  // namespace quenzo
