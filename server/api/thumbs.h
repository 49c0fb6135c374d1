// Thumbnails of uploaded images ("100x100", "100x100t", "100x100b", "100x100f", "0x100", "100x0").
#pragma once

#include <optional>
#include <string>

namespace qz::api {

struct ThumbSize {
  int width = 0, height = 0;
  char mode = 0;  // 0 centre crop, 't' top crop, 'b' bottom crop, 'f' fit inside
};

std::optional<ThumbSize> parse_thumb_size(const std::string& spec);
// The thumb encoded like the original (JPEG stays JPEG, everything else becomes PNG); nullopt
// when the data is no image the decoder reads or is too large to decode safely.
std::optional<std::string> make_thumb(const std::string& image, const ThumbSize& size, bool jpeg);

}  // namespace qz::api
