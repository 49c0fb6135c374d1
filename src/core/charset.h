#pragma once
// An HTTP answer's body as UTF-8 text, decoded by the character set its Content-Type declares.

#include <string>
#include <string_view>

namespace quenzo {

// The `charset` parameter of a Content-Type value, unquoted; "" when there is none.
std::string declared_charset(std::string_view content_type);

// `body` decoded from `charset` into UTF-8 (UTF-8 when the set is empty or unknown); bytes the
// set cannot decode become U+FFFD, so the answer is always valid UTF-8.
std::string decode_to_utf8(std::string_view body, std::string_view charset);

}  // namespace quenzo
