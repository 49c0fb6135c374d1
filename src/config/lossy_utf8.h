#pragma once

#include <string>
#include <string_view>

namespace quenzo::config {

// The bytes as UTF-8 text: each maximal ill-formed subsequence becomes one U+FFFD, as browsers
// and most decoders do; valid text comes back unchanged.
std::string to_lossy_utf8(std::string_view bytes);

}  // namespace quenzo::config
